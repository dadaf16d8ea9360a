// Locale-free number formatting for the OBJ text.
#pragma once

#include <cstdint>

// Room for the longest coordinate: a sign, 39 integer digits of the largest
// float, the full stop and six decimals.
constexpr int kMaxCoordinateLength = 48;
constexpr int kMaxUnsignedLength = 10;

// Writes `value`, widened exactly to double, in fixed-point notation with six
// decimals: the exact binary value rounded to six decimals, an exact tie going
// to the even digit, a full stop whatever the locale, a minus sign in front of
// negative values (so -0.000000 for negative zero and for negatives that round
// to zero), "inf" and "-inf", and "nan" for every NaN whatever its sign.
// Returns the end of what was written; `first` has kMaxCoordinateLength bytes.
char* formatCoordinate(char* first, float value);

// Writes `value` in plain decimal; `first` has kMaxUnsignedLength bytes.
char* formatUnsigned(char* first, std::uint32_t value);
