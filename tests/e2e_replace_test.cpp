// An existing output file is replaced only by a complete one: whatever stops
// a run half-way (a full disk, a kill), the old file stays byte for byte.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "tests/converter_fixture.h"

namespace {

const char kOldBytes[] = "v 1 2 3\r\n# the user's own edits\r\n";

// The temporary files below `dir`: what a run writes before it replaces.
std::vector<std::string> temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      names.push_back(name);
    }
  }
  return names;
}

class Replacing : public Converter {
 protected:
  // A model whose OBJ file takes many writes (about 700 KB), with an old
  // car.obj beside it.
  void SetUp() override {
    Converter::SetUp();
    writeModel(dir / "car", encodeModel(makeTorus(64, 64)));
    writeFile(dir / "car.obj", kOldBytes);
  }

  // What the converter writes for the model, made in a folder of its own.
  std::string expectedObj() {
    const fs::path reference = dir / "reference";
    fs::create_directory(reference);
    writeModel(reference / "car", encodeModel(makeTorus(64, 64)));
    EXPECT_EQ(runNative({"car.inf"}, reference).out, "");
    const std::string bytes = readFile(reference / "car.obj");
    fs::remove_all(reference);
    return bytes;
  }

  static void skipUnderLauncher(const char* why) {
    if (underLauncher()) {
      GTEST_SKIP() << why;
    }
  }
};

TEST_F(Replacing, ACompleteRunReplacesTheFile) {
  EXPECT_EQ(run({"car.inf"}).out, "");
  EXPECT_EQ(readFile(dir / "car.obj"), expectedObj());
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// A full disk, as a file size limit: with SIGXFSZ ignored the write fails
// (EFBIG) and the run says so and cleans up.
TEST_F(Replacing, FullDiskKeepsTheOldFile) {
  ProcessLimits limits;
  limits.fileSize = 64 * 1024;
  limits.ignoreFileSizeSignal = true;
  const ProcessResult result = run({"car.inf"}, dir, limits);
  EXPECT_EQ(result.out, "Failed to write file\n");
  EXPECT_EQ(readFile(dir / "car.obj"), kOldBytes);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// With SIGXFSZ's default action the run is killed in the middle of a write:
// the old file stays (a temporary file may be left behind).
TEST_F(Replacing, RunKilledByTheFileSizeLimitKeepsTheOldFile) {
  if (underLauncher()) {
    GTEST_SKIP() << "Wine may take SIGXFSZ itself and end the program in order";
  }
  ProcessLimits limits;
  limits.fileSize = 64 * 1024;
  const ProcessResult result = runProcess(command({"car.inf"}), dir.string(), limits);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.signal, SIGXFSZ);
  EXPECT_EQ(readFile(dir / "car.obj"), kOldBytes);
  for (const std::string& name : temporaries(dir)) {
    EXPECT_EQ(name.rfind("car.obj.", 0), 0u) << name;
  }
}

// Killed half-way through a large model.
TEST_F(Replacing, RunKilledHalfWayKeepsTheOldFile) {
  writeModel(dir / "car", encodeModel(makeTorus(256, 256)));  // about 13 MB of text
  ChildProcess child;
  ProcessOptions options;
  options.workDir = dir.string();
  ASSERT_TRUE(child.start(command({"car.inf"}), options));
  // Waits until the run has written a good part of its file.
  bool halfWay = false;
  for (int wait = 0; wait < 30000 && !halfWay && !child.ended(); ++wait) {
    for (const std::string& name : temporaries(dir)) {
      std::error_code error;
      halfWay = halfWay || fs::file_size(dir / name, error) > 1000000;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(halfWay) << "the run ended before it was half-way";
  child.signal(SIGKILL);
  EXPECT_EQ(child.wait().signal, SIGKILL);
  EXPECT_EQ(readFile(dir / "car.obj"), kOldBytes);
}

// Eight runs at once: the last one to finish stands, complete; none trips
// over another's temporary file, and none is left.
TEST_F(Replacing, EightRunsAtOnceLeaveOneCompleteFile) {
  std::vector<std::unique_ptr<ChildProcess>> children;
  ProcessOptions options;
  options.workDir = dir.string();
  for (int k = 0; k < 8; ++k) {
    children.push_back(std::make_unique<ChildProcess>());
    ASSERT_TRUE(children.back()->start(command({"car.inf"}), options));
  }
  for (auto& child : children) {
    const ProcessResult result = finish(child->wait(120));
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(readFile(dir / "car.obj"), expectedObj());
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// A link is not written through: it stays, the file it leads to keeps its
// bytes, and the run says why.
TEST_F(Replacing, ALinkIsNotWrittenThrough) {
  if (underLauncher()) {
    GTEST_SKIP() << "under Wine a Unix link looks like the file it leads to";
  }
  fs::create_directory(dir / "kept");
  writeFile(dir / "kept" / "target.obj", kOldBytes);
  fs::remove(dir / "car.obj");
  fs::create_symlink("kept/target.obj", dir / "car.obj");
  EXPECT_EQ(run({"car.inf"}).out, "car.obj is a link: remove it or write elsewhere\n");
  EXPECT_TRUE(fs::is_symlink(dir / "car.obj"));
  EXPECT_EQ(fs::read_symlink(dir / "car.obj"), "kept/target.obj");
  EXPECT_EQ(readFile(dir / "kept" / "target.obj"), kOldBytes);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// A replaced file keeps its permission bits; a new one gets 0666 less the
// umask.
TEST_F(Replacing, PermissionBits) {
  if (underLauncher()) {
    GTEST_SKIP() << "Windows has no permission bits";
  }
  ASSERT_EQ(::chmod((dir / "car.obj").c_str(), 0604), 0);
  EXPECT_EQ(run({"car.inf"}).out, "");
  struct stat info;
  ASSERT_EQ(::stat((dir / "car.obj").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);

  fs::remove(dir / "car.obj");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(run({"car.inf"}).out, "");
  ASSERT_EQ(::stat((dir / "car.obj").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

// A FIFO with a reader is written in place and stays a FIFO: nothing is
// ever renamed over something that is not a regular file.
TEST_F(Replacing, FifoWithAReaderIsWrittenInPlace) {
  if (underLauncher()) {
    GTEST_SKIP() << "a FIFO is not a Windows file";
  }
  writeModel(dir / "car", encodeModel(makeCube()));
  fs::remove(dir / "car.obj");
  ASSERT_EQ(::mkfifo((dir / "car.obj").c_str(), 0644), 0);
  const int reader = ::open((dir / "car.obj").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(run({"car.inf"}).out, "");
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(reader);
  EXPECT_EQ(text, readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"));
  EXPECT_EQ(fs::status(dir / "car.obj").type(), fs::file_type::fifo);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

}  // namespace
