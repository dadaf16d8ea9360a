// The program started without an argument, in a real window on an X display
// (Xvfb), driven by xdotool as a user would: zenity for the POSIX program,
// the Windows open-file dialog for the Windows program under Wine. Each test
// keeps a screenshot of the dialog in ARTEFACT_DIR.
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "tests/converter_fixture.h"

namespace {

class Dialog : public Converter {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
      GTEST_SKIP() << "needs an X display";
    }
    Converter::SetUp();
    fs::create_directories(ARTEFACT_DIR);
  }

  bool windows() const { return underLauncher(); }

  // The path as the dialog takes it: Wine's drive Z: is the root folder.
  std::string typed(const fs::path& path) const {
    if (!windows()) {
      return path.string();
    }
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
  }

  void startConverter() {
    ProcessOptions options;
    options.workDir = dir.string();
    options.setEnvironment = {{"GSETTINGS_BACKEND", "memory"}, {"NO_AT_BRIDGE", "1"}};
    std::vector<std::string> command;
    if (windows()) {
      command = {std::getenv("CONVERTER_LAUNCHER"), std::getenv("CONVERTER")};
    } else {
      command = {CONVERTER_PATH};
    }
    ASSERT_TRUE(converter.start(command, options));
  }

  std::string dialogWindow() {
    const ProcessResult found = runProcess(
        {"xdotool", "search", "--onlyvisible", "--name", "^Select a File$"}, dir.string(), {}, 10);
    return found.out.substr(0, found.out.find('\n'));
  }

  // Whether the window shows anything yet: keys sent before then are lost.
  // GTK 4, on a display without a window manager, draws its window only once
  // an event comes (the pointer entering it).
  bool drawn(const std::string& window) {
    const ProcessResult mean = runProcess(
        {"import", "-window", window, "-colorspace", "gray", "-format", "%[fx:mean]", "info:"},
        dir.string(), {}, 20);
    return mean.status == 0 && std::strtod(mean.out.c_str(), nullptr) > 0.05;
  }

  // A digest of what the window shows.
  std::string picture(const std::string& window) {
    return runProcess({"import", "-window", window, "-format", "%#", "info:"}, dir.string(), {}, 20)
        .out;
  }

  // Waits until the window shows the same picture twice running, a tenth of
  // a second apart: until the field has done with what was typed (GTK
  // completes a folder's name as it comes), at most three seconds.
  void waitUntilStill(const std::string& window) {
    std::string last = picture(window);
    for (int tries = 0; tries < 30; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string now = picture(window);
      if (now == last) {
        return;
      }
      last = now;
    }
  }

  // Waits, at most `tenths` tenths of a second, until the dialog is gone.
  bool dialogGone(int tenths) {
    for (int tries = 0; tries < tenths; ++tries) {
      if (dialogWindow().empty()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return dialogWindow().empty();
  }

  // Waits for the dialog to show, and keeps a picture of it.
  std::string waitForDialog() {
    for (int tries = 0; tries < 300 && !converter.ended(); ++tries) {
      const std::string window = dialogWindow();
      if (!window.empty()) {
        xdo({"windowfocus", "--sync", window});
        xdo({"mousemove", "--window", window, "20", "20"});
      }
      if (!window.empty() && drawn(window)) {
        snapshot("");
        return window;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the dialog did not show";
    return {};
  }

  // A picture of the screen, named after the test (and `suffix`).
  void snapshot(const std::string& suffix) {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    runProcess({"import", "-window", "root",
                std::string(ARTEFACT_DIR) + "/" + (windows() ? "windows-" : "posix-") + name +
                    suffix + ".png"},
               dir.string(), {}, 20);
  }

  void xdo(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_EQ(runProcess(command, dir.string(), {}, 20).status, 0);
  }

  // Types the path into the dialog and confirms it. A dialog that refuses
  // the path stays open: what the test then expects says whether it should.
  void choose(const fs::path& path) {
    const std::string window = waitForDialog();
    ASSERT_FALSE(window.empty());
    if (!windows()) {
      xdo({"key", "ctrl+l"});  // zenity's location field
    }
    // xdotool types a letter that the keyboard map lacks by mapping a spare
    // key to it first: such letters need time, or they are lost.
    const std::string text = typed(path);
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    xdo({"type", "--delay", plain ? "20" : "150", text});
    // What the field completed by itself goes again, so that what was typed
    // is chosen: GTK 4 completes a folder's name inline, and the completion
    // stays after the cursor as the keys go on.
    xdo({"key", "shift+End", "Delete"});
    // A key pressed while the field still completes the name is taken by
    // the completion: Return once what was typed stands still, and again
    // while the dialog stays (the completion took the first).
    waitUntilStill(window);
    snapshot("-typed");
    for (int tries = 0; tries < 3 && !dialogWindow().empty(); ++tries) {
      xdo({"key", "Return"});
      if (dialogGone(20)) {
        return;
      }
      waitUntilStill(window);
    }
  }

  void cancel() {
    ASSERT_FALSE(waitForDialog().empty());
    xdo({"key", "Escape"});
  }

  ProcessResult ended() { return finish(converter.wait(60)); }

  ChildProcess converter;
};

TEST_F(Dialog, ChoosingAModelConvertsItAsIfItWereTheArgument) {
  writeModel(dir / "cube", encodeModel(makeCube()));
  startConverter();
  choose(dir / "cube.inf");
  EXPECT_EQ(ended().out, "");
  EXPECT_EQ(readFile(dir / "cube.obj"), readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"));
}

TEST_F(Dialog, EscapeCancelsQuietly) {
  writeModel(dir / "cube", encodeModel(makeCube()));
  startConverter();
  cancel();
  EXPECT_EQ(ended().out, "");
  EXPECT_FALSE(fs::exists(dir / "cube.obj"));
}

TEST_F(Dialog, AFileWithoutExtensionGetsItsOutputBesideIt) {
  const ModelFileBytes cube = encodeModel(makeCube());
  writeModel(dir / "car", cube);
  fs::rename(dir / "car.inf", dir / "car");
  startConverter();
  choose(dir / "car");
  EXPECT_EQ(ended().out, "");
  EXPECT_TRUE(fs::exists(dir / "car.obj"));
  EXPECT_EQ(readFile(dir / "car"), cube.inf);
}

// A model in a folder named in several scripts at once.
TEST_F(Dialog, ChoosingAModelInAFolderNamedInAnyScript) {
  const fs::path folder = dir /
                          "K\xC3\xA4"
                          "fer \xD0\xB6\xD1\x83\xD0\xBA \xE7\x94\xB2\xE8\x99\xAB";
  fs::create_directories(folder);
  writeModel(folder / "\xE8\xBB\x8A", encodeModel(makeCube()));
  startConverter();
  choose(folder / "\xE8\xBB\x8A.inf");
  EXPECT_EQ(ended().out, "");
  EXPECT_TRUE(readFile(folder / "\xE8\xBB\x8A.obj") ==
              readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"))
      << "the OBJ file is not the expected one";
}

// Whether a Windows program is a 32-bit one: the machine field of its PE
// header (at the offset that the DOS header's last field gives) is i386's.
bool isThirtyTwoBit(const fs::path& program) {
  const std::string bytes = readFile(program);
  const auto u32At = [&bytes](std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k) {
      value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    }
    return value;
  };
  if (bytes.size() < 0x40) {
    return false;
  }
  const std::size_t header = u32At(0x3C);
  return header + 6 <= bytes.size() && bytes.compare(header, 4, std::string("PE\0\0", 4)) == 0 &&
         (u32At(header + 4) & 0xFFFF) == 0x014C;
}

// The dialog's buffer holds 260 characters with the final NUL: a path that
// does not fit is never handed to the run, which ends quietly. (Wine's dialog
// does not report the failure as Windows does: it stays open, and the user
// cancels it; with paths much longer still, Wine's own dialog code crashes.)
TEST_F(Dialog, APathLongerThanTheBufferEndsQuietly) {
  if (!windows()) {
    GTEST_SKIP() << "the limit is the Windows dialog's";
  }
  // Wine 10's 32-bit dialog reads through a null pointer inside its own
  // COMDLG32.DLL on such a path (status 5, an access violation), whatever
  // buffer it is given; Wine 8's and the 64-bit one do not.
  const std::string wine =
      runProcess({std::getenv("CONVERTER_LAUNCHER"), "--version"}, dir.string(), {}, 30).out;
  if (wine.rfind("wine-10.", 0) == 0 && isThirtyTwoBit(std::getenv("CONVERTER"))) {
    GTEST_SKIP() << "Wine 10's 32-bit open-file dialog crashes on a typed path longer than its "
                    "buffer (in COMDLG32.DLL, not in the program): "
                 << wine.substr(0, wine.find('\n'));
  }
  const std::string file = "car.inf";
  const std::size_t length = typed(dir / file).size();
  ASSERT_LT(length, 200u);
  const std::string name = std::string(262 - length - 2, 'n');  // two more separators
  const fs::path folder = dir / name.substr(0, name.size() / 2) / name.substr(name.size() / 2);
  fs::create_directories(folder);
  writeModel(folder / "car", encodeModel(makeCube()));
  ASSERT_EQ(typed(folder / file).size(), 262u);
  startConverter();
  choose(folder / file);
  if (!converter.ended() && !dialogWindow().empty()) {
    cancel();
  }
  EXPECT_EQ(ended().out, "");
  EXPECT_FALSE(fs::exists(folder / "car.obj"));
}

}  // namespace
