#include "obj/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::string format(float value) {
  char text[kMaxCoordinateLength];
  return std::string(text, formatCoordinate(text, value));
}

float fromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

struct FormatCase {
  float value;
  const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.text;
}

class CoordinateFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CoordinateFormat, WritesSixDecimalsOfTheExactValue) {
  EXPECT_EQ(format(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CoordinateFormat,
    testing::Values(FormatCase{1.0f, "1.000000"}, FormatCase{-2.5f, "-2.500000"},
                    FormatCase{0.1f, "0.100000"}, FormatCase{123456.7890625f, "123456.789062"},
                    FormatCase{0.0f, "0.000000"}, FormatCase{-0.5f, "-0.500000"},
                    // Exact ties go to the even digit: 2^-7 and 3 * 2^-7.
                    FormatCase{0.0078125f, "0.007812"}, FormatCase{0.0234375f, "0.023438"},
                    // Half a millionth held in single precision lies just below the
                    // half: the exact binary value decides, not the decimal typed.
                    FormatCase{5e-7f, "0.000000"}, FormatCase{5.01e-7f, "0.000001"},
                    // Negative zero and negatives that round to zero keep their sign.
                    FormatCase{-0.0f, "-0.000000"}, FormatCase{-1e-7f, "-0.000000"},
                    FormatCase{-FLT_TRUE_MIN, "-0.000000"}, FormatCase{FLT_TRUE_MIN, "0.000000"},
                    FormatCase{FLT_MAX, "340282346638528859811704183484516925440.000000"},
                    FormatCase{-FLT_MAX, "-340282346638528859811704183484516925440.000000"},
                    FormatCase{16777217.0f, "16777216.000000"}, FormatCase{INFINITY, "inf"},
                    FormatCase{-INFINITY, "-inf"},
                    // Every NaN is "nan", whatever its sign bit and payload.
                    FormatCase{fromBits(0x7FC00000), "nan"},
                    FormatCase{fromBits(0xFFC00000), "nan"},
                    FormatCase{fromBits(0x7F800001), "nan"},
                    FormatCase{fromBits(0xFFFFFFFF), "nan"}));

// glibc's printf is exact and rounds ties to even: the formatter must agree
// with it on every value that is not a NaN.
TEST(CoordinateFormat, AgreesWithPrintfOnManyBitPatterns) {
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
  std::mt19937 random(20261222);
  std::vector<std::uint32_t> patterns;
  for (int i = 0; i < 1000000; ++i) {
    patterns.push_back(static_cast<std::uint32_t>(random()));
  }
  // Values near the rounding boundary of the sixth decimal and every exponent.
  for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
    for (std::uint32_t low : {0u, 1u, 0x400000u, 0x7FFFFFu}) {
      patterns.push_back((exponent << 23) | low);
      patterns.push_back(0x80000000u | (exponent << 23) | low);
    }
  }
  // Floats within two steps of an odd multiple of half a millionth.
  for (int i = 0; i < 100000; ++i) {
    const auto near = static_cast<float>((2 * (random() % 1000000) + 1) * 0.0000005);
    std::uint32_t bits;
    std::memcpy(&bits, &near, sizeof bits);
    patterns.push_back(bits + random() % 5 - 2);
  }

  int mismatches = 0;
  for (const std::uint32_t bits : patterns) {
    const float value = fromBits(bits);
    if (std::isnan(value)) {
      continue;
    }
    char expected[400];
    std::snprintf(expected, sizeof expected, "%.6f", static_cast<double>(value));
    if (format(value) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << "bits 0x" << std::hex << bits << ": " << format(value) << " vs " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(UnsignedFormat, PlainDecimal) {
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "0"},         {7, "7"},           {999, "999"},         {1000, "1000"},
      {65536, "65536"}, {999999, "999999"}, {1000000, "1000000"}, {4294967295u, "4294967295"}};
  for (const auto& [value, text] : cases) {
    char buffer[kMaxUnsignedLength];
    EXPECT_EQ(std::string(buffer, formatUnsigned(buffer, value)), text);
  }
}

// Every index a face can hold, and on past the ways the formatter takes.
TEST(UnsignedFormat, AgreesWithPrintfUpToTwoMillion) {
  int mismatches = 0;
  for (std::uint32_t value = 0; value <= 2000000; ++value) {
    char buffer[kMaxUnsignedLength];
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u", static_cast<unsigned>(value));
    if (std::string(buffer, formatUnsigned(buffer, value)) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << value;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
