#include "obj/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

char* formatCoordinate(char* first, float value) {
  // NaN first: every standard formatter would print a negative one as "-nan".
  if (std::isnan(value)) {
    std::memcpy(first, "nan", 3);
    return first + 3;
  }
  // to_chars with a precision is exact and ignores the locale; it writes
  // "inf" and "-inf" and keeps the sign of values that round to zero.
  return std::to_chars(first, first + kMaxCoordinateLength, static_cast<double>(value),
                       std::chars_format::fixed, 6)
      .ptr;
}

char* formatUnsigned(char* first, std::uint32_t value) {
  return std::to_chars(first, first + kMaxUnsignedLength, value).ptr;
}
