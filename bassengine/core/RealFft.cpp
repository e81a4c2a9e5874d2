#include "RealFft.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>

namespace bassengine {

bool RealFft::isValidSize(std::size_t size)
{
    return size >= 2 && size <= 65536 && (size & (size - 1)) == 0;
}

RealFft::RealFft(std::size_t size) : size_(size), half_(size / 2)
{
    if (!isValidSize(size))
        throw std::invalid_argument("RealFft: size must be a power of two from 2 to 65536");
    std::size_t bits = 0;
    while ((std::size_t{1} << bits) < half_)
        ++bits;
    bitReverse_.resize(half_);
    for (std::size_t i = 0; i < half_; ++i) {
        std::size_t r = 0;
        for (std::size_t b = 0; b < bits; ++b)
            if (i & (std::size_t{1} << b))
                r |= std::size_t{1} << (bits - 1 - b);
        bitReverse_[i] = r;
    }
    // Twiddles in double, then rounded: keeps the error of large sizes near float precision.
    twiddles_.resize(half_ / 2 + 1);
    for (std::size_t k = 0; k < twiddles_.size(); ++k) {
        const double a = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(half_);
        twiddles_[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    }
    splitTwiddles_.resize(half_ / 2 + 1);
    for (std::size_t k = 0; k < splitTwiddles_.size(); ++k) {
        const double a = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size_);
        splitTwiddles_[k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    }
}

void RealFft::transform(const float* input, std::complex<float>* output) const
{
    using C = std::complex<float>;
    // The packed half-size sequence z[n] = x[2n] + i x[2n+1] is built in output[0..half) in
    // bit-reversed order; output has half+1 places, enough for the in-place passes.
    for (std::size_t i = 0; i < half_; ++i) {
        const std::size_t j = bitReverse_[i];
        output[j] = C(input[2 * i], input[2 * i + 1]);
    }
    for (std::size_t len = 2; len <= half_; len <<= 1) {
        const std::size_t step = half_ / len;
        const std::size_t halfLen = len / 2;
        for (std::size_t start = 0; start < half_; start += len) {
            C* a = output + start;
            C* b = a + halfLen;
            for (std::size_t k = 0; k < halfLen; ++k) {
                const C& w = twiddles_[k * step]; // k * step < half/2: k < len/2, step = half/len
                const float br = b[k].real() * w.real() - b[k].imag() * w.imag();
                const float bi = b[k].real() * w.imag() + b[k].imag() * w.real();
                const C t(br, bi);
                b[k] = a[k] - t;
                a[k] = a[k] + t;
            }
        }
    }
    // Split: X[k] = (Z[k] + conj(Z[half-k]))/2 - i/2 * W^k * (Z[k] - conj(Z[half-k])),
    // worked from both ends towards the middle so that it runs in place.
    const C z0 = output[0];
    output[0] = C(z0.real() + z0.imag(), 0.0f);
    output[half_] = C(z0.real() - z0.imag(), 0.0f);
    for (std::size_t k = 1; k <= half_ / 2; ++k) {
        const std::size_t m = half_ - k;
        const C zk = output[k];
        const C zm = output[m];
        const C even = (zk + std::conj(zm)) * 0.5f;
        const C odd = (zk - std::conj(zm)) * C(0.0f, -0.5f);
        const C wk = splitTwiddles_[k];
        output[k] = even + wk * odd;
        if (m != k) {
            // X[m] = conj(E[k]) - conj(W^k * O[k]), from the same pair.
            output[m] = std::conj(even - wk * odd);
        }
    }
}

const RealFft& RealFft::forSize(std::size_t size)
{
    static std::mutex mutex;
    static std::array<std::unique_ptr<RealFft>, 17> plans; // index: log2(size)
    if (!isValidSize(size))
        throw std::invalid_argument("RealFft: size must be a power of two from 2 to 65536");
    std::size_t index = 0;
    while ((std::size_t{1} << index) < size)
        ++index;
    std::lock_guard lock(mutex);
    if (!plans[index])
        plans[index] = std::make_unique<RealFft>(size);
    return *plans[index];
}

} // namespace bassengine
