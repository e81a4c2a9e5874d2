#include "Capture.h"

#include <algorithm>
#include <thread>

namespace bassengine {

TestSignalCapture::TestSignalCapture(TestSignalKind kind, std::uint32_t freq, std::uint32_t chans)
    : signal_(kind, freq), freq_(freq), chans_(chans), start_(std::chrono::steady_clock::now())
{
}

std::size_t TestSignalCapture::read(float* out, std::size_t maxFrames)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(50);
    for (;;) {
        const double elapsed = duration<double>(steady_clock::now() - start_).count();
        const auto due = static_cast<std::uint64_t>(elapsed * freq_);
        const std::uint64_t done = signal_.framesGenerated();
        if (due > done) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(due - done, maxFrames));
            signal_.generate(out, n, chans_);
            return n;
        }
        if (steady_clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

} // namespace bassengine
