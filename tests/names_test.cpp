#include "model/names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The fields of a table's line, tab-separated, empty ones kept.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
    fields.push_back(line.substr(from, tab - from));
  }
  fields.push_back(line.substr(from));
  return fields;
}

// The lines of a table of cases in tests/, without its comments.
std::vector<std::string> tableLines(const std::string& name) {
  std::ifstream table(std::string(SOURCE_DIR) + "/tests/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(table, line);) {
    if (!line.empty() && line[0] != '#') {
      lines.push_back(line);
    }
  }
  return lines;
}

// How a header's path names its set: the table that the add-on's tests read
// too.
TEST(PathRules, NameTheFoldersTheBaseNameAndTheCompanions) {
  const std::vector<std::string> lines = tableLines("model_names.tsv");
  ASSERT_GT(lines.size(), 10u) << "tests/model_names.tsv";
  for (const std::string& line : lines) {
    const std::vector<std::string> c = fieldsOf(line);
    ASSERT_EQ(c.size(), 7u) << line;
    const std::string& path = c[0];
    EXPECT_EQ(folderOf(path), c[1]) << c[6];
    EXPECT_EQ(givenFolderOf(path), c[2]) << c[6];
    EXPECT_EQ(baseNameOf(path), c[3]) << c[6];
    EXPECT_EQ(companionPathOf(path, ".ver"), c[4]) << c[6];
    EXPECT_EQ(modelFileNamesOf(path).paths[kVertexFile], c[4]) << c[6];
    EXPECT_EQ(modelFileNamesOf(path).asGiven[kVertexFile], c[5]) << c[6];
  }
}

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
  int cases = 0;
  for (const std::string& line : tableLines("escaped_names.tsv")) {
    const std::vector<std::string> c = fieldsOf(line);
    ASSERT_EQ(c.size(), 3u) << line;
    std::string name;
    for (std::size_t at = 0; at + 1 < c[0].size(); at += 2) {
      name += static_cast<char>(std::stoi(c[0].substr(at, 2), nullptr, 16));
    }
    EXPECT_EQ(escapedName(name), c[1]) << c[2];
    ++cases;
  }
  EXPECT_GT(cases, 10);
}

}  // namespace
