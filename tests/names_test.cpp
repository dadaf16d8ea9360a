#include "model/names.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct PathCase {
  const char* path;
  const char* folder;
  const char* baseName;
};

class PathRules : public testing::TestWithParam<PathCase> {};

TEST_P(PathRules, FolderAndBaseName) {
  const PathCase& c = GetParam();
  EXPECT_EQ(folderOf(c.path), c.folder);
  EXPECT_EQ(baseNameOf(c.path), c.baseName);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PathRules,
    testing::Values(PathCase{"C:\\m\\car.inf", "C:\\m\\", "car"},
                    // After a separator the name is cut at its first full stop.
                    PathCase{"C:\\m.d\\car.hi.inf", "C:\\m.d\\", "car"},
                    // A bare name is cut at its last full stop.
                    PathCase{"car.hi.inf", "", "car.hi"}, PathCase{"car", "", "car"},
                    // A forward slash counts, and the folder ends with a backslash.
                    PathCase{"m/car.inf", "m\\", "car"}, PathCase{"C:\\m\\car", "C:\\m\\", "car"},
                    PathCase{"C:\\m\\.inf", "C:\\m\\", ""},
                    // The last separator of either kind decides.
                    PathCase{"a\\b/c.inf", "a\\b\\", "c"}, PathCase{"a/b\\c.inf", "a/b\\", "c"},
                    PathCase{"m\\", "m\\", ""}, PathCase{".inf", "", ""},
                    PathCase{"car.", "", "car"}));

// The rules' paths for the file system, the folder as written for messages.
TEST(ModelFileNamesOf, NamesTheFourFilesForTheSystemAndForMessages) {
  const ModelFileNames names = modelFileNamesOf("m/car.hi.inf");
  EXPECT_EQ(names.paths[kHeaderFile], "m/car.hi.inf");
  EXPECT_EQ(names.asGiven[kHeaderFile], "m/car.hi.inf");
  EXPECT_EQ(names.paths[kVertexFile], "m\\car.ver");
  EXPECT_EQ(names.asGiven[kVertexFile], "m/car.ver");
  EXPECT_EQ(names.paths[kTriangleFile], "m\\car.tri");
  EXPECT_EQ(names.asGiven[kTriangleFile], "m/car.tri");
  const ModelFileNames bare = modelFileNamesOf("car.hi.inf");
  EXPECT_EQ(bare.paths[kNormalFile], "car.hi.nor");
  EXPECT_EQ(bare.asGiven[kNormalFile], "car.hi.nor");
}

TEST(FileNameOf, TakesWhatFollowsTheLastSeparator) {
  EXPECT_EQ(fileNameOf("m\\n/car.obj"), "car.obj");
  EXPECT_EQ(fileNameOf("car.obj"), "car.obj");
  EXPECT_EQ(fileNameOf("m\\"), "");
}

struct FoldCase {
  const char* name;
  const char* folded;
};

class FoldedName : public testing::TestWithParam<FoldCase> {};

// A-Z and the separators only: no locale decides what a letter is.
TEST_P(FoldedName, FoldsAsciiLettersAndSeparatorsOnly) {
  EXPECT_EQ(foldedName(GetParam().name), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FoldedName,
    testing::Values(FoldCase{"CAR.INF", "car.inf"}, FoldCase{"m/Sub\\Car.Ver", "m\\sub\\car.ver"},
                    FoldCase{"[\\]^_`{|}~@", "[\\]^_`{|}~@"},
                    // Letters outside ASCII stay as they are, byte for byte.
                    FoldCase{"K\xC3\x84"
                             "FER.inf",
                             "k\xC3\x84"
                             "fer.inf"},
                    FoldCase{"\xD0\x96\xD0\xA3\xD0\x9A", "\xD0\x96\xD0\xA3\xD0\x9A"},
                    FoldCase{"\xC9", "\xC9"}));

// Every character that could disguise a name (a control byte, a C1 control,
// a bidirectional control, a line or paragraph separator) is shown escaped,
// and nothing else: the table that the tests of every front end read.
TEST(EscapedName, ShowsWhatCouldDisguiseANameEscaped) {
  std::ifstream table(std::string(SOURCE_DIR) + "/tests/escaped_names.tsv");
  ASSERT_TRUE(table) << "tests/escaped_names.tsv";
  int cases = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    ASSERT_NE(second, std::string::npos) << line;
    const std::string hex = line.substr(0, first);
    std::string name;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
      name += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    }
    EXPECT_EQ(escapedName(name), line.substr(first + 1, second - first - 1))
        << line.substr(second + 1);
    ++cases;
  }
  EXPECT_GT(cases, 10);
}

}  // namespace
