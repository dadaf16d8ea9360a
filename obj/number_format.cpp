#include "obj/number_format.h"

#include <charconv>

namespace number_format_detail {

char* writeDigits(char* first, std::uint64_t value) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    *first++ = digits[--count];
  }
  return first;
}

char* formatRareCoordinate(char* first, float value) {
  // NaN: every standard formatter would print a negative one as "-nan".
  if (value != value) {
    std::memcpy(first, "nan", 3);
    return first + 3;
  }
  // Large values and infinities: to_chars with a precision is exact too and
  // ignores the locale; it writes "inf" and "-inf".
  return std::to_chars(first, first + kMaxCoordinateLength, static_cast<double>(value),
                       std::chars_format::fixed, 6)
      .ptr;
}

}  // namespace number_format_detail
