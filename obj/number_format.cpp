#include "obj/number_format.h"

#include "obj/float_text.h"

static_assert(kMaxFixedLength <= kMaxCoordinateLength, "a coordinate has room for any fixed text");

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
  // Large values and infinities, exact too and whatever the locale.
  return writeFixedSix(first, static_cast<double>(value));
}

}  // namespace number_format_detail
