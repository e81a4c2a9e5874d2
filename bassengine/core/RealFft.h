#pragma once
// Forward FFT of real input for power-of-two sizes, 2 to 65536 samples: a complex FFT of half
// the size on the even/odd samples packed as complex numbers, then split into the real
// spectrum. The complex FFT works on separate real and imaginary arrays with each pass's
// twiddles side by side, so that its inner loops run over contiguous memory and vectorise.
// Plans are immutable once built, so one plan serves any number of threads.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bassengine {

class RealFft {
public:
    // size: number of real input samples, a power of two from 2 to 65536.
    explicit RealFft(std::size_t size);

    std::size_t size() const { return size_; }

    // input: size() samples; output: size()/2 + 1 bins, DC to Nyquist.
    void transform(const float* input, std::complex<float>* output) const;

    // A shared plan per size, built on first use; thread-safe.
    static const RealFft& forSize(std::size_t size);

    static bool isValidSize(std::size_t size);

private:
    std::size_t size_;
    std::size_t half_;
    std::vector<std::uint32_t> bitReverse_; // for the half-size complex FFT
    // Twiddles of the pass that joins blocks of length len: exp(-2 pi i k / len), k < len/2,
    // stored from index len/2 - 1 on (passes len = 4, 8, ..., half; len = 2 needs none).
    std::vector<float> twiddleRe_;
    std::vector<float> twiddleIm_;
    std::vector<std::complex<float>> splitTwiddles_; // exp(-2 pi i k / size), k <= half/2
};

} // namespace bassengine
