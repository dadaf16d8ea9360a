/*
 * Each conversion is one <charconv> call, whose returned pointer marks where writing ended or
 * reading stopped.
 */
#include <charconv>
#include <system_error>

#include "obj/float_text.h"

char* writeFixedSix(char* first, double value) {
  return std::to_chars(first, first + kMaxFixedLength, value, std::chars_format::fixed, 6).ptr;
}

FloatParse parseFloat(const char* first, const char* last, float& value) {
  const std::from_chars_result result = std::from_chars(first, last, value);
  if (result.ec == std::errc::result_out_of_range) {
    return FloatParse::kOutOfRange;
  }
  // "1.5x" reads as 1.5 without an error; only the pointer shows the leftover x.
  if (result.ec != std::errc() || result.ptr != last) {
    return FloatParse::kMalformed;
  }
  return FloatParse::kOk;
}
