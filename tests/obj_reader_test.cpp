/*
 * Runs readObj on literal texts and compares the outcome with expected arrays, or with an expected
 * line number and message. Texts that must be accepted go through read(), which fails the test on
 * an error and hands the data back; texts that must be refused are passed to readObj directly. Two
 * tables drive the parameterised tests: objDialects() gives pairs of texts that have to yield the
 * same data bit for bit, and the BadLine rows pair a faulty text with its exact error. Each test
 * builds its own ObjData, so none depends on another.
 */
#include "obj/obj_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/obj_dialects.h"

using namespace std::string_literals;

namespace {

// A refusal is reported with EXPECT, since GoogleTest's ASSERT macros need a function returning
// void. The caller therefore goes on with whatever data holds, which is why sizes are asserted
// before elements are indexed in the longer tests.
ObjData read(const std::string& text) {
  ObjData data;
  ObjError error;
  EXPECT_TRUE(readObj(text, data, error)) << error.line << ": " << error.what;
  return data;
}

// The first two lines carry no comment sign, so they pass only because unknown statements are
// skipped; the writer's tests expect the same two lines at the top of its output.
TEST(ObjReader, ReadsTheStatementsItUsesAndSkipsTheRest) {
  const ObjData data = read(
      "Beetle Crazy Cup/Beetle Buggin'/Kafer\r\n"
      "https://forum.example.org/viewtopic.php?p=4096#p4096\r\n"
      "# a comment\n"
      "mtllib car.mtl\no car\ng body\ns 1\nusemtl paint\nl 1 2\np 1\n"
      "\n"
      "v 1 2 3\r\n"
      "v\t-1.5  0.25 1e2 1 0.5 0.5 0.5\n"  // a w and colours after z
      "v inf -inf nan  # trailing comment\n"
      "vt 0.5\n"
      "vt 0.25 0.75 0\n"
      "vn 0 0 1\n"
      "f 1 2 3\n"
      "f 1/1 2/2 3/1\n"
      "f 1//1 2//1 3//1\n"
      "f -3/-2/-1 -2/-1/-1 -1/-2/-1 1/1/1\n");
  // Three v lines give nine floats: the w and colours of the second line are checked as numbers
  // but not kept.
  ASSERT_EQ(data.positions.size(), 9u);
  // NaN compares unequal even to itself, so the ninth value is left out of this comparison and
  // tested on its own.
  EXPECT_EQ(std::vector<float>(data.positions.begin(), data.positions.begin() + 8),
            (std::vector<float>{1, 2, 3, -1.5f, 0.25f, 100, INFINITY, -INFINITY}));
  EXPECT_TRUE(std::isnan(data.positions[8]));
  // A missing second coordinate becomes 0 and a third one is dropped: "0.5" gives 0.5, 0 and "0.25
  // 0.75 0" gives 0.25, 0.75.
  EXPECT_EQ(data.texCoords, (std::vector<float>{0.5f, 0, 0.25f, 0.75f}));
  EXPECT_EQ(data.normals, (std::vector<float>{0, 0, 1}));
  // Holds the index of each face's first corner, with no closing entry. The last face runs to the
  // end of corners: 13 - 9 = 4, the only quad here.
  ASSERT_EQ(data.faceStarts, (std::vector<std::uint32_t>{0, 3, 6, 9}));
  ASSERT_EQ(data.corners.size(), 13u);
  // Flattens a corner to position, texture, normal, so that one comparison covers all three and
  // prints them on failure.
  const auto corner = [&](std::size_t k) {
    const ObjCorner& c = data.corners[k];
    return std::vector<std::uint32_t>{c.position, c.texture, c.normal};
  };
  // Indices stay as in the text, counted from 1, and 0 marks a part the corner does not name.
  EXPECT_EQ(corner(0), (std::vector<std::uint32_t>{1, 0, 0}));
  EXPECT_EQ(corner(4), (std::vector<std::uint32_t>{2, 2, 0}));
  EXPECT_EQ(corner(7), (std::vector<std::uint32_t>{2, 0, 1}));
  // Negative numbers count back from the last element read so far.
  EXPECT_EQ(corner(9), (std::vector<std::uint32_t>{1, 1, 1}));
  // Written -2/-1/-1 with 3 positions, 2 texture pairs and 1 normal read: 3 - 2 + 1 = 2, 2 - 1 + 1
  // = 2 and 1 - 1 + 1 = 1.
  EXPECT_EQ(corner(10), (std::vector<std::uint32_t>{2, 2, 1}));
  EXPECT_EQ(corner(11), (std::vector<std::uint32_t>{3, 1, 1}));
}

// Numbers are read exactly: the float nearest to the decimal, whatever the
// locale.
TEST(ObjReader, NumbersAreCorrectlyRounded) {
  // 16777217 is 2^24 + 1, halfway between two floats, and the tie goes to the even one, 16777216.
  // 3.4028235e38 must give the largest finite float rather than a range error.
  const ObjData data = read("v 0.1 16777217 3.4028235e38\nv 1.000000 -0.000000 123456.789062\n");
  EXPECT_EQ(data.positions[0], 0.1f);
  EXPECT_EQ(data.positions[1], 16777216.0f);
  EXPECT_EQ(data.positions[2], 3.4028235e38f);
  // -0 equals 0 under ==, so only the sign bit can show that the minus was kept.
  EXPECT_TRUE(std::signbit(data.positions[4]));
  EXPECT_EQ(data.positions[5], 123456.789062f);
}

// A number's bits, so that -0 and 0 differ.
std::uint32_t bitsOf(float value) {
  std::uint32_t bits;
  // Copying the bytes is the defined way to see a float's representation; reading it through a
  // cast pointer would break the aliasing rules.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Comparing bits is stricter than == for zeros and also lets a NaN match an identical NaN, which a
// comparison of float vectors never would.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  for (const float value : values) {
    bits.push_back(bitsOf(value));
  }
  return bits;
}

