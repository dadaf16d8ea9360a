/*
 * Runs the two converters on a PageFiles, which keeps files given to it apart from files written
 * to it. giveModel() supplies an encoded cube, convert() turns it into OBJ text and returns the
 * messages, and cubeObj() does the same on a MemoryFileSystem for a reference result. The
 * remaining tests check name lookup, sameness and replacement directly.
 */
#include "web/page_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/run.h"
#include "model/file_system_memory.h"
#include "obj2beetle/run.h"
#include "tools/model_generator.h"

namespace {

// runConversion takes a chooser, but convert() names the header in argv.
const ChooseFile kNoChooser = [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) {
  return std::string();
};

// Pairs extension i with part i of the encoded cube, so the array must follow that order; its type
// makes the compiler check the length.
void giveModel(PageFiles& files, const std::string& stem,
               const char* const (&extensions)[kModelFileCount]) {
  const ModelFileBytes cube = encodeModel(makeCube());
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    files.give(stem + extensions[file], cube[file]);
  }
}

// An empty result means the conversion had nothing to report.
std::string convert(FileSystem& files, const std::string& header) {
  std::ostringstream messages;
  Report report(messages);
  Io io{files, report};
  const char* const argv[] = {"beetle2obj", header.c_str()};
  runConversion(2, argv, io, kNoChooser);
  return messages.str();
}

// What the converter writes for the cube on files named exactly.
std::string cubeObj() {
  MemoryFileSystem files;
  const ModelFileBytes cube = encodeModel(makeCube());
  putModelFiles(cube, "car", files.files);
  EXPECT_EQ(convert(files, "car.inf"), "");
  return files.files.at("car.obj");
}

struct FindCase {
  const char* asked;
  const char* found;
};

class PageFilesFind : public testing::TestWithParam<FindCase> {};

// The result is the name as it was given, not as it was asked for, and empty when nothing matches.
// The order of giving matters: models/Car.ver comes first and so wins when neither spelling is
// exact.
TEST_P(PageFilesFind, AsWindowsFindsAFile) {
  PageFiles files;
  for (const char* name : {"models/Car.ver", "models/car.VER", "Käfer/x.ver", "top.nor"}) {
    files.give(name, "bytes");
  }
  EXPECT_EQ(files.find(GetParam().asked), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageFilesFind,
    testing::Values(FindCase{"models/car.VER", "models/car.VER"},   // exact first
                    FindCase{"models\\car.ver", "models/Car.ver"},  // else the first given
                    FindCase{"MODELS\\CAR.VER", "models/Car.ver"},
                    FindCase{"Käfer\\X.VER", "Käfer/x.ver"},
                    FindCase{"KÄFER\\x.ver", ""},  // only A to Z are folded
                    FindCase{"top.nor", "top.nor"}, FindCase{"\\top.nor", ""},
                    FindCase{"top.no", ""}, FindCase{"", ""}));

TEST(PageFiles, ConverterFindsCompanionsInAnyCaseAndSeparator) {
  PageFiles files;
  const char* const upper[kModelFileCount] = {".INF", ".VER", ".NOR", ".TRI"};
  giveModel(files, "Models/CAR", upper);
  EXPECT_EQ(convert(files, "Models/CAR.INF"), "");
  std::string obj;
  ASSERT_TRUE(files.take("Models\\CAR.obj", obj));
  EXPECT_EQ(obj, cubeObj());
  EXPECT_TRUE(files.writtenNames().empty()) << "take() forgets what it hands over";
}

TEST(PageFiles, WrittenFilesStayApartFromGivenOnes) {
  PageFiles files;
  giveModel(files, "car", kModelExtensions);
  files.give("car.obj", "an old OBJ file");
  EXPECT_EQ(convert(files, "car.inf"), "");
  EXPECT_EQ(files.writtenNames(), std::vector<std::string>{"car.obj"});
  EXPECT_FALSE(files.exists("car.inf")) << "a given file is not in the way of a new one";

  // The way back, with the model as its template and under its very name.
  std::string obj;
  // Taking the text also removes car.obj from the written names, so the list checked below holds
  // just the four model files.
  ASSERT_TRUE(files.take("car.obj", obj));
  files.give("written.obj", obj);
  std::ostringstream errors;
  // car.inf is both template and output: the template is read from the given files while the new
  // one goes to the written ones.
  const char* const argv[] = {"obj2beetle", "written.obj", "car.inf", "car.inf"};
  std::ostringstream output;
  Report report(errors);
  Io io{files, report};
  EXPECT_EQ(runObj2Beetle(4, argv, io, output), 0) << errors.str();
  EXPECT_EQ(files.writtenNames(),
            (std::vector<std::string>{"car.inf", "car.nor", "car.tri", "car.ver"}));
  std::string inf;
  ASSERT_TRUE(files.take("car.inf", inf));
  // The cube survives the trip to OBJ and back with identical header bytes.
  EXPECT_EQ(inf, encodeModel(makeCube()).inf);
  // The given car.obj is still found after the written one was taken.
  EXPECT_EQ(files.find("car.obj"), "car.obj");
}

TEST(PageFiles, SameFileOnlyAmongGivenOnes) {
  PageFiles files;
  files.give("m/car.inf", "12345678");
  EXPECT_TRUE(files.isSameFile("m/car.inf", "M\\CAR.INF"));
  EXPECT_FALSE(files.isSameFile("m/car.inf", "m/car.obj"));
  // Equal names are not enough: the file must have been given.
  EXPECT_FALSE(files.isSameFile("none", "none"));
}

TEST(PageFiles, GivingANameAgainReplacesItsBytes) {
  PageFiles files;
  files.give("a.inf", "old");
  files.give("b.inf", "b");
  files.give("a.inf", "new");
  EXPECT_EQ(files.givenNames(), (std::vector<std::string>{"a.inf", "b.inf"}));
  std::unique_ptr<InputFile> file = files.openForReading("A.INF");
  ASSERT_NE(file, nullptr);
  std::uint8_t bytes[8];
  std::uint32_t arrived = 0;
  // The buffer is larger than the file, so a short read must still succeed and report 3 bytes;
  // that count sets the string's length, as no terminator is read.
  ASSERT_TRUE(file->read(bytes, sizeof bytes, arrived));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), arrived), "new");
}

}  // namespace
