// The exact float text, built once with each implementation (see
// tests/CMakeLists.txt): both must pass the same table, and the C library's
// one must agree with <charconv> everywhere it is tried.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "obj/float_text.h"

#ifdef FLOAT_TEXT_AGAINST_CHARCONV
#include <charconv>
#endif

namespace {

// Results are compared by bit pattern because == takes -0 for 0 and finds a NaN unequal even to
// itself, and the table holds both cases.
std::uint32_t bitsOf(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The string is built from the buffer and what writeFixedSix returns, so the text needs no
// terminating NUL.
std::string fixed(double value) {
  char text[kMaxFixedLength];
  return std::string(text, writeFixedSix(text, value));
}

struct ParseCase {
  const char* text;
  FloatParse result;
  // Read only when the result is kOk, so the zeros in the failing rows are fillers and promise
  // nothing about the value.
  std::uint32_t bits;  // when kOk
};

// Neighbouring rows pin each limit from both sides. The smallest float is about 1.4013e-45 and
// half of it about 7.006e-46, so 7.1e-46 rounds up to it while 7e-46 would round to zero and
// counts as out of range. For the ties, 16777217 lies midway between 16777216 and 16777218 and
// goes down, 16777219 goes up to 16777220: each time to the even significand.
const ParseCase kParseCases[] = {
    {"1", FloatParse::kOk, 0x3F800000},
    {"-0", FloatParse::kOk, 0x80000000},
    {".5", FloatParse::kOk, 0x3F000000},
    {"1.", FloatParse::kOk, 0x3F800000},
    {"1.5E+1", FloatParse::kOk, 0x41700000},
    {"0.1", FloatParse::kOk, 0x3DCCCCCD},
    {"1e-0000000000000000000000000000000001", FloatParse::kOk, 0x3DCCCCCD},
    {"16777217", FloatParse::kOk, 0x4B800000},  // a tie, to even
    {"16777219", FloatParse::kOk, 0x4B800002},  // a tie, to even
    {"3.4028235e38", FloatParse::kOk, 0x7F7FFFFF},
    {"1.17549435e-38", FloatParse::kOk, 0x00800000},
    {"1.1754942e-38", FloatParse::kOk, 0x007FFFFF},  // below the normals
    {"1e-45", FloatParse::kOk, 0x00000001},
    {"7.1e-46", FloatParse::kOk, 0x00000001},
    {"0e999999", FloatParse::kOk, 0x00000000},
    {"000000000000000000000000000000000000000000000000000000000001", FloatParse::kOk, 0x3F800000},
    {"inf", FloatParse::kOk, 0x7F800000},
    {"-INFINITY", FloatParse::kOk, 0xFF800000},
    {"NaN", FloatParse::kOk, 0x7FC00000},
    {"-nan(123_abc)", FloatParse::kOk, 0xFFC00000},
    {"nan()", FloatParse::kOk, 0x7FC00000},
    {"3.40282357e38", FloatParse::kOutOfRange, 0},
    {"1e39", FloatParse::kOutOfRange, 0},
    {"-1e5000", FloatParse::kOutOfRange, 0},
    {"7e-46", FloatParse::kOutOfRange, 0},
    {"1e-99999", FloatParse::kOutOfRange, 0},
    {"", FloatParse::kMalformed, 0},
    {"-", FloatParse::kMalformed, 0},
    {".", FloatParse::kMalformed, 0},
    {"+1", FloatParse::kMalformed, 0},
    {" 1", FloatParse::kMalformed, 0},
    {"1 ", FloatParse::kMalformed, 0},
    {"1,5", FloatParse::kMalformed, 0},
    {"1e", FloatParse::kMalformed, 0},
    {"1e+", FloatParse::kMalformed, 0},
    {"1.2.3", FloatParse::kMalformed, 0},
    {"0x1p3", FloatParse::kMalformed, 0},
    {"infin", FloatParse::kMalformed, 0},
    {"nan(", FloatParse::kMalformed, 0},
    {"nan(a b)", FloatParse::kMalformed, 0},
    {"nan(1)x", FloatParse::kMalformed, 0},
    {"--1", FloatParse::kMalformed, 0},
};

class ParseFloat : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseFloat, ReadsTheWholeTextOrSaysWhy) {
  const ParseCase& c = GetParam();
  float value = 0;
  const std::size_t length = std::strlen(c.text);
  // The end comes from strlen, so the empty text is passed as an empty range. A wrong result ends
  // the test here, before the value is looked at.
  ASSERT_EQ(parseFloat(c.text, c.text + length, value), c.result);
  if (c.result == FloatParse::kOk) {
    EXPECT_EQ(bitsOf(value), c.bits);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseFloat, testing::ValuesIn(kParseCases));

TEST(WriteFixedSix, LargeValuesInfinitiesAndTies) {
  EXPECT_EQ(fixed(340282346638528859811704183484516925440.0),
            "340282346638528859811704183484516925440.000000");
  EXPECT_EQ(fixed(-4294967296.0), "-4294967296.000000");
  EXPECT_EQ(fixed(0.0000005), "0.000000");      // just below a half
  EXPECT_EQ(fixed(0.0000015), "0.000002");      // just above
  EXPECT_EQ(fixed(2.5 / 1048576), "0.000002");  // 0.00000238...
  EXPECT_EQ(fixed(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(fixed(-std::numeric_limits<double>::infinity()), "-inf");
}

#ifdef FLOAT_TEXT_AGAINST_CHARCONV
// Texts of many shapes from random floats, read both ways.
TEST(FloatTextAgainstCharconv, ParsesAsFromCharsDoes) {
  // The seed is fixed, so each run tries the same floats and a failure can be repeated.
  std::mt19937 random(20261222);
  // Each format strains something else: "%.3e" can round a value near the top up to 3.403e+38,
  // which no longer fits a float; "%.40e" gives far more digits than a float holds; "%a" gives
  // hexadecimal text for finite values, which must be refused.
  const char* const formats[] = {"%.9g", "%.6f", "%.3e", "%.40e", "%a"};
  char text[512];
  for (int k = 0; k < 200000; ++k) {
    // Any 32-bit pattern may come, so NaNs, infinities and subnormals are tried too.
    const std::uint32_t bits = random();
    float source;
    std::memcpy(&source, &bits, sizeof source);
    const int length =
        std::snprintf(text, sizeof text, formats[k % 5], static_cast<double>(source));
    ASSERT_GT(length, 0);
    float expected = 0;
    const std::from_chars_result reference = std::from_chars(text, text + length, expected);
    // from_chars accepts a valid beginning and stops there, while parseFloat must take the whole
    // text. For "0x1.8p+1" it reads the "0" and stops at the "x", so the expected result is
    // kMalformed.
    const FloatParse want = reference.ec == std::errc::result_out_of_range ? FloatParse::kOutOfRange
                            : reference.ec != std::errc() || reference.ptr != text + length
                                ? FloatParse::kMalformed
                                : FloatParse::kOk;
    float value = 0;
    ASSERT_EQ(parseFloat(text, text + length, value), want) << text;
    // On failure from_chars leaves its output untouched, so there is no value to compare.
    if (want == FloatParse::kOk) {
      ASSERT_EQ(bitsOf(value), bitsOf(expected)) << text;
    }
  }
}

TEST(FloatTextAgainstCharconv, WritesAsToCharsDoes) {
  std::mt19937 random(22122026);
  for (int k = 0; k < 200000; ++k) {
    // The sign bit is cleared because each magnitude is checked with both signs below.
    const std::uint32_t bits = random() & 0x7FFFFFFF;
    float source;
    std::memcpy(&source, &bits, sizeof source);
    if (std::isnan(source)) {
      continue;
    }
    // The largest float takes 46 characters here: 39 digits, the point and six decimals. A minus
    // sign adds one more.
    char expected[kMaxFixedLength];
    char* end = std::to_chars(expected, expected + sizeof expected, static_cast<double>(source),
                              std::chars_format::fixed, 6)
                    .ptr;
    const std::string want(expected, end);
    ASSERT_EQ(fixed(source), want) << bits;
    // The sign stays even when the digits round to nothing: a tiny negative value must give
    // "-0.000000".
    ASSERT_EQ(fixed(-source), "-" + want) << bits;
  }
}
#endif

}  // namespace
