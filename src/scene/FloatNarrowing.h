#pragma once
// Rounding of double results to 32-bit floats without undefined behaviour: a finite double beyond
// the float range has no defined conversion in C++, so those cases are decided here explicitly.

namespace ondavix {

// True when v is finite but rounds to a magnitude beyond the largest float (IEEE overflow).
bool OverflowsFloat(double v);

// The IEEE round-to-nearest result: overflow gives an infinity of v's sign, NaN stays NaN.
float NarrowToFloat(double v);

} // namespace ondavix
