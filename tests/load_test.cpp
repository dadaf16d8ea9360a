/*
 * Checks how opening a model header fills a Mesh from its companion files, and what is reported
 * when a file is missing, empty, cut short or too long. Every test starts from the same small
 * model encoded into an in-memory file system. Most then alter entries there, call load(), and
 * compare the messages, the companions opened and the mesh's arrays. A companion that cannot be
 * used costs only its own arrays and load() still returns true, while a short header makes it
 * return false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "model/mesh.h"
#include "model/open_model.h"
#include "model/whole_file.h"
#include "tests/test_file_system.h"
#include "tools/model_generator.h"

namespace {

// Two vertices and two triangles whose fields all differ, so a field read
// from the wrong place shows.
GeneratedModel smallModel() {
  GeneratedModel model;
  // Each vertex is a position (3 floats), a texture coordinate (2) and a normal (3). The first
  // normal ends in -0.0f so that a lost sign can be noticed.
  model.vertices = {{1.5f, -2.0f, 3.25f, 0.125f, 0.75f, 0.0f, 1.0f, -0.0f},
                    {-4.0f, 5.5f, -6.0f, 1.0f, 0.5f, 0.6f, -0.8f, 0.0f}};
  // Position indices come first, then attribute indices, then the face value; 0xDEADBEEF would not
  // survive being narrowed to 16 bits.
  model.triangles = {{{0, 1, 1}, {1, 0, 1}, 0xDEADBEEF}, {{1, 1, 0}, {0, 0, 1}, 7}};
  return model;
}

class Load : public testing::Test {
 protected:
  void SetUp() override { put(encodeModel(smallModel())); }

  void put(const ModelFileBytes& model) { putModelFiles(model, "m\\car", files.files); }

  // Opens the model as the run does; `opened` keeps the companions opened.
  bool load() {
    Report report(messages);
    Io io{files, report};
    // Forgets the opens of an earlier call, since some tests load repeatedly.
    files.opened.clear();
    const bool ok = openModel(io, "m\\car.inf", mesh);
    EXPECT_FALSE(files.opened.empty());
    // EXPECT does not stop the function, so this guard keeps front() off an empty list. The header
    // must be the first file opened; removing it leaves just the companions for tests to compare.
    if (!files.opened.empty()) {
      EXPECT_EQ(files.opened.front(), "m\\car.inf");
      files.opened.erase(files.opened.begin());
    }
    EXPECT_EQ(files.openNow, 0) << "a file was left open";
    return ok;
  }

  // A failed ASSERT here returns from this helper only; the calling test carries on.
  void expectVertexFileLoaded() {
    ASSERT_NE(mesh.positions, nullptr);
    ASSERT_NE(mesh.texCoords, nullptr);
    const float positions[] = {1.5f, -2.0f, 3.25f, -4.0f, 5.5f, -6.0f};
    const float texCoords[] = {0.125f, 0.75f, 1.0f, 0.5f};
    EXPECT_EQ(std::vector<float>(mesh.positions.get(), mesh.positions.get() + 6),
              std::vector<float>(std::begin(positions), std::end(positions)));
    EXPECT_EQ(std::vector<float>(mesh.texCoords.get(), mesh.texCoords.get() + 4),
              std::vector<float>(std::begin(texCoords), std::end(texCoords)));
  }

  void expectNormalFileLoaded() {
    ASSERT_NE(mesh.normals, nullptr);
    const float normals[] = {0.0f, 1.0f, -0.0f, 0.6f, -0.8f, 0.0f};
    EXPECT_EQ(std::vector<float>(mesh.normals.get(), mesh.normals.get() + 6),
              std::vector<float>(std::begin(normals), std::end(normals)));
    // The comparison above treats -0.0f and 0.0f as equal, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(mesh.normals[2]));
  }

  void expectTriangleFileLoaded() {
    ASSERT_NE(mesh.positionIndices, nullptr);
    ASSERT_NE(mesh.attributeIndices, nullptr);
    ASSERT_NE(mesh.faceValues, nullptr);
    using V16 = std::vector<std::uint16_t>;
    EXPECT_EQ(V16(mesh.positionIndices.get(), mesh.positionIndices.get() + 6),
              (V16{0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(V16(mesh.attributeIndices.get(), mesh.attributeIndices.get() + 6),
              (V16{1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(mesh.faceValues[0], 0xDEADBEEFu);
    EXPECT_EQ(mesh.faceValues[1], 7u);
  }

  TestFileSystem files;
  std::ostringstream messages;
  // load() passes this same object each time; a test that checks for absent arrays after several
  // loads must assign a new Mesh first.
  Mesh mesh;
};

using Paths = std::vector<std::string>;

TEST_F(Load, ReadsTheCompanionsInOrderIntoEveryArray) {
  ASSERT_TRUE(load());
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(files.opened, (Paths{"m\\car.ver", "m\\car.nor", "m\\car.tri"}));
  EXPECT_EQ(mesh.vertexCount, 2u);
  EXPECT_EQ(mesh.faceCount, 2u);
  expectVertexFileLoaded();
  expectNormalFileLoaded();
  expectTriangleFileLoaded();
}

TEST_F(Load, TriangleRecordFieldsInFileOrder) {
  // Little-endian 16-bit fields alternate position and attribute index: 1, 3, 5 are positions and
  // 2, 4, 6 attributes. The 32-bit value 7 follows at offset 12.
  const unsigned char record[] = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,
                                  0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x00, 0x00};
  files.files["m\\car.inf"] = encodeHeader(0, 1);
  files.files["m\\car.tri"] = std::string(std::begin(record), std::end(record));
  ASSERT_TRUE(load());
  EXPECT_EQ(mesh.positionIndices[0], 1);
  EXPECT_EQ(mesh.positionIndices[1], 3);
  EXPECT_EQ(mesh.positionIndices[2], 5);
  EXPECT_EQ(mesh.attributeIndices[0], 2);
  EXPECT_EQ(mesh.attributeIndices[1], 4);
  EXPECT_EQ(mesh.attributeIndices[2], 6);
  EXPECT_EQ(mesh.faceValues[0], 7u);
}

TEST_F(Load, BothCountsZeroOpensNothing) {
  files.files["m\\car.inf"] = encodeHeader(0, 0);
  ASSERT_TRUE(load());
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(files.opened, Paths{});
  EXPECT_EQ(mesh.positions, nullptr);
  EXPECT_EQ(mesh.normals, nullptr);
  EXPECT_EQ(mesh.positionIndices, nullptr);
}

TEST_F(Load, NoVerticesOpensOnlyTheTriangleFile) {
  // The vertex and normal files are still present, so it is the zero count that keeps them
  // unopened.
  files.files["m\\car.inf"] = encodeHeader(0, 2);
  ASSERT_TRUE(load());
  EXPECT_EQ(files.opened, Paths{"m\\car.tri"});
  EXPECT_EQ(mesh.positions, nullptr);
  expectTriangleFileLoaded();
}

TEST_F(Load, MissingNormalFile) {
  files.files.erase("m\\car.nor");
  ASSERT_TRUE(load());
  EXPECT_EQ(messages.str(), "Failed to Open File\n");
  expectVertexFileLoaded();
  EXPECT_EQ(mesh.normals, nullptr);
  expectTriangleFileLoaded();
  // The count comes from the header and stays, even with the normals absent.
  EXPECT_EQ(mesh.vertexCount, 2u);
}

TEST_F(Load, EmptyVertexFile) {
  files.files["m\\car.ver"] = "";
  ASSERT_TRUE(load());
  // An empty file has a message different from that of a short one, which is why the truncation
  // test below starts at length 1.
  EXPECT_EQ(messages.str(), "Failed to read file. File is Empty?\n");
  EXPECT_EQ(mesh.positions, nullptr);
  EXPECT_EQ(mesh.texCoords, nullptr);
  expectNormalFileLoaded();
  expectTriangleFileLoaded();
}

TEST_F(Load, BytesAfterTheRecordsAreIgnored) {
  files.files["m\\car.inf"] += std::string("\xFF\xFF\xFF\xFF", 4);
  files.files["m\\car.ver"] += std::string("\x01\x02\x03\x04", 4);
  files.files["m\\car.nor"] += "x";
  // One byte less than another 16-byte triangle record.
  files.files["m\\car.tri"] += std::string(15, '\x7F');
  ASSERT_TRUE(load());
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(mesh.vertexCount, 2u);
  EXPECT_EQ(mesh.faceCount, 2u);
  expectVertexFileLoaded();
  expectNormalFileLoaded();
  expectTriangleFileLoaded();
}

TEST_F(Load, HeaderShorterThanEightBytesStopsTheRun) {
  for (std::size_t length = 1; length < 8; ++length) {
    SCOPED_TRACE(length);
    files.files["m\\car.inf"] = encodeHeader(2, 2).substr(0, length);
    messages.str("");
    EXPECT_FALSE(load());
    EXPECT_EQ(messages.str(), "Header file is shorter than 8 bytes\n");
    EXPECT_EQ(files.opened, Paths{});
  }
}

// Every length of a companion file short of its records leaves that file's
// arrays absent, says so once, and the other files still load.
TEST_F(Load, EveryTruncationOfEachCompanionIsTreatedAsUnread) {
  const ModelFileBytes whole = encodeModel(smallModel());
  const struct {
    const char* path;
    const std::string* bytes;
  } companions[] = {
      {"m\\car.ver", &whole.ver}, {"m\\car.nor", &whole.nor}, {"m\\car.tri", &whole.tri}};
  for (const auto& companion : companions) {
    for (std::size_t length = 1; length < companion.bytes->size(); ++length) {
      SCOPED_TRACE(std::string(companion.path) + " cut to " + std::to_string(length));
      // Restores the companion cut in the previous pass, so exactly one file is short.
      put(whole);
      files.files[companion.path] = companion.bytes->substr(0, length);
      // Arrays left from the previous pass would otherwise hide a failure to load, or look like a
      // wrong success.
      mesh = Mesh();
      messages.str("");
      ASSERT_TRUE(load());
      EXPECT_EQ(messages.str(), "File is shorter than its records\n");
      EXPECT_EQ(mesh.vertexCount, 2u);
      EXPECT_EQ(mesh.faceCount, 2u);
      // Compares addresses, not contents, to tell which companion was cut; neither of the two
      // means the triangle file.
      const bool ver = companion.bytes == &whole.ver;
      const bool nor = companion.bytes == &whole.nor;
      EXPECT_EQ(mesh.positions == nullptr, ver);
      EXPECT_EQ(mesh.texCoords == nullptr, ver);
      EXPECT_EQ(mesh.normals == nullptr, nor);
      EXPECT_EQ(mesh.positionIndices == nullptr, !ver && !nor);
      EXPECT_EQ(mesh.attributeIndices == nullptr, !ver && !nor);
      EXPECT_EQ(mesh.faceValues == nullptr, !ver && !nor);
    }
  }
}

// Counts far beyond what the files hold are refused before anything the
// size of the count is allocated.
TEST_F(Load, HugeCountsWithSmallFiles) {
  // The vertex records alone would need 4294967295 * 20 = 85899345900 bytes, against the 40 in the
  // file.
  files.files["m\\car.inf"] = encodeHeader(0xFFFFFFFF, 0xFFFFFFFF);
  ASSERT_TRUE(load());
  EXPECT_EQ(messages.str(),
            "File is shorter than its records\n"
            "File is shorter than its records\n"
            "File is shorter than its records\n");
  // The huge counts remain in the mesh, so a count above zero does not mean its arrays exist.
  EXPECT_EQ(mesh.vertexCount, 0xFFFFFFFFu);
  EXPECT_EQ(mesh.faceCount, 0xFFFFFFFFu);
  EXPECT_EQ(mesh.positions, nullptr);
  EXPECT_EQ(mesh.normals, nullptr);
  EXPECT_EQ(mesh.positionIndices, nullptr);
}

}  // namespace