// What other programs write is read as its plain form.
class Dialects : public testing::TestWithParam<Dialect> {};

TEST_P(Dialects, ReadAsTheirPlainForm) {
  const ObjData got = read(GetParam().text);
  const ObjData want = read(GetParam().plain);
  EXPECT_EQ(bitsOf(got.positions), bitsOf(want.positions));
  EXPECT_EQ(bitsOf(got.texCoords), bitsOf(want.texCoords));
  EXPECT_EQ(bitsOf(got.normals), bitsOf(want.normals));
  EXPECT_EQ(got.faceStarts, want.faceStarts);
  // Stops here on a mismatch, because the loop indexes both vectors up to the size of the first.
  ASSERT_EQ(got.corners.size(), want.corners.size());
  for (std::size_t k = 0; k < got.corners.size(); ++k) {
    EXPECT_EQ(got.corners[k].position, want.corners[k].position) << k;
    EXPECT_EQ(got.corners[k].texture, want.corners[k].texture) << k;
    EXPECT_EQ(got.corners[k].normal, want.corners[k].normal) << k;
  }
}

// The row's name becomes part of the test's name, so names must be unique within the table and use
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Dialects, testing::ValuesIn(objDialects()),
                         [](const testing::TestParamInfo<Dialect>& info) {
                           return std::string(info.param.name);
                         });

// With no faces faceStarts is empty, not a single 0, in keeping with its having no closing entry.
TEST(ObjReader, AnEmptyTextHasNothing) {
  const ObjData data = read("");
  EXPECT_EQ(data.positionCount(), 0u);
  EXPECT_TRUE(data.faceStarts.empty());
}

// One refused text with its exact error. The text is a std::string because some rows contain NUL
// bytes, which a plain C string would end at. A line of 0 means the fault belongs to the whole
// text, as with UTF-16 input.
struct BadLine {
  const char* name;
  std::string text;
  std::size_t line;
  std::string what;
};

// GoogleTest finds this overload by argument lookup and prints the row's name instead of dumping
// the bytes of the object.
void PrintTo(const BadLine& c, std::ostream* os) {
  *os << c.name;
}

class BadLines : public testing::TestWithParam<BadLine> {};

