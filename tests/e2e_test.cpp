// The built program, run in temporary folders: its messages, its exit
// status, the files that exist afterwards and the bytes it wrote.
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

#include "tests/converter_fixture.h"
#include "tools/icon_generator.h"

namespace {

TEST_F(Converter, ConvertsTheExampleByteForByte) {
  const fs::path example = fs::path(SOURCE_DIR) / "example";
  for (const char* extension : kModelExtensions) {
    fs::copy_file(example / (std::string("cube") + extension),
                  dir / (std::string("cube") + extension));
  }
  const ProcessResult result = run({"cube.inf"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(readFile(dir / "cube.obj"), readFile(fs::path(SOURCE_DIR) / "tests/golden/cube.obj"));
}

// The shipped example is what the generator makes.
TEST(Example, IsWhatTheGeneratorMakes) {
  const ModelFileBytes cube = encodeModel(makeCube());
  const fs::path example = fs::path(SOURCE_DIR) / "example";
  EXPECT_EQ(readFile(example / "cube.inf"), cube.inf);
  EXPECT_EQ(readFile(example / "cube.ver"), cube.ver);
  EXPECT_EQ(readFile(example / "cube.nor"), cube.nor);
  EXPECT_EQ(readFile(example / "cube.tri"), cube.tri);
}

// The shipped icons are what their generator makes, and tell the two
// programs apart.
TEST(Example, IconsAreWhatTheGeneratorMakes) {
  EXPECT_TRUE(readFile(fs::path(SOURCE_DIR) / "app" / "beetle2obj.ico") ==
              makeIcon(Icon::kConverter));
  EXPECT_TRUE(readFile(fs::path(SOURCE_DIR) / "obj2beetle" / "obj2beetle.ico") ==
              makeIcon(Icon::kWayBack));
  EXPECT_NE(drawIconPixels(16, Icon::kConverter), drawIconPixels(16, Icon::kWayBack));
}

// The icon's 256 pixel image is a PNG that a real decoder reads back as the
// drawn pixels (ImageMagick, which the test command installs). A program of
// another kind may answer to the name convert, even to -version, so the
// decoder is known by its use: a 2 x 1 PNG made by other means than the
// icon's (zlib, as written out here) comes back as its RGBA bytes.
TEST_F(Converter, IconsLargeImageIsAPngOfTheDrawing) {
  const char kKnownPng[] =
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0\xf4\"\x7f\x8a\0\0\0\x11"
      "IDATx\x9c\x63\x10\x32\x09\xab\x98\xb5\xe7\xde\x07\0\r\xa9\x04\x39S\0\xc9\xba\0\0\0\0"
      "IEND\xae\x42\x60\x82";
  writeFile(dir / "known.png", std::string(kKnownPng, sizeof kKnownPng - 1));
  const ProcessResult known =
      runProcess({"convert", "known.png", "-depth", "8", "rgba:known.rgba"}, dir.string());
  if (known.status != 0 || readFile(dir / "known.rgba") != "\x12\x34\x56\x78\x9a\xbc\xde\xf0") {
    GTEST_SKIP() << "ImageMagick's convert is not installed: the convert on the PATH does not "
                    "decode a PNG";
  }
  const std::string icon = makeIcon(Icon::kConverter);
  const auto u32 = [&icon](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(icon[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(icon[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(icon[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(icon[at + 3])) << 24;
  };
  ASSERT_EQ(icon[4], 5);                 // five images
  const std::size_t entry = 6 + 4 * 16;  // the last one
  EXPECT_EQ(icon[entry], 0);             // 256 is written as 0
  EXPECT_EQ(icon[entry + 1], 0);
  const std::string png = icon.substr(u32(entry + 12), u32(entry + 8));
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  writeFile(dir / "large.png", png);
  const ProcessResult decoded =
      runProcess({"convert", "large.png", "-depth", "8", "rgba:large.rgba"}, dir.string());
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  EXPECT_TRUE(readFile(dir / "large.rgba") == drawIconPixels(256, Icon::kConverter));
}

// Either separator works, and the output goes beside the header: no file
// with a backslash in its name appears.
TEST_F(Converter, PathsWithEitherSeparator) {
  fs::create_directories(dir / "m");
  writeModel(dir / "m" / "car", encodeModel(makeCube()));
  for (const char* header : {"m/car.inf", "m\\car.inf"}) {
    SCOPED_TRACE(header);
    fs::remove(dir / "m" / "car.obj");
    EXPECT_EQ(run({header}).out, "");
    EXPECT_TRUE(fs::is_regular_file(dir / "m" / "car.obj"));
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos);
    }
  }
}

// A bare name resolves against the working folder, cut at its last full stop.
TEST_F(Converter, BareNameResolvesAgainstTheWorkingFolder) {
  fs::create_directories(dir / "w");
  writeModel(dir / "w" / "car.hi", encodeModel(makeCube()));
  const ProcessResult result = run({"car.hi.inf", "ignored.inf"}, dir / "w");
  EXPECT_EQ(result.out, "");
  EXPECT_NE(readFile(dir / "w" / "car.hi.obj").find("# Num Faces 12\r\n"), std::string::npos);
}

struct BadInput {
  const char* name;
  // Makes the folder's files; the header is given as "car.inf" unless
  // `header` says otherwise.
  std::function<void(const fs::path& dir)> prepare;
  const char* messages;
  bool outputExists;
  const char* header = "car.inf";
  // Whether it needs links as the system shows them: under Wine, a Unix
  // link looks like the file it leads to (or like nothing, when it leads
  // nowhere), so the Windows program cannot see it.
  bool ofLinks = false;
};

void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

void model(const fs::path& dir) {
  writeModel(dir / "car", encodeModel(makeCube()));
}

void replaceWith(const fs::path& path, const std::function<void(const fs::path&)>& make) {
  fs::remove(path);
  make(path);
}

const BadInput kBadInputs[] = {
    {"MissingHeader", [](const fs::path&) {}, "Failed to Open File\n", false},
    {"EmptyHeader", [](const fs::path& d) { writeFile(d / "car.inf", ""); },
     "Failed to read file. File is Empty?\n", false},
    {"HeaderShorterThanEightBytes", [](const fs::path& d) { writeFile(d / "car.inf", "1234567"); },
     "Header file is shorter than 8 bytes\n", false},
    {"HeaderIsAFolder", [](const fs::path& d) { fs::create_directory(d / "car.inf"); },
     "Failed to Open File\n", false},
    {"HeaderIsAFifoWithoutWriter",
     [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "car.inf").c_str(), 0644), 0); },
     "Failed to Open File\n", false},
    {"HeaderIsALinkToDevZero",
     [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "car.inf"); },
     "Failed to Open File\n", false},
    {"HeaderOf4GiBIsNotReadTruncated",
     [](const fs::path& d) {
       writeFile(d / "car.inf", encodeHeader(0, 0));
       fs::resize_file(d / "car.inf", std::uintmax_t{1} << 32);
     },
     "Failed to copy file into memory\n", false},
    {"CountsUpToTheLargestWithSmallFiles",
     [](const fs::path& d) {
       model(d);
       writeFile(d / "car.inf", encodeHeader(0xFFFFFFFF, 0xFFFFFFFF));
     },
     "File is shorter than its records\nFile is shorter than its records\n"
     "File is shorter than its records\n",
     true},
    {"MissingCompanions", [](const fs::path& d) { writeFile(d / "car.inf", encodeHeader(3, 1)); },
     "Failed to Open File\nFailed to Open File\nFailed to Open File\n", true},
    {"EmptyCompanions",
     [](const fs::path& d) {
       writeFile(d / "car.inf", encodeHeader(3, 1));
       for (const char* e : {"car.ver", "car.nor", "car.tri"}) {
         writeFile(d / e, "");
       }
     },
     "Failed to read file. File is Empty?\nFailed to read file. File is Empty?\n"
     "Failed to read file. File is Empty?\n",
     true},
    {"ShortCompanions",
     [](const fs::path& d) {
       model(d);
       for (const char* e : {"car.ver", "car.nor", "car.tri"}) {
         fs::resize_file(d / e, fs::file_size(d / e) - 1);
       }
     },
     "File is shorter than its records\nFile is shorter than its records\n"
     "File is shorter than its records\n",
     true},
    {"CompanionsAreAFifoAndALinkToDevZero",
     [](const fs::path& d) {
       model(d);
       replaceWith(d / "car.ver",
                   [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); });
       replaceWith(d / "car.tri", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); });
     },
     "Failed to Open File\nFailed to Open File\n", true},
    {"CompanionIsAFolder",
     [](const fs::path& d) {
       model(d);
       replaceWith(d / "car.nor", [](const fs::path& p) { fs::create_directory(p); });
     },
     "Failed to Open File\n", true},
    {"OutputIsAFolder",
     [](const fs::path& d) {
       model(d);
       fs::create_directory(d / "car.obj");
     },
     "Unable to open file", true},
    // Nothing is written through a link, wherever it leads: into a device,
    // onto a file elsewhere, or nowhere (where a file would be made).
    {"OutputIsALinkToDevFull",
     [](const fs::path& d) {
       model(d);
       fs::create_symlink("/dev/full", d / "car.obj");
     },
     "car.obj is a link: remove it or write elsewhere\n", true, "car.inf", true},
    {"OutputIsALinkToAFileElsewhere",
     [](const fs::path& d) {
       model(d);
       fs::create_directory(d / "config");
       writeFile(d / "config" / "settings.conf", "volume=7\n");
       fs::create_symlink("config/settings.conf", d / "car.obj");
     },
     "car.obj is a link: remove it or write elsewhere\n", true, "car.inf", true},
    {"OutputIsALinkToNowhere",
     [](const fs::path& d) {
       model(d);
       fs::create_symlink("config/made.conf", d / "car.obj");
     },
     "car.obj is a link: remove it or write elsewhere\n", true, "car.inf", true},
    {"OutputPathIsTheHeaderItself",
     [](const fs::path& d) { writeFile(d / "car.obj", encodeHeader(0, 0)); },
     "The output file would replace the header file\n", true, "car.obj"},
    {"OutputIsALinkToTheHeader",
     [](const fs::path& d) {
       model(d);
       fs::create_symlink("car.inf", d / "car.obj");
     },
     "The output file would replace the header file\n", true},
    // Nor any companion: the OBJ text would overwrite the model's vertices.
    {"OutputIsALinkToTheVertices",
     [](const fs::path& d) {
       model(d);
       fs::create_symlink("car.ver", d / "car.obj");
     },
     "The output file would replace the .ver file\n", true},
    {"OutputIsALinkToTheTriangles",
     [](const fs::path& d) {
       model(d);
       fs::create_symlink("car.tri", d / "car.obj");
     },
     "The output file would replace the .tri file\n", true},
};

