// The Windows program under Wine: its own wildcard expansion, and output
// bytes identical to the native build's. These run only with a launcher.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "tests/converter_fixture.h"

namespace {

class WindowsProgram : public Converter {
 protected:
  void SetUp() override {
    if (!underLauncher()) {
      GTEST_SKIP() << "needs the Windows program and its launcher";
    }
    Converter::SetUp();
  }

  // Runs the program from a batch file through the Windows command
  // interpreter, which hands the argument over with its quotes.
  ProcessResult runFromBatch(const std::string& arguments) {
    std::string exe = std::string("Z:") + std::getenv("CONVERTER");
    std::replace(exe.begin(), exe.end(), '/', '\\');
    writeFile(dir / "run.bat", "@\"" + exe + "\" " + arguments + "\r\n");
    return finish(
        runProcess({std::getenv("CONVERTER_LAUNCHER"), "cmd", "/c", "run.bat"}, dir.string()));
  }
};

TEST_F(WindowsProgram, PatternConvertsTheFirstMatchWithoutRegardToCase) {
  writeModel(dir / "b", encodeModel(makeCube()));
  writeModel(dir / "A", encodeModel(makeCube()));
  EXPECT_EQ(run({"*.INF"}).out, "");
  EXPECT_TRUE(fs::exists(dir / "A.obj"));
  EXPECT_FALSE(fs::exists(dir / "b.obj"));
}

TEST_F(WindowsProgram, PatternKeepsItsFolder) {
  fs::create_directory(dir / "m");
  writeModel(dir / "m" / "car", encodeModel(makeCube()));
  EXPECT_EQ(run({"m\\c?r.inf"}).out, "");
  EXPECT_TRUE(fs::exists(dir / "m" / "car.obj"));
}

TEST_F(WindowsProgram, PatternWithoutAMatchIsTakenAsAPath) {
  writeModel(dir / "car", encodeModel(makeCube()));
  EXPECT_EQ(run({"*.none"}).out, "Failed to Open File\n");
  EXPECT_FALSE(fs::exists(dir / "car.obj"));
}

TEST_F(WindowsProgram, DotFilesNeedAPatternWithADot) {
  writeModel(dir / ".hidden", encodeModel(makeCube()));
  EXPECT_EQ(run({"*.inf"}).out, "Failed to Open File\n");
  EXPECT_FALSE(fs::exists(dir / ".hidden.obj"));
  EXPECT_EQ(run({".*.inf"}).out, "");
  EXPECT_TRUE(fs::exists(dir / ".hidden.obj"));
}

TEST_F(WindowsProgram, QuotedPatternIsNotExpanded) {
  writeModel(dir / "A", encodeModel(makeCube()));
  EXPECT_EQ(runFromBatch("\"*.INF\"").out, "Failed to Open File\n");
  EXPECT_FALSE(fs::exists(dir / "A.obj"));
  // The same line without quotes does expand: the batch file is no obstacle.
  EXPECT_EQ(runFromBatch("*.INF").out, "");
  EXPECT_TRUE(fs::exists(dir / "A.obj"));
}

// A folder and a model named in several scripts at once, as modders name
// theirs: the program's manifest makes its ANSI code page UTF-8, so the path
// reaches the system whole.
const char kUnicodeFolder[] =
    "K\xC3\xA4"
    "fer \xD0\xB6\xD1\x83\xD0\xBA \xE7\x94\xB2\xE8\x99\xAB";
const char kUnicodeModel[] = "\xE8\xBB\x8A";

TEST_F(WindowsProgram, ModelInAFolderNamedInAnyScriptByArgument) {
  const fs::path folder = dir / kUnicodeFolder;
  fs::create_directories(folder);
  writeModel(folder / kUnicodeModel, encodeModel(makeCube()));
  EXPECT_EQ(run({std::string(kUnicodeFolder) + "\\" + kUnicodeModel + ".inf"}).out, "");
  EXPECT_TRUE(readFile(folder / (std::string(kUnicodeModel) + ".obj")) ==
              readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"))
      << "the OBJ file is not the expected one";
}

// A wildcard run from inside such a folder: the pattern finds the name.
TEST_F(WindowsProgram, ModelInAFolderNamedInAnyScriptByWildcard) {
  const fs::path folder = dir / kUnicodeFolder;
  fs::create_directories(folder);
  writeModel(folder / kUnicodeModel, encodeModel(makeCube()));
  EXPECT_EQ(run({"*.inf"}, folder).out, "");
  EXPECT_TRUE(readFile(folder / (std::string(kUnicodeModel) + ".obj")) ==
              readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"))
      << "the OBJ file is not the expected one";
}

float fromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Values whose text is easy to get wrong, in every slot of a vertex.
GeneratedModel awkwardNumbers() {
  const float values[] = {fromBits(0xFFC00001), fromBits(0x7FC00000), INFINITY, -INFINITY,   -0.0f,
                          FLT_TRUE_MIN,         -FLT_TRUE_MIN,        FLT_MAX,  -FLT_MAX,    0.1f,
                          123456.7890625f,      0.0078125f,           -1e-7f,   16777217.0f, 5e-7f,
                          3.14159274f};
  GeneratedModel model;
  const std::size_t count = std::size(values);
  for (std::size_t i = 0; i < count; ++i) {
    const auto at = [&](std::size_t k) { return values[(i + k) % count]; };
    model.vertices.push_back({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
  }
  model.triangles = {{{0, 65535, 7}, {65535, 0, 3}, 1}, {{15, 14, 13}, {1, 2, 3}, 0xFFFFFFFF}};
  return model;
}

TEST_F(WindowsProgram, WritesTheSameBytesAsTheNativeBuild) {
  ModelFileBytes withoutNormals = encodeModel(makeSphere(4, 6));
  withoutNormals.nor.clear();
  ModelFileBytes trailing = encodeModel(makeCube());
  trailing.inf += "trailing";
  trailing.ver += "bytes";
  const std::pair<const char*, ModelFileBytes> models[] = {
      {"cube", encodeModel(makeCube())},
      {"sphere", encodeModel(makeSphere(24, 48))},
      {"awkward", encodeModel(awkwardNumbers())},
      {"scatter", encodeModel(makeScatter(3000, 7))},
      {"nonormals", withoutNormals},
      {"trailing", trailing}};
  for (const auto& [name, files] : models) {
    SCOPED_TRACE(name);
    for (const char* side : {"native", "windows"}) {
      fs::create_directories(dir / side);
      writeModel(dir / side / name, files);
    }
    const std::string header = std::string(name) + ".inf";
    const ProcessResult native = runNative({header}, dir / "native");
    const ProcessResult windows = run({header}, dir / "windows");
    EXPECT_EQ(windows.out, native.out);
    const std::string output = std::string(name) + ".obj";
    const std::string bytes = readFile(dir / "native" / output);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(readFile(dir / "windows" / output) == bytes) << "the outputs differ";
  }
}

}  // namespace
