#pragma once
// What the live-view tests and the benchmark share: the real Direct3D renderer factory wrapped so
// that each frame's picture can be read back before it is presented, the pixel where a point of the
// spectrum line lands, and the threads of this process.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "RenderTargetReadback.h"
#include "view/RenderBackend.h"

namespace ondavix::test {

// Forwards to the real renderers. Present reads the frame back first when a capture was asked
// for: the swap chain discards its buffer when it presents, so the picture can only be read
// there. Present runs on the render thread with the view's render lock held.
class CapturingRendererFactory final : public IRendererFactory {
public:
    CapturingRendererFactory();
    ~CapturingRendererFactory() override;

    std::unique_ptr<IRenderer> Create(void* window, int width, int height, std::uint32_t aaLevel) override;

    // Asks for the next presented frame's picture, taken at least `afterFrames` presents from now.
    void RequestCapture(int afterFrames = 1);
    // The captured picture once there is one.
    std::optional<PixelImage> TakeCapture();

    int RenderersCreated() const { return created_.load(); }
    int LastWidth() const { return lastWidth_.load(); }
    int LastHeight() const { return lastHeight_.load(); }
    std::uint64_t Presents() const { return presents_.load(); }
    // The thread of the most recent Present (0 before the first).
    DWORD PresentThread() const { return presentThread_.load(); }

private:
    class CapturingRenderer;
    void OnPresent(IRenderer& renderer);

    std::unique_ptr<IRendererFactory> real_;
    std::atomic<int> created_{0};
    std::atomic<int> lastWidth_{0};
    std::atomic<int> lastHeight_{0};
    std::atomic<std::uint64_t> presents_{0};
    std::atomic<DWORD> presentThread_{0};
    std::mutex captureMutex_;
    std::uint64_t captureAt_ = 0; // present count at which to capture; 0 = none asked
    std::optional<PixelImage> capture_;
};

struct PixelPoint {
    double x;
    double y;
};

// Where the line's vertex for FFT value `index` at model height `y` lands in a target of
// width x height at `zoom` and `scroll`, from the scene's numbers (pixel centres at .5).
PixelPoint PredictLinePixel(std::uint32_t fftSize, std::uint32_t index, float y, double zoom, double scroll,
                            int width, int height);

// Writes the picture as a binary PPM file; false when the file cannot be written.
bool SavePpm(const PixelImage& image, const char* path);

// The ids of this process's threads.
std::set<DWORD> ProcessThreadIds();

} // namespace ondavix::test
