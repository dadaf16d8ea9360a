// Exact conversions between floating-point values and decimal text that no
// locale changes. Two implementations, one picked by the build:
//   float_text_charconv.cpp  through <charconv>, where the C++ library has
//                            floating-point to_chars and from_chars;
//   float_text_stdio.cpp     through the C library's snprintf and strtof, for
//                            a C++ library without them whose C library is
//                            exact and stays in the "C" locale (WebAssembly).
// Both give the same bytes and the same values for every input.
#pragma once

// Room for the longest fixed text: a sign, 39 integer digits of the largest
// float, the full stop and six decimals.
constexpr int kMaxFixedLength = 48;

// Writes `value`, a float widened to double or an infinity (not a NaN), with
// six decimals: the exact binary value rounded to nearest, ties to even, with
// a full stop; "inf" and "-inf" for infinities. `first` has kMaxFixedLength
// bytes. Returns the end of what was written.
char* writeFixedSix(char* first, double value);

enum class FloatParse { kOk, kMalformed, kOutOfRange };

// Reads all of [first, last) as one float, as std::from_chars does in its
// general format: an optional '-' (no '+', no spaces), then decimal digits
// with an optional full stop and an optional exponent, or "inf", "infinity",
// "nan" or "nan(" letters, digits and '_' ")", in any case. The value is
// correctly rounded. kOutOfRange when a finite text rounds to an infinity, or
// to zero while it has a digit other than 0; kMalformed when any character is
// left over. A NaN is the quiet one without payload, with the text's sign.
FloatParse parseFloat(const char* first, const char* last, float& value);