// Only the refusal and the error are checked; what data holds after a failure is left open.
TEST_P(BadLines, NameTheLineAndTheFault) {
  ObjData data;
  ObjError error;
  EXPECT_FALSE(readObj(GetParam().text, data, error));
  EXPECT_EQ(error.line, GetParam().line);
  EXPECT_EQ(error.what, GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadLines,
    testing::Values(
        BadLine{"IndexZero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", 4,
                "position index 0: indices count from 1"},
        BadLine{"IndexBeyondTheCount", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", 3,
                "position index 3 is beyond the 2 read so far"},
        BadLine{"NegativeBeyondTheStart", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -4\n", 4,
                "position index -4 reaches back before the first of the 3 read so far"},
        BadLine{"TextureBeyondTheCount", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/2 3/1\n", 5,
                "texture index 2 is beyond the 1 read so far"},
        BadLine{"NormalWithoutNormals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n", 4,
                "normal index 1 is beyond the 0 read so far"},
        BadLine{"FaceOfTwoCorners", "v 0 0 0\nv 1 0 0\nf 1 2\n", 3,
                "a face needs at least three corners, this one has 2"},
        BadLine{"MalformedNumber", "v 1 2 3x\n", 1, "malformed number: \"3x\""},
        BadLine{"TwoSigns", "v 1 2 3\nv +-1 2 3\n", 2, "malformed number: \"+-1\""},
        BadLine{"TwoPluses", "vn ++1 0 0\n", 1, "malformed number: \"++1\""},
        BadLine{"OutOfTheFloatRangeWithAPlus", "v +3.5e38 0 0\n", 1,
                "number out of the float range: \"+3.5e38\""},
        BadLine{"ControlBytesEscaped", "v 1\x01\x1b[2J\x7f 2 3\n", 1,
                "malformed number: \"1\\x01\\x1b[2J\\x7f\""},
        // A long piece of a line is quoted up to 60 bytes, cut where a
        // character begins.
        BadLine{"LongTokenCut", "v 1 2 3\nv 1 " + std::string(100000, 'x') + " 3\n", 2,
                "malformed number: \"" + std::string(60, 'x') + "\"..."},
        BadLine{"LongTokenCutBeforeACharacter", "v 1 2 " + std::string(59, 'a') + "\xC3\xA9x\n", 1,
                "malformed number: \"" + std::string(59, 'a') + "\"..."},
        BadLine{"LongIndexCut", "v 0 0 0\nf 1 1 " + std::string(1000, '9') + "\n", 2,
                "position index " + std::string(60, '9') + "... is beyond the 1 read so far"},
        BadLine{"MostNegativeIndex", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -9223372036854775808 2 3\n", 4,
                "position index -9223372036854775808 reaches back before the first of the 3 read "
                "so far"},
        BadLine{"IndexBeyondEveryInteger",
                "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n", 4,
                "position index 99999999999999999999 is beyond the 3 read so far"},
        BadLine{"CrOnlyCountsLines", "v 0 0 0\rv 0 0 0\r\rf 1 2 9\r", 4,
                "position index 9 is beyond the 2 read so far"},
        BadLine{"MixedLineEndsCountLines", "v 0 0 0\r\n\r\n\n\rv x 0 0\n", 5,
                "malformed number: \"x\""},
        BadLine{"AfterAByteOrderMark", "\xEF\xBB\xBFv x 0 0\n", 1, "malformed number: \"x\""},
        // A joined line is named by the line it began on; the lines after
        // it keep their numbers.
        BadLine{"ContinuedLine", "v 0 0 0\nv 1 0 0\nf 1 \\\n2 \\\r\n9\n", 3,
                "position index 9 is beyond the 2 read so far"},
        BadLine{"AfterAContinuedLine", "v 0 0 0\nf 1 \\\n1 1\nv x 0 0\n", 4,
                "malformed number: \"x\""},
        BadLine{"ContinuedAtTheEnd", "v 0 0 0\nv 1 \\", 2, "v needs 3 numbers"},
        BadLine{"Utf16LittleEndian", "\xFF\xFEv\0 \0"s, 0,
                "is not an OBJ text file (UTF-16 text: save it as UTF-8)"},
        BadLine{"Utf16BigEndian", "\xFE\xFF\0v\0 "s, 0,
                "is not an OBJ text file (UTF-16 text: save it as UTF-8)"},
        BadLine{"Utf32LittleEndian", "\xFF\xFE\0\0v\0\0\0"s, 0,
                "is not an OBJ text file (UTF-32 text: save it as UTF-8)"},
        BadLine{"Utf32BigEndian", "\0\0\xFE\xFF\0\0\0v"s, 0,
                "is not an OBJ text file (UTF-32 text: save it as UTF-8)"},
        BadLine{"NulByte", "v 0 0 0\n# \0\n"s, 0,
                "is not an OBJ text file (binary bytes at offset 10: is it a model header? the OBJ "
                "file comes first)"},
        BadLine{"DecimalComma", "v 1 2 3\nvn 0,5 0 1\n", 2, "malformed number: \"0,5\""},
        BadLine{"OutOfTheFloatRange", "\n\nv 1 2 1e39\n", 3,
                "number out of the float range: \"1e39\""},
        BadLine{"ColourThatIsNoNumber", "v 1 2 3 1 red\n", 1, "malformed number: \"red\""},
        BadLine{"TooFewCoordinates", "v 1 2\n", 1, "v needs 3 numbers"},
        BadLine{"NormalWithAFourthNumber", "vn 0 0 1 1\n", 1, "vn has more numbers than it takes"},
        BadLine{"VtWithoutNumbers", "vt\n", 1, "vt needs at least 1 number"},
        BadLine{"VtWithAFourthNumber", "vt 1 2 3 4\n", 1, "vt has more numbers than it takes"},
        BadLine{"VtWithAMalformedW", "vt 1 2 w\n", 1, "malformed number: \"w\""},
        BadLine{"MalformedCorner", "v 0 0 0\nf 1/1/1/1 1 1\n", 2, "malformed corner: \"1/1/1/1\""},
        BadLine{"MalformedIndex", "v 0 0 0\nf 1 a 1\n", 2, "malformed position index: \"a\""},
        BadLine{"CrLfCountsOneLine", "v 0 0 0\r\nv 0 0 0\r\nf 1 2 9\r\n", 3,
                "position index 9 is beyond the 2 read so far"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
