// A new file put in place without replacing anything, by whichever of the
// two ways this executable was built with.
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model/place_new.h"

namespace fs = std::filesystem;

namespace {

class PlaceNew : public ::testing::Test {
 protected:
  // A folder of the test's own: the two builds of these tests run at once,
  // each test of the same name in a process of its own.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("place-new-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
};

TEST_F(PlaceNew, AFreeNameTakesTheFileAndTheTemporaryNameGoes) {
  write(dir / "car.inf.tmp", "new");
  ASSERT_TRUE(placeNew((dir / "car.inf.tmp").string(), (dir / "car.inf").string()));
  EXPECT_EQ(read(dir / "car.inf"), "new");
  EXPECT_FALSE(fs::exists(dir / "car.inf.tmp"));
}

TEST_F(PlaceNew, ATakenNameIsLeftAsItWas) {
  write(dir / "car.inf.tmp", "new");
  write(dir / "car.inf", "old");
  errno = 0;
  EXPECT_FALSE(placeNew((dir / "car.inf.tmp").string(), (dir / "car.inf").string()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read(dir / "car.inf"), "old");
  EXPECT_EQ(read(dir / "car.inf.tmp"), "new");
}

TEST_F(PlaceNew, ALinkThatLeadsNowhereCountsAsTaken) {
  write(dir / "car.inf.tmp", "new");
  fs::create_symlink(dir / "gone", dir / "car.inf");
  EXPECT_FALSE(placeNew((dir / "car.inf.tmp").string(), (dir / "car.inf").string()));
  EXPECT_TRUE(fs::is_symlink(dir / "car.inf"));
  EXPECT_FALSE(fs::exists(dir / "gone"));
}

}  // namespace
