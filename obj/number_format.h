// Locale-free number formatting for the OBJ text. The usual cases are inline,
// since the writer calls them for every number of every line; the rare ones
// (large values, infinities, NaN, long counts) are out of line.
#pragma once

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>

// The fast path rounds by adding and taking away 2^52 in double precision:
// that needs every double operation rounded to a double (SSE2 and its peers,
// not the x87 unit's wider registers, which a 32-bit x86 build must leave).
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision");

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
// A few bytes after that end may be overwritten as well (the digits are
// copied in whole words): write what follows after the call.
inline char* formatCoordinate(char* first, float value);

// A number that two values share exactly when formatCoordinate writes them
// alike, but that -0.000000 and 0.000000 are one: a writer that reads the
// one may well write the other.
inline std::uint64_t coordinateKey(float value);

// Writes `value` in plain decimal; `first` has kMaxUnsignedLength bytes, and
// as with formatCoordinate a few bytes after the end may be overwritten.
inline char* formatUnsigned(char* first, std::uint32_t value);

namespace number_format_detail {

// For each n below 1000, four bytes: n's three digits with zeros in front
// ("007"), then how many of them it has without those zeros (1).
constexpr std::array<char, 4000> makeTriples() {
  std::array<char, 4000> table{};
  for (int n = 0; n < 1000; ++n) {
    table[4 * n] = static_cast<char>('0' + n / 100);
    table[4 * n + 1] = static_cast<char>('0' + n / 10 % 10);
    table[4 * n + 2] = static_cast<char>('0' + n % 10);
    table[4 * n + 3] = static_cast<char>(n >= 100 ? 3 : n >= 10 ? 2 : 1);
  }
  return table;
}
inline constexpr std::array<char, 4000> kTriples = makeTriples();

// The value of a float's bits without their sign below which the fast path
// applies: 2^32. There the whole part fits 32 bits, and the value times 10^6
// lies below 2^52.
constexpr std::uint32_t kFastLimitBits = 0x4F800000u;
// 2^52: from here on every double is an integer.
constexpr double kTwoTo52 = 4503599627370496.0;

// The value rounded to six decimals, in millionths, without its sign:
// exactly as formatCoordinate rounds a magnitude below 2^32.
inline std::uint64_t roundedMicros(float magnitude) {
  // A float is m·2^e with m below 2^24, and 10^6 is 15625·2^6, so the
  // product with 10^6 needs at most 38 significant bits: in a double it is
  // exact. Rounding that to an integer, ties to even, rounds the exact value
  // to six decimals. Below 2^52 adding and taking away 2^52 does that
  // rounding in the processor's default mode (to nearest, ties to even),
  // with no library call.
  const double scaled = static_cast<double>(magnitude) * 1e6;
  // (Through the signed type, which the processor converts to in one step.)
  return static_cast<std::uint64_t>(static_cast<std::int64_t>((scaled + kTwoTo52) - kTwoTo52));
}

// The rare cases, out of line: `value` in decimal without leading zeros; a
// coordinate of 2^32 or more, an infinity or a NaN.
char* writeDigits(char* first, std::uint64_t value);
char* formatRareCoordinate(char* first, float value);

// Writes `value` (below 1000) without leading zeros, straight from its table
// entry and without a branch on its length. The four bytes copied reach past
// the digits; the caller writes over them next.
inline char* writeSmall(char* first, std::uint32_t value) {
  const char* entry = kTriples.data() + 4 * value;
  const int count = entry[3];
  // Entry 999, the last, has no zeros to skip: the copy stays in the table.
  std::memcpy(first, entry + 3 - count, 4);
  return first + count;
}

// Writes exactly three digits of `value` (below 1000), zeros in front, and
// overwrites one byte after them.
inline char* writeThree(char* first, std::uint32_t value) {
  std::memcpy(first, kTriples.data() + 4 * value, 4);
  return first + 3;
}

}  // namespace number_format_detail

inline char* formatCoordinate(char* first, float value) {
  using namespace number_format_detail;
  // One comparison of the bits without the sign sorts out the usual values:
  // the bits of non-negative floats are in the order of their values, with
  // the infinity and the NaNs last.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint32_t magnitudeBits = bits & 0x7FFFFFFFu;
  if (magnitudeBits >= kFastLimitBits) {
    return formatRareCoordinate(first, value);
  }
  float magnitude;
  std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
  const std::uint64_t micros = roundedMicros(magnitude);
  // The whole part is the float's own, cut; the rounding of the decimals can
  // carry one into it (0.9999996 is 1.000000).
  std::uint32_t whole = static_cast<std::uint32_t>(magnitude);
  std::uint32_t fraction = static_cast<std::uint32_t>(micros - std::uint64_t{whole} * 1000000);
  if (fraction >= 1000000) {
    ++whole;
    fraction -= 1000000;
  }
  // The minus sign, also for -0 and negatives that round to zero, is written
  // always and kept only when it applies: coordinates of either sign come in
  // no order that a branch could guess.
  *first = '-';
  first += bits >> 31;
  first = whole < 1000 ? writeSmall(first, whole) : writeDigits(first, whole);
  *first++ = '.';
  const std::uint32_t high = fraction / 1000;
  writeThree(first, high);
  return writeThree(first + 3, fraction - high * 1000);
}

inline std::uint64_t coordinateKey(float value) {
  using namespace number_format_detail;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint32_t magnitudeBits = bits & 0x7FFFFFFFu;
  if (magnitudeBits >= kFastLimitBits) {
    // Every float from 2^32 on is a whole number written exactly, and every
    // NaN is "nan": beyond the millionths of the usual values (below 2^52),
    // the bits tell them apart.
    constexpr std::uint64_t kRare = std::uint64_t{1} << 63;
    return kRare | (value != value ? 0x7FC00000u : bits);
  }
  float magnitude;
  std::memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
  const std::uint64_t micros = roundedMicros(magnitude);
  // Negatives as two's complement, below the rare ones' bit.
  return (bits >> 31) != 0 && micros != 0 ? (std::uint64_t{1} << 62) - micros : micros;
}

inline char* formatUnsigned(char* first, std::uint32_t value) {
  using namespace number_format_detail;
  // Indices (up to 65536) take the first two ways; large counts the last.
  if (value < 1000) {
    return writeSmall(first, value);
  }
  if (value < 1000000) {
    const std::uint32_t high = value / 1000;
    return writeThree(writeSmall(first, high), value - high * 1000);
  }
  return writeDigits(first, value);
}
