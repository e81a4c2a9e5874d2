#pragma once
// Rounding of double results to 32-bit floats without undefined behaviour: a finite double beyond
// the float range has no defined conversion in C++, so those cases are decided here explicitly.

#include <cfloat>

namespace ondavix {

// Halfway between FLT_MAX and 2^128: from here on round-to-nearest leaves the float range
// (FLT_MAX has an odd significand, so the tie rounds up). Exact in double.
inline constexpr double kFloatOverflowThreshold = static_cast<double>(FLT_MAX) + 0x1p103;

// True when v is finite but rounds to a magnitude beyond the largest float (IEEE overflow).
bool OverflowsFloat(double v);

// The IEEE round-to-nearest result: overflow gives an infinity of v's sign, NaN stays NaN.
float NarrowToFloat(double v);

} // namespace ondavix
