/*
 * Runs the whole conversion against an in-memory file system and checks what it leaves behind:
 * messages, paths opened and created, and the output's text. The fixture puts a cube's files at
 * C:\m\car; a test may remove, replace or block some of them before it calls run(). Messages, path
 * lists and chooser calls add up over the runs of one test, so expectations after several runs
 * cover them together. Failures show in the messages, not in the status: the failing cases here
 * still expect 0.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/test_file_system.h"
#include "tools/model_generator.h"

namespace {

class Run : public testing::Test {
 protected:
  void SetUp() override {
    const ModelFileBytes cube = encodeModel(makeCube());
    putModelFiles(cube, "C:\\m\\car", files.files);
  }

  int run(std::vector<const char*> args) {
    // Fills argv[0], so a test lists just the user's arguments and run({}) means none were given.
    args.insert(args.begin(), "beetle2obj.exe");
    Report report(messages);
    Io io{files, report};
    const ChooseFile choose = [this](const std::vector<FilterPair>& filter, WindowHandle owner,
                                     std::uint32_t flags) {
      ++chooserCalls;
      chosenFilter = filter;
      chosenOwner = owner;
      chosenFlags = flags;
      return chosen;
    };
    const int status = runConversion(static_cast<int>(args.size()), args.data(), io, choose);
    // Checked after every run, the failing ones too, so an error path that keeps a file open fails
    // its test.
    EXPECT_EQ(files.openNow, 0) << "a file was left open";
    return status;
  }

  TestFileSystem files;
  std::ostringstream messages;
  std::string chosen;
  int chooserCalls = 0;
  std::vector<FilterPair> chosenFilter;
  // Starts as an address that is not null, so that finding null later proves the chooser was
  // handed it.
  WindowHandle chosenOwner = &chooserCalls;
  std::uint32_t chosenFlags = 0;
};

using Paths = std::vector<std::string>;

TEST_F(Run, ConvertsTheFirstArgumentAndIgnoresTheRest) {
  EXPECT_EQ(run({"C:\\m\\car.inf", "C:\\other.inf"}), 0);
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(chooserCalls, 0);
  EXPECT_EQ(files.opened,
            (Paths{"C:\\m\\car.inf", "C:\\m\\car.ver", "C:\\m\\car.nor", "C:\\m\\car.tri"}));
  EXPECT_EQ(files.created, Paths{"C:\\m\\car.obj"});
  EXPECT_NE(files.files["C:\\m\\car.obj"].find("# Num Faces 12\r\n"), std::string::npos);
}

TEST_F(Run, WithoutAnArgumentAsksTheChooser) {
  chosen = "C:\\m\\car.inf";
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(chooserCalls, 1);
  ASSERT_EQ(chosenFilter.size(), 2u);
  EXPECT_EQ(chosenFilter[0].description, "INF Files (*.inf)");
  EXPECT_EQ(chosenFilter[0].pattern, "*.inf");
  EXPECT_EQ(chosenFilter[1].description, "All Files (*.*)");
  EXPECT_EQ(chosenFilter[1].pattern, "*.*");
  EXPECT_EQ(chosenOwner, nullptr);
  EXPECT_EQ(chosenFlags, 0x81004u);
  EXPECT_EQ(files.created, Paths{"C:\\m\\car.obj"});
}

TEST(DialogFilterText, EachStringNulEndedAndOneMoreNul) {
  const std::string text =
      dialogFilterText({{"INF Files (*.inf)", "*.inf"}, {"All Files (*.*)", "*.*"}});
  // The length is given because a plain literal would end at its first NUL: 18 + 6 + 16 + 4 bytes
  // for the four strings with their NULs, and 1 for the last, make 45.
  EXPECT_EQ(text, std::string("INF Files (*.inf)\0*.inf\0All Files (*.*)\0*.*\0\0", 45));
}

TEST_F(Run, EmptyPathEndsQuietly) {
  EXPECT_EQ(run({}), 0);  // the chooser was cancelled
  EXPECT_EQ(run({""}), 0);
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(files.opened, Paths{});
  EXPECT_EQ(files.created, Paths{});
}

TEST_F(Run, UnreadableHeaderEndsWithoutOutput) {
  files.files["C:\\m\\empty.inf"] = "";
  EXPECT_EQ(run({"C:\\m\\missing.inf"}), 0);
  EXPECT_EQ(run({"C:\\m\\empty.inf"}), 0);
  files.files["C:\\m\\short.inf"] = "1234567";
  EXPECT_EQ(run({"C:\\m\\short.inf"}), 0);
  EXPECT_EQ(messages.str(),
            "Failed to Open File\n"
            "Failed to read file. File is Empty?\n"
            "Header file is shorter than 8 bytes\n");
  EXPECT_EQ(files.opened, (Paths{"C:\\m\\missing.inf", "C:\\m\\empty.inf", "C:\\m\\short.inf"}));
  EXPECT_EQ(files.created, Paths{});
}

TEST_F(Run, MissingCompanionsStillGiveAnOutput) {
  files.files.erase("C:\\m\\car.ver");
  files.files.erase("C:\\m\\car.nor");
  files.files.erase("C:\\m\\car.tri");
  EXPECT_EQ(run({"C:\\m\\car.inf"}), 0);
  EXPECT_EQ(messages.str(), "Failed to Open File\nFailed to Open File\nFailed to Open File\n");
  // With the companions gone, the counts can come from the header alone, and no data lines follow
  // them.
  EXPECT_EQ(files.files["C:\\m\\car.obj"],
            "Beetle Crazy Cup/Beetle Buggin'/Kafer\r\n"
            "https://forum.example.org/viewtopic.php?p=4096#p4096\r\n"
            "\r\n# Num Vertices 24\r\n"
            "\r\n# Num Texture Vertices 24\r\n"
            "\r\n# Num Normals 24\r\n"
            "\r\n# Num Faces 12\r\n");
}

TEST_F(Run, OutputThatIsTheHeaderIsRefused) {
  const std::string header = files.files["C:\\m\\car.inf"];
  // The output takes the header's name with .obj as its extension, so a header already called
  // car.obj names itself. Its companions are sought beside it, not under C:\m, hence three
  // failures to open before the refusal.
  files.files["car.obj"] = header;
  files.files.erase("C:\\m\\car.inf");
  EXPECT_EQ(run({"car.obj"}), 0);
  EXPECT_EQ(messages.str(),
            "Failed to Open File\nFailed to Open File\nFailed to Open File\n"
            "The output file would replace the header file\n");
  // A path is recorded even when its creation fails, so an empty list shows that none was
  // attempted.
  EXPECT_EQ(files.created, Paths{});
  EXPECT_EQ(files.files["car.obj"], header);
}

// An output that is a link is not written through, wherever it leads; the
// message names it, escaped.
TEST_F(Run, OutputThatIsALinkIsRefused) {
  files.links.insert("C:\\m\\car.obj");
  EXPECT_EQ(run({"C:\\m\\car.inf"}), 0);
  EXPECT_EQ(messages.str(), "C:\\m\\car.obj is a link: remove it or write elsewhere\n");
  EXPECT_EQ(files.created, Paths{});
}

TEST_F(Run, UnwritableOutputSaysSoAndEnds) {
  files.unwritable.insert("C:\\m\\car.obj");
  EXPECT_EQ(run({"C:\\m\\car.inf"}), 0);
  EXPECT_EQ(messages.str(), "Unable to open file");
}

}  // namespace
