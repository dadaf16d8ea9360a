/*
 * Writes meshes through Mesh::writeObj into a TestFileSystem and compares the stored text byte for
 * byte, together with the messages, the number of write calls and the files left open or pending.
 * The WriteObj fixture owns the file system and the message stream, and its write() runs one
 * conversion and returns the text. WriteFailures adds a table row to that fixture: the row first
 * sets up a fault, then the test writes both over an old file and to a free name.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <sstream>

#include "model/mesh.h"
#include "tests/test_file_system.h"

namespace {

const char kBanner[] =
    "Beetle Crazy Cup/Beetle Buggin'/Kafer\r\n"
    "https://forum.example.org/viewtopic.php?p=4096#p4096\r\n";

// Builds the owned arrays a Mesh holds. The length is not stored with the result, so vertexCount
// and faceCount must be set to match the values passed.
template <typename T>
std::unique_ptr<T[]> array(std::initializer_list<T> values) {
  std::unique_ptr<T[]> result(new T[values.size()]);
  std::copy(values.begin(), values.end(), result.get());
  return result;
}

// Two vertices and two triangles; the attribute index differs from the
// position index in every corner.
Mesh smallMesh() {
  Mesh mesh;
  mesh.vertexCount = 2;
  mesh.faceCount = 2;
  mesh.positions = array<float>({1.5f, -2.0f, 3.25f, -4.0f, 5.5f, -6.0f});
  mesh.texCoords = array<float>({0.125f, 0.75f, 1.0f, 0.5f});
  // The negative zero is there on purpose: its sign has to appear in the text as -0.000000.
  mesh.normals = array<float>({0.0f, 1.0f, -0.0f, 0.6f, -0.8f, 0.0f});
  mesh.positionIndices = array<std::uint16_t>({0, 1, 1, 1, 1, 0});
  mesh.attributeIndices = array<std::uint16_t>({1, 0, 1, 0, 0, 1});
  // These values appear nowhere in the expected text.
  mesh.faceValues = array<std::uint32_t>({9, 9});
  return mesh;
}

// Corners are written in the order 0, 2, 1 with 1 added to each index. The first triangle has
// positions 0, 1, 1 and attributes 1, 0, 1, hence 1/2/2, then 2/2/2 from its third corner and
// 2/1/1 from its second. The attribute index serves both texture and normal.
const std::string kSmallMeshText = std::string(kBanner) +
                                   "\r\n"
                                   "# Num Vertices 2\r\n"
                                   "v 1.500000 -2.000000 3.250000\r\n"
                                   "v -4.000000 5.500000 -6.000000\r\n"
                                   "\r\n"
                                   "# Num Texture Vertices 2\r\n"
                                   "vt 0.125000 0.750000\r\n"
                                   "vt 1.000000 0.500000\r\n"
                                   "\r\n"
                                   "# Num Normals 2\r\n"
                                   "vn 0.000000 1.000000 -0.000000\r\n"
                                   "vn 0.600000 -0.800000 0.000000\r\n"
                                   "\r\n"
                                   "# Num Faces 2\r\n"
                                   "f 1/2/2 2/2/2 2/1/1\r\n"
                                   "f 2/1/1 1/2/2 2/1/1\r\n";

class WriteObj : public testing::Test {
 protected:
  std::string write(const Mesh& mesh) {
    Report report(messages);
    Io io{files, report};
    mesh.writeObj(io, "m\\car.obj");
    EXPECT_EQ(files.openNow, 0) << "the output was left open";
    // Indexing the map creates an empty entry if nothing was written, so a missing file shows up
    // as an empty text.
    return files.files["m\\car.obj"];
  }

  TestFileSystem files;
  std::ostringstream messages;
};

// Two banner lines plus four sections of a blank line and a count line make the ten.
TEST_F(WriteObj, EmptyModelIsTenLines) {
  EXPECT_EQ(write(Mesh()), std::string(kBanner) +
                               "\r\n# Num Vertices 0\r\n"
                               "\r\n# Num Texture Vertices 0\r\n"
                               "\r\n# Num Normals 0\r\n"
                               "\r\n# Num Faces 0\r\n");
  EXPECT_EQ(messages.str(), "");
}

TEST_F(WriteObj, WholeTextAndOneWritePerLine) {
  EXPECT_EQ(write(smallMesh()), kSmallMeshText);
  EXPECT_EQ(messages.str(), "");
  // Eighteen lines: 2 of banner, 8 of blank and count lines, and 2 each of v, vt, vn and f.
  EXPECT_EQ(files.writeCalls, 18);
}

TEST_F(WriteObj, CornersGoInTheOrderZeroTwoOne) {
  Mesh mesh;
  mesh.faceCount = 2;
  // 65535 is the largest 16-bit index and must come out as 65536, so the 1 has to be added in a
  // wider type. vertexCount stays 0, which shows that indices are written without regard to it.
  mesh.positionIndices = array<std::uint16_t>({0, 1, 2, 65535, 65534, 7});
  mesh.attributeIndices = array<std::uint16_t>({7, 8, 9, 65535, 0, 1});
  EXPECT_EQ(write(mesh), std::string(kBanner) +
                             "\r\n# Num Vertices 0\r\n"
                             "\r\n# Num Texture Vertices 0\r\n"
                             "\r\n# Num Normals 0\r\n"
                             "\r\n# Num Faces 2\r\n"
                             "f 1/8/8 3/10/10 2/9/9\r\n"
                             "f 65536/65536/65536 8/2/2 65535/1/1\r\n");
}

// The counts come from vertexCount and faceCount, not from the arrays, so each heading still says
// 2 while only the normals, left in place, have lines.
TEST_F(WriteObj, AbsentArraysKeepTheirCommentLineWithTheCount) {
  Mesh mesh = smallMesh();
  mesh.positions.reset();
  mesh.texCoords.reset();
  mesh.positionIndices.reset();
  mesh.attributeIndices.reset();
  mesh.faceValues.reset();
  EXPECT_EQ(write(mesh), std::string(kBanner) +
                             "\r\n# Num Vertices 2\r\n"
                             "\r\n# Num Texture Vertices 2\r\n"
                             "\r\n# Num Normals 2\r\n"
                             "vn 0.000000 1.000000 -0.000000\r\n"
                             "vn 0.600000 -0.800000 0.000000\r\n"
                             "\r\n# Num Faces 2\r\n");
}

TEST_F(WriteObj, ReplacesAnExistingFile) {
  // Longer than the new text, so any remains of the old content would show up in the comparison.
  files.files["m\\car.obj"] = std::string(5000, 'x');
  EXPECT_EQ(write(smallMesh()), kSmallMeshText);
  EXPECT_EQ(files.pendingNow, 0);
}

// Each way a write can fail: the message, what was tried, and the old file
// standing as it was (a failed run loses no file the user had).
struct WriteFailure {
  const char* name;
  // Sets the fault on the fixture's file system before anything is written.
  std::function<void(TestFileSystem&)> arrange;
  const char* message;
  int writeCalls;
};

void PrintTo(const WriteFailure& c, std::ostream* os) {
  *os << c.name;
}

class WriteFailures : public WriteObj, public testing::WithParamInterface<WriteFailure> {};

// For the limit of 100, the first three lines take 39 + 54 + 2 = 95 bytes and the fourth, of 18,
// passes it: hence 4 calls. The later faults come after all 18 lines are written.
const WriteFailure kWriteFailures[] = {
    {"CannotCreate", [](TestFileSystem& f) { f.unwritable.insert("m\\car.obj"); },
     "Unable to open file", 0},
    // Nothing is tried after the first failed line.
    {"WriteFailsHalfWay", [](TestFileSystem& f) { f.writeLimit = 100; }, "Failed to write file\n",
     4},
    {"CloseFails", [](TestFileSystem& f) { f.closeAfterWritingFails = true; },
     "Failed to write file\n", 18},
    {"PuttingInPlaceFails", [](TestFileSystem& f) { f.commitFails = true; },
     "Failed to write file\n", 18},
};

TEST_P(WriteFailures, SayItOnceAndLeaveTheOldFile) {
  const WriteFailure& c = GetParam();
  // Called once for both rounds, so the loop resets only the files, the call count and the
  // messages and leaves the fault set.
  c.arrange(files);
  for (const bool existed : {true, false}) {
    SCOPED_TRACE(existed ? "over an existing file" : "no file before");
    files.files.clear();
    if (existed) {
      files.files["m\\car.obj"] = "the user's own edits\r\n";
    }
    files.writeCalls = 0;
    // Without this the second round would see the first round's message as well and seem to report
    // twice.
    messages.str("");
    Report report(messages);
    Io io{files, report};
    smallMesh().writeObj(io, "m\\car.obj");
    EXPECT_EQ(messages.str(), c.message);
    EXPECT_EQ(files.writeCalls, c.writeCalls);
    EXPECT_EQ(files.openNow, 0);
    EXPECT_EQ(files.pendingNow, 0) << "the written file was not dropped";
    if (existed) {
      EXPECT_EQ(files.files["m\\car.obj"], "the user's own edits\r\n");
    } else {
      // Uses count() because operator[] would itself create the entry being looked for.
      EXPECT_EQ(files.files.count("m\\car.obj"), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WriteFailures, testing::ValuesIn(kWriteFailures),
                         [](const testing::TestParamInfo<WriteFailure>& info) {
                           return std::string(info.param.name);
                         });

// A locale with a decimal comma and digit grouping changes nothing.
TEST_F(WriteObj, LocaleDoesNotChangeTheText) {
  std::locale german;
  try {
    // The constructor throws when the system lacks the locale; the test is then skipped, not
    // failed.
    german = std::locale("de_DE.UTF-8");
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  }
  const std::locale before = std::locale::global(german);
  // Sets the C library's locale too, so both C++ streams and printf-style formatting would show a
  // decimal comma if the writer relied on them.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string text = write(smallMesh());
  // Both locales are put back before the comparison, so later tests in this process do not inherit
  // the German one.
  std::locale::global(before);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, kSmallMeshText);
}

}  // namespace
