// The Windows programs started as Explorer starts them, in a console window
// of their own (`wine start /wait`, on an X display): after a message the
// window stays until a key is pressed; after a conversion without one it
// closes by itself. Started from a shell, as every end-to-end test starts
// them, they never wait (those tests would hang). The converter is CONVERTER,
// obj2beetle OBJ2BEETLE.
#include <algorithm>
#include <thread>

#include "tests/converter_fixture.h"

namespace {

class ConsoleWindow : public Converter {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || !underLauncher()) {
      GTEST_SKIP() << "needs the Windows programs under Wine and an X display";
    }
    Converter::SetUp();
    fs::create_directories(ARTEFACT_DIR);
  }

  // Starts the program named by the environment variable `variable` with the
  // file in `dir` as Explorer does for a file dropped on it: a console of its
  // own, and the file's whole path (Wine's drive Z: is the root folder).
  void startInItsOwnWindow(const char* variable, const std::string& file) {
    const char* executable = std::getenv(variable);
    if (executable == nullptr || *executable == '\0') {
      GTEST_SKIP() << variable << " names no Windows program";
    }
    const std::string name = fs::path(executable).filename().string();
    windowName = name.substr(0, name.find('.')) + "\\.exe$";
    std::string path = "Z:" + (dir / file).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    ProcessOptions options;
    options.workDir = dir.string();
    ASSERT_TRUE(program.start(
        {std::getenv("CONVERTER_LAUNCHER"), "start", "/wait", "/unix", executable, path}, options));
  }

  // The console window, whose title is the program's path.
  std::string consoleWindow() {
    for (int tries = 0; tries < 300 && !program.ended(); ++tries) {
      const ProcessResult found = runProcess(
          {"xdotool", "search", "--onlyvisible", "--name", windowName}, dir.string(), {}, 10);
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

  // Waits for the console window, keeps a picture of it once it has stood
  // for three seconds with the program still waiting (what is shown: the
  // window stays), then presses a key there and waits for the program's
  // end: its exit status.
  int closeAfterAMessage() {
    const std::string window = consoleWindow();
    EXPECT_FALSE(window.empty()) << "no console window showed";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    snapshot();
    EXPECT_FALSE(program.ended()) << "the window closed without a key";
    // A key typed before the window takes it may be lost: typed again until
    // the program ends.
    for (int tries = 0; tries < 5 && !window.empty() && !program.ended(); ++tries) {
      runProcess({"xdotool", "windowfocus", "--sync", window, "key", "Return"}, dir.string(), {},
                 20);
      for (int wait = 0; wait < 20 && !program.ended(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    const ProcessResult result = program.wait(30);
    EXPECT_TRUE(result.exited);
    return result.status;
  }

  ChildProcess program;
  std::string windowName;
};

TEST_F(ConsoleWindow, AMessageStaysOnScreenUntilAKeyIsPressed) {
  writeFile(dir / "lonely.inf", encodeHeader(3, 1));  // no companions
  startInItsOwnWindow("CONVERTER", "lonely.inf");
  EXPECT_EQ(closeAfterAMessage(), 0);
}

TEST_F(ConsoleWindow, AConversionWithoutAMessageClosesByItself) {
  writeModel(dir / "cube", encodeModel(makeCube()));
  startInItsOwnWindow("CONVERTER", "cube.inf");
  const ProcessResult result = program.wait(60);
  EXPECT_TRUE(result.exited) << "the program did not end by itself";
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(dir / "cube.obj"), readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"));
}

// An OBJ file dropped on obj2beetle.exe beside the model it came from: the
// new set goes beside both, with the model as the template, and the window
// says so until a key is pressed.
TEST_F(ConsoleWindow, AnObjFileDroppedOnTheWayBackIsWrittenBesideIt) {
  const ModelFileBytes cube = encodeModel(makeCube());
  writeModel(dir / "edited", cube);
  writeFile(dir / "edited.obj", readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"));
  startInItsOwnWindow("OBJ2BEETLE", "edited.obj");
  EXPECT_EQ(closeAfterAMessage(), 0);
  EXPECT_EQ(readFile(dir / "edited-2.inf"), cube.inf);
  EXPECT_TRUE(readFile(dir / "edited-2.ver") == cube.ver);
  EXPECT_TRUE(readFile(dir / "edited-2.nor") == cube.nor);
  EXPECT_TRUE(readFile(dir / "edited-2.tri") == cube.tri);
  EXPECT_EQ(readFile(dir / "edited.inf"), cube.inf);
}

}  // namespace
