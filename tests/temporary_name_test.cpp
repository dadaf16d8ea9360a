#include <gtest/gtest.h>

#include <set>

#include "model/temporary_name.h"

namespace {

// The temporary file lies beside the output and says whose it is.
TEST(TemporaryName, IsTheOutputsNameWithASuffix) {
  for (const char* path : {"car.obj", "C:\\m\\car.obj", "/tmp/m/car.obj"}) {
    SCOPED_TRACE(path);
    const std::string name = temporaryPathFor(path, 42);
    const std::string prefix = std::string(path) + ".";
    ASSERT_EQ(name.size(), prefix.size() + 8 + 4);
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0);
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    for (char c : name.substr(prefix.size(), 8)) {
      EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    }
  }
}

struct LimitCase {
  const char* name;
  std::string path;
  NameLimits limits;
  std::string prefix;  // what the temporary name begins with
  std::size_t length;  // its length
  bool suffixed;       // whether it ends in "." + eight drawn + ".tmp"
};

void PrintTo(const LimitCase& c, std::ostream* os) {
  *os << c.name;
}

class TemporaryNameLimits : public testing::TestWithParam<LimitCase> {};

// Where the full form would be longer than a name or a path may be, the
// target's name is cut short before the suffix, down to the drawn letters
// alone: every target that can be named has a temporary name beside it.
TEST_P(TemporaryNameLimits, KeepWithinWhatTheSystemNames) {
  const LimitCase& c = GetParam();
  const std::string name = temporaryPathFor(c.path, 7, c.limits);
  EXPECT_EQ(name.size(), c.length) << name;
  EXPECT_EQ(name.compare(0, c.prefix.size(), c.prefix), 0) << name;
  EXPECT_EQ(
      name.size() > 13 && name.substr(name.size() - 4) == ".tmp" && name[name.size() - 13] == '.',
      c.suffixed)
      << name;
  EXPECT_NE(temporaryPathFor(c.path, 8, c.limits), name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TemporaryNameLimits,
    testing::Values(
        // 238 + 4 + 13 = 255: the full form just fits.
        LimitCase{"FitsWhole",
                  "m/" + std::string(238, 'b') + ".inf",
                  {},
                  "m/" + std::string(238, 'b') + ".inf.",
                  2 + 255,
                  true},
        LimitCase{"NameCutShort",
                  "m/" + std::string(251, 'b') + ".inf",
                  {},
                  "m/" + std::string(242, 'b') + ".",
                  2 + 255,
                  true},
        // A Windows path of 259 characters: the name is cut to keep the path within.
        LimitCase{"PathCutShort",
                  "C:\\" + std::string(250, 'd') + "\\car.inf",
                  {255, 259},
                  "C:\\" + std::string(250, 'd') + "\\",
                  259,
                  false},
        LimitCase{"PathCutShortKeepsTheSuffix",
                  "C:\\d\\" + std::string(251, 'b') + ".inf",
                  {255, 259},
                  "C:\\d\\" + std::string(241, 'b') + ".",
                  259,
                  true}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Neighbouring seeds (a counter, a clock) give different names.
TEST(TemporaryName, NeighbouringSeedsDiffer) {
  std::set<std::string> names;
  for (std::uint64_t seed = 0; seed < 100000; ++seed) {
    names.insert(temporaryPathFor("car.obj", seed));
  }
  EXPECT_EQ(names.size(), 100000u);
}

}  // namespace
