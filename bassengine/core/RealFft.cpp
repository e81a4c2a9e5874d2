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
        std::uint32_t r = 0;
        for (std::size_t b = 0; b < bits; ++b)
            if (i & (std::size_t{1} << b))
                r |= std::uint32_t{1} << (bits - 1 - b);
        bitReverse_[i] = r;
    }
    // Twiddles in double, then rounded: keeps the error of large sizes near float precision.
    twiddleRe_.assign(half_, 1.0f);
    twiddleIm_.assign(half_, 0.0f);
    for (std::size_t len = 4; len <= half_; len <<= 1)
        for (std::size_t k = 0; k < len / 2; ++k) {
            const double a = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(len);
            twiddleRe_[len / 2 - 1 + k] = static_cast<float>(std::cos(a));
            twiddleIm_[len / 2 - 1 + k] = static_cast<float>(std::sin(a));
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
    // Work arrays per thread: the plan itself stays read-only.
    thread_local std::vector<float> reBuffer;
    thread_local std::vector<float> imBuffer;
    reBuffer.resize(half_);
    imBuffer.resize(half_);
    float* re = reBuffer.data();
    float* im = imBuffer.data();
    // The packed half-size sequence z[n] = x[2n] + i x[2n+1], in bit-reversed order.
    for (std::size_t i = 0; i < half_; ++i) {
        const std::size_t j = bitReverse_[i];
        re[j] = input[2 * i];
        im[j] = input[2 * i + 1];
    }
    if (half_ >= 2) {
        for (std::size_t start = 0; start < half_; start += 2) {
            const float ar = re[start], ai = im[start];
            const float br = re[start + 1], bi = im[start + 1];
            re[start] = ar + br;
            im[start] = ai + bi;
            re[start + 1] = ar - br;
            im[start + 1] = ai - bi;
        }
    }
    for (std::size_t len = 4; len <= half_; len <<= 1) {
        const std::size_t halfLen = len / 2;
        const float* __restrict wr = twiddleRe_.data() + halfLen - 1;
        const float* __restrict wi = twiddleIm_.data() + halfLen - 1;
        for (std::size_t start = 0; start < half_; start += len) {
            float* __restrict aRe = re + start;
            float* __restrict aIm = im + start;
            float* __restrict bRe = aRe + halfLen;
            float* __restrict bIm = aIm + halfLen;
            for (std::size_t k = 0; k < halfLen; ++k) {
                const float tr = bRe[k] * wr[k] - bIm[k] * wi[k];
                const float ti = bRe[k] * wi[k] + bIm[k] * wr[k];
                bRe[k] = aRe[k] - tr;
                bIm[k] = aIm[k] - ti;
                aRe[k] += tr;
                aIm[k] += ti;
            }
        }
    }
    // Split: X[k] = (Z[k] + conj(Z[half-k]))/2 - i/2 * W^k * (Z[k] - conj(Z[half-k])),
    // with X[half-k] = conj(E[k] - W^k O[k]) from the same pair.
    output[0] = C(re[0] + im[0], 0.0f);
    output[half_] = C(re[0] - im[0], 0.0f);
    for (std::size_t k = 1; k <= half_ / 2; ++k) {
        const std::size_t m = half_ - k;
        const C zk(re[k], im[k]);
        const C zm(re[m], im[m]);
        const C even = (zk + std::conj(zm)) * 0.5f;
        const C odd = (zk - std::conj(zm)) * C(0.0f, -0.5f);
        const C wk = splitTwiddles_[k];
        const C rotated(wk.real() * odd.real() - wk.imag() * odd.imag(), wk.real() * odd.imag() + wk.imag() * odd.real());
        output[k] = even + rotated;
        if (m != k)
            output[m] = std::conj(even - rotated);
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
