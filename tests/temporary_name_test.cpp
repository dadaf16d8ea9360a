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

// Neighbouring seeds (a counter, a clock) give different names.
TEST(TemporaryName, NeighbouringSeedsDiffer) {
  std::set<std::string> names;
  for (std::uint64_t seed = 0; seed < 100000; ++seed) {
    names.insert(temporaryPathFor("car.obj", seed));
  }
  EXPECT_EQ(names.size(), 100000u);
}

}  // namespace
