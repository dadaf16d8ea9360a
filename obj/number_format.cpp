#include "obj/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Below this magnitude the fast path's integer holds every digit.
constexpr float kFastLimit = 1e12f;

// Writes `value` in decimal, `width` digits at the least (zeros in front).
char* writeDigits(char* first, std::uint64_t value, int width) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count < width) {
    digits[count++] = '0';
  }
  while (count > 0) {
    *first++ = digits[--count];
  }
  return first;
}

}  // namespace

char* formatCoordinate(char* first, float value) {
  // NaN first: every standard formatter would print a negative one as "-nan".
  if (std::isnan(value)) {
    std::memcpy(first, "nan", 3);
    return first + 3;
  }
  const float magnitude = std::fabs(value);
  if (magnitude < kFastLimit) {
    // A float is m·2^e with m below 2^24, and 10^6 is 15625·2^6, so the
    // product with 10^6 needs at most 38 significant bits: in a double it is
    // exact. Rounding that to an integer, ties to even, rounds the exact
    // value to six decimals.
    const double scaled = std::nearbyint(static_cast<double>(magnitude) * 1e6);
    const auto micros = static_cast<std::uint64_t>(scaled);
    if (std::signbit(value)) {
      *first++ = '-';  // also for -0 and negatives that round to zero
    }
    first = writeDigits(first, micros / 1000000, 1);
    *first++ = '.';
    return writeDigits(first, micros % 1000000, 6);
  }
  // Large values and infinities: to_chars with a precision is exact too and
  // ignores the locale; it writes "inf" and "-inf".
  return std::to_chars(first, first + kMaxCoordinateLength, static_cast<double>(value),
                       std::chars_format::fixed, 6)
      .ptr;
}

char* formatUnsigned(char* first, std::uint32_t value) {
  return writeDigits(first, value, 1);
}
