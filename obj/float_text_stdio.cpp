#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "obj/float_text.h"

char* writeFixedSix(char* first, double value) {
  // "%.6f" converts the exact binary value; the locale's decimal point cannot
  // differ from '.' where this file is built.
  char text[kMaxFixedLength + 1];
  const int length = std::snprintf(text, sizeof text, "%.6f", value);
  std::memcpy(first, text, static_cast<std::size_t>(length));
  return first + length;
}

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [first, last) is `word` in any case.
bool isWord(const char* first, const char* last, const char* word) {
  const std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(last - first) != length) {
    return false;
  }
  for (std::size_t k = 0; k < length; ++k) {
    if (lower(first[k]) != word[k]) {
      return false;
    }
  }
  return true;
}

// Whether [first, last) is "nan" or "nan(...)" with letters, digits and '_'.
bool isNan(const char* first, const char* last) {
  if (last - first < 3 || !isWord(first, first + 3, "nan")) {
    return false;
  }
  const char* at = first + 3;
  if (at == last) {
    return true;
  }
  if (*at != '(' || last[-1] != ')') {
    return false;
  }
  for (++at; at != last - 1; ++at) {
    const char c = lower(*at);
    if (!isDigit(c) && !(c >= 'a' && c <= 'z') && c != '_') {
      return false;
    }
  }
  return true;
}

}  // namespace

FloatParse parseFloat(const char* first, const char* last, float& value) {
  const bool negative = first != last && *first == '-';
  const char* at = negative ? first + 1 : first;
  if (isWord(at, last, "inf") || isWord(at, last, "infinity")) {
    value =
        negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return FloatParse::kOk;
  }
  if (isNan(at, last)) {
    value = std::copysign(std::numeric_limits<float>::quiet_NaN(), negative ? -1.0f : 1.0f);
    return FloatParse::kOk;
  }

  // Digits, an optional full stop and digits, at least one digit in all;
  // then an optional exponent, which needs a digit.
  bool nonZero = false;
  int digits = 0;
  for (; at != last && isDigit(*at); ++at, ++digits) {
    nonZero = nonZero || *at != '0';
  }
  if (at != last && *at == '.') {
    for (++at; at != last && isDigit(*at); ++at, ++digits) {
      nonZero = nonZero || *at != '0';
    }
  }
  if (digits == 0) {
    return FloatParse::kMalformed;
  }
  if (at != last && lower(*at) == 'e') {
    ++at;
    if (at != last && (*at == '+' || *at == '-')) {
      ++at;
    }
    if (at == last || !isDigit(*at)) {
      return FloatParse::kMalformed;
    }
    while (at != last && isDigit(*at)) {
      ++at;
    }
  }
  if (at != last) {
    return FloatParse::kMalformed;
  }

  // strtof rounds correctly; the text is checked, so it takes all of it.
  const std::string text(first, last);
  const float read = std::strtof(text.c_str(), nullptr);
  if (std::isinf(read) || (read == 0 && nonZero)) {
    return FloatParse::kOutOfRange;
  }
  value = read;
  return FloatParse::kOk;
}
