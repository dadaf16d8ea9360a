/*
 * Recognises printed infinities and NaNs by matching a whole word against a table of spellings.
 * Both entry points end in the same matcher: one strips the sign and the "1." and turns the match
 * into a float, the other first finds the word around a '#' and then asks the first whether it
 * reads.
 */
#include "obj/windows_specials.h"

#include <cmath>
#include <limits>

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// What follows "1.": a spelling in full, then its padding digits, or a
// rounded one; then, either way, an exponent perhaps.
enum class Stands { kNone, kInfinity, kNan };

Stands standsFor(std::string_view rest) {
  struct Spelling {
    std::string_view text;
    Stands value;
    bool padded;  // the full word, which digits may follow
  };
  static constexpr Spelling kSpellings[] = {
      {"#INF", Stands::kInfinity, true}, {"#IND", Stands::kNan, true},
      {"#QNAN", Stands::kNan, true},     {"#SNAN", Stands::kNan, true},
      {"$", Stands::kNan, false},        {"#J", Stands::kNan, false},
      {"#IO", Stands::kNan, false},      {"#R", Stands::kNan, false},
      {"#QO", Stands::kNan, false},      {"#QNB", Stands::kNan, false},
      {"#T", Stands::kNan, false},       {"#SO", Stands::kNan, false},
      {"#SNB", Stands::kNan, false},
  };
  // No spelling begins another, so the first match is the sole candidate and its result is final.
  for (const Spelling& spelling : kSpellings) {
    if (rest.substr(0, spelling.text.size()) != spelling.text) {
      continue;
    }
    std::size_t at = spelling.text.size();
    // In "#INF00e+000" this moves from 4 to 6, and the exponent then ends at 11, the full length.
    // "#IO0" fails, since a rounded form takes no digits.
    while (spelling.padded && at < rest.size() && isDigit(rest[at])) {
      ++at;
    }
    if (at < rest.size() && (rest[at] == 'e' || rest[at] == 'E')) {
      ++at;
      if (at < rest.size() && (rest[at] == '+' || rest[at] == '-')) {
        ++at;
      }
      const std::size_t digits = at;
      while (at < rest.size() && isDigit(rest[at])) {
        ++at;
      }
      // An exponent letter needs at least one digit after it.
      if (at == digits) {
        return Stands::kNone;
      }
    }
    return at == rest.size() ? spelling.value : Stands::kNone;
  }
  return Stands::kNone;
}

}  // namespace

bool readWindowsSpecial(std::string_view token, float& value) {
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) {
    token.remove_prefix(1);
  }
  if (token.substr(0, 2) != "1.") {
    return false;
  }
  const Stands stands = standsFor(token.substr(2));
  if (stands == Stands::kNone) {
    return false;
  }
  const float magnitude = stands == Stands::kInfinity ? std::numeric_limits<float>::infinity()
                                                      : std::numeric_limits<float>::quiet_NaN();
  // copysign sets the sign bit of a NaN too; `value` is written only on success.
  value = std::copysign(magnitude, negative ? -1.0f : 1.0f);
  return true;
}

bool isWindowsSpecialHash(const char* first, const char* hash, const char* last) {
  // The length test comes first, as it keeps hash[-2] within the text.
  if (hash - first < 2 || hash[-1] != '.' || hash[-2] != '1') {
    return false;
  }
  const char* start = hash - 2;
  if (start != first && (start[-1] == '-' || start[-1] == '+')) {
    --start;
  }
  // Refuses "11.#INF", where the "1." is the tail of a longer word.
  if (start != first && !isSpace(start[-1])) {
    return false;
  }
  const char* end = hash;
  while (end != last && !isSpace(*end)) {
    ++end;
  }
  float value;
  return readWindowsSpecial(std::string_view(start, static_cast<std::size_t>(end - start)), value);
}