class BadInputs : public Converter, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, SayWhatWentWrongAndTouchNoInput) {
  const BadInput& c = GetParam();
  if (c.ofLinks && underLauncher()) {
    GTEST_SKIP() << "under Wine a Unix link looks like the file it leads to";
  }
  c.prepare(dir);
  auto before = snapshot(dir);
  const ProcessResult result = run({c.header});
  EXPECT_EQ(result.out, c.messages);
  auto after = snapshot(dir);
  const bool outputExists = fs::exists(fs::symlink_status(dir / "car.obj"));
  EXPECT_EQ(outputExists, c.outputExists);
  // Every input is as it was; only the output may be new.
  if (c.outputExists && before.count("car.obj") == 0) {
    after.erase("car.obj");
  }
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputs, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& info) {
                           return std::string(info.param.name);
                         });

#ifndef CONVERTER_SANITIZED
// A header larger than the memory at hand: the run says so and ends in order.
// (The sanitizers, and Wine, need more address space than such a limit allows.)
TEST_F(Converter, NotEnoughMemoryEndsInOrder) {
  if (underLauncher()) {
    GTEST_SKIP() << "the limit is for a native program";
  }
  writeFile(dir / "car.inf", encodeHeader(1, 1));
  fs::resize_file(dir / "car.inf", std::uintmax_t{3} << 30);
  ProcessLimits limits;
  limits.addressSpace = std::uint64_t{1} << 30;
  const ProcessResult result = run({"car.inf"}, dir, limits);
  EXPECT_EQ(result.out, "Not enough memory\n");
  EXPECT_FALSE(fs::exists(dir / "car.obj"));
}
#endif

}  // namespace
