#pragma once
// Division by zero is undefined in C++ even for doubles; user-supplied zooms can be 0. This gives
// the IEEE result (a signed infinity, or NaN for 0/0) without dividing by zero.
#include <cmath>
#include <limits>

namespace ondavix {

inline double IeeeDivide(double numerator, double denominator) {
    if (denominator == 0.0) {
        if (numerator == 0.0 || std::isnan(numerator)) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        const bool negative = std::signbit(numerator) != std::signbit(denominator);
        constexpr double kInfinity = std::numeric_limits<double>::infinity();
        return negative ? -kInfinity : kInfinity;
    }
    return numerator / denominator;
}

} // namespace ondavix
