// The Windows program started as Explorer starts it, in a console window of
// its own (`wine start /wait`, on an X display): after a message the window
// stays until a key is pressed; after a conversion without one it closes by
// itself. Started from a shell, as every end-to-end test starts it, it never
// waits (those tests would hang).
#include <algorithm>
#include <thread>

#include "tests/converter_fixture.h"

namespace {

class ConsoleWindow : public Converter {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !underLauncher()) {
      GTEST_SKIP() << "needs the Windows program under Wine and an X display";
    }
    Converter::SetUp();
    fs::create_directories(ARTEFACT_DIR);
  }

  // Starts the program with the header in `dir` as Explorer does for a file
  // dropped on it: a console of its own, and the file's whole path (Wine's
  // drive Z: is the root folder).
  void startInItsOwnWindow(const std::string& header) {
    std::string path = "Z:" + (dir / header).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    ProcessOptions options;
    options.workDir = dir.string();
    ASSERT_TRUE(program.start({std::getenv("CONVERTER_LAUNCHER"), "start", "/wait", "/unix",
                               std::getenv("CONVERTER"), path},
                              options));
  }

  // The console window, whose title is the program's path.
  std::string consoleWindow() {
    for (int tries = 0; tries < 300 && !program.ended(); ++tries) {
      const ProcessResult found =
          runProcess({"xdotool", "search", "--onlyvisible", "--name", "beetle2obj\\.exe$"},
                     dir.string(), {}, 10);
      if (!found.out.empty()) {
        return found.out.substr(0, found.out.find('\n'));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

  void snapshot() {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    runProcess(
        {"import", "-window", "root", std::string(ARTEFACT_DIR) + "/windows-" + name + ".png"},
        dir.string(), {}, 20);
  }

  ChildProcess program;
};

TEST_F(ConsoleWindow, AMessageStaysOnScreenUntilAKeyIsPressed) {
  writeFile(dir / "lonely.inf", encodeHeader(3, 1));  // no companions
  startInItsOwnWindow("lonely.inf");
  const std::string window = consoleWindow();
  ASSERT_FALSE(window.empty()) << "no console window showed";
  // Seconds later the message is still there, the program waiting.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  snapshot();
  ASSERT_FALSE(program.ended()) << "the window closed without a key";
  // A key typed before the window takes it may be lost: typed again until
  // the program ends.
  for (int tries = 0; tries < 5 && !program.ended(); ++tries) {
    runProcess({"xdotool", "windowfocus", "--sync", window, "key", "Return"}, dir.string(), {}, 20);
    for (int wait = 0; wait < 20 && !program.ended(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const ProcessResult result = program.wait(30);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
}

TEST_F(ConsoleWindow, AConversionWithoutAMessageClosesByItself) {
  writeModel(dir / "cube", encodeModel(makeCube()));
  startInItsOwnWindow("cube.inf");
  const ProcessResult result = program.wait(60);
  EXPECT_TRUE(result.exited) << "the program did not end by itself";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir / "cube.obj"), readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"));
}

}  // namespace
