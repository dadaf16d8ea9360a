#include "model/names.h"

#include <gtest/gtest.h>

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

TEST(FileNameOf, TakesWhatFollowsTheLastSeparator) {
  EXPECT_EQ(fileNameOf("m\\n/car.obj"), "car.obj");
  EXPECT_EQ(fileNameOf("car.obj"), "car.obj");
  EXPECT_EQ(fileNameOf("m\\"), "");
}

}  // namespace
