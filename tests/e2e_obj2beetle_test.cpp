// obj2beetle, the built program, in temporary folders: the round trip, its
// messages and exit status, and the files on disk. OBJ2BEETLE names the
// program to test (the native build by default), run through
// CONVERTER_LAUNCHER when that is set, beside the converter under test.
#include "tests/converter_fixture.h"
#include "tests/obj_dialects.h"

namespace {

// Adds obj2beetle to the converter's fixture, so that one test can convert a model, write it back
// and convert it again in the same temporary folder.
class WayBack : public Converter {
 protected:
  // Calls launched without finish, because finish expects status 0 and many tests here want 1 or
  // 2: checking the status is left to the test. Standard error comes back with its line ends
  // folded to LF; standard output does not, so a test that compares it folds it first.
  ProcessResult back(const std::vector<std::string>& args, const fs::path& workDir = {}) {
    ProcessResult result = launched(commandFor("OBJ2BEETLE", OBJ2BEETLE_PATH, args),
                                    (workDir.empty() ? dir : workDir).string());
    EXPECT_TRUE(result.exited);
    result.err = foldCrLf(result.err);
    return result;
  }
};

GeneratedModel cubeApart() {
  return withAttributesApart(makeCube());
}

// make is a plain function pointer, so a lambda in the table below can stand for it as long as it
// captures nothing.
struct RoundTrip {
  const char* name;
  GeneratedModel (*make)();
};

// GoogleTest finds this by the type of its argument and prints the case's name in a failure;
// without it the parameter would be shown as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class RoundTrips : public WayBack, public testing::WithParamInterface<RoundTrip> {};

// Converting, writing back and converting again gives the first OBJ file.
TEST_P(RoundTrips, GiveTheSameObjFileBack) {
  writeModel(dir / "car", encodeModel(GetParam().make()));
  ASSERT_EQ(run({"car.inf"}).out, "");
  // obj2beetle does not make the output's folder (see MissingOutputFolder), so it has to exist
  // before the run.
  fs::create_directory(dir / "back");
  // The written set gets a folder of its own because the original car.inf is still needed, as the
  // template and for the comparisons, and obj2beetle refuses names that are taken.
  const ProcessResult result = back({"car.obj", "back/car.inf", "car.inf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(run({"back/car.inf"}).out, "");
  // Comparing inside EXPECT_TRUE keeps a failure to one line, where EXPECT_EQ would print both
  // files.
  EXPECT_TRUE(readFile(dir / "back" / "car.obj") == readFile(dir / "car.obj"))
      << "the OBJ files differ";
  // The template lent the header and the triangles' values: the whole set
  // is the same but for the float bits that six decimals do not hold.
  EXPECT_EQ(readFile(dir / "back" / "car.inf"), readFile(dir / "car.inf"));
  EXPECT_EQ(readFile(dir / "back" / "car.tri"), readFile(dir / "car.tri"));
}

INSTANTIATE_TEST_SUITE_P(Models, RoundTrips,
                         testing::Values(RoundTrip{"Cube", makeCube},
                                         RoundTrip{"CubeWithAttributesApart", cubeApart},
                                         RoundTrip{"Sphere", [] { return makeSphere(24, 48); }},
                                         RoundTrip{"Torus", [] { return makeTorus(40, 30); }},
                                         RoundTrip{"Scatter", [] { return makeScatter(2000, 5); }}),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                           // The name becomes part of the test's name, so each row's must be
                           // unique and hold just letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_F(WayBack, TheShippedExampleRoundTrips) {
  // The example is copied out of the source tree because the converter writes its OBJ file beside
  // the model it reads.
  for (const char* extension : kModelExtensions) {
    fs::copy_file(fs::path(SOURCE_DIR) / "example" / (std::string("cube") + extension),
                  dir / (std::string("cube") + extension));
  }
  ASSERT_EQ(run({"cube.inf"}).out, "");
  EXPECT_EQ(back({"cube.obj", "again.inf"}).status, 0);
  ASSERT_EQ(run({"again.inf"}).out, "");
  EXPECT_TRUE(readFile(dir / "again.obj") == readFile(dir / "cube.obj"));
}

// The OBJ file alone, as a file dropped on the program: the set goes beside
// it, the model it came from lending what OBJ does not hold.
TEST_F(WayBack, AnObjFileAloneGoesBesideTheModelItCameFrom) {
  // The bytes are kept in memory, so the written files are compared with what was encoded and not
  // with files that a run could have touched.
  const ModelFileBytes cube = encodeModel(makeCube());
  writeModel(dir / "cube", cube);
  ASSERT_EQ(run({"cube.inf"}).out, "");
  const ProcessResult result = back({"cube.obj"});
  EXPECT_EQ(result.status, 0);
  // Neither the output nor the template was named, so the message has to tell both. The name cube
  // is taken by the original set, hence cube-2.
  EXPECT_EQ(result.err,
            "obj2beetle: wrote cube-2.inf and its .ver, .nor and .tri, with cube.inf as the "
            "template\n");
  EXPECT_EQ(readFile(dir / "cube-2.inf"), cube.inf);
  // Unlike in RoundTrips, the .ver and .nor files are compared byte for byte as well: the cube's
  // numbers come through the six decimals of the OBJ text unchanged.
  EXPECT_TRUE(readFile(dir / "cube-2.ver") == cube.ver);
  EXPECT_TRUE(readFile(dir / "cube-2.nor") == cube.nor);
  EXPECT_TRUE(readFile(dir / "cube-2.tri") == cube.tri);
}

// A model without triangles goes back exactly too, with a warning.
TEST_F(WayBack, AModelWithoutTrianglesGoesBackWithAWarning) {
  GeneratedModel model = makeCube();
  // The vertices stay, which makes this a warning with status 0. A file with neither vertices nor
  // faces is an error instead (see EmptyFile).
  model.triangles.clear();
  writeModel(dir / "car", encodeModel(model));
  ASSERT_EQ(run({"car.inf"}).out, "");
  const ProcessResult result = back({"car.obj", "back.inf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "obj2beetle: car.obj: warning: no faces; the model has 24 vertices and no triangles\n");
  ASSERT_EQ(run({"back.inf"}).out, "");
  EXPECT_TRUE(readFile(dir / "back.obj") == readFile(dir / "car.obj"));
}

// What other programs write gives the same four files as its plain form.
class Dialects : public WayBack, public testing::WithParamInterface<Dialect> {};

// Both forms are written under the same base name in separate folders, so the files pair up by
// name. The plain run is asserted first, since without its files there is nothing to compare with.
// The dialect must also pass without a message.
TEST_P(Dialects, GiveTheFilesOfThePlainForm) {
  writeFile(dir / "plain.obj", GetParam().plain);
  writeFile(dir / "dialect.obj", GetParam().text);
  fs::create_directory(dir / "plain");
  fs::create_directory(dir / "dialect");
  const ProcessResult plain = back({"plain.obj", "plain/car.inf"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const ProcessResult dialect = back({"dialect.obj", "dialect/car.inf"});
  EXPECT_EQ(dialect.status, 0);
  EXPECT_EQ(dialect.err, "");
  for (const char* extension : kModelExtensions) {
    const std::string name = std::string("car") + extension;
    // readFile gives an empty string for a file that cannot be opened, so two absent files would
    // compare equal; the status checks above are there to notice a failed run first.
    EXPECT_TRUE(readFile(dir / "dialect" / name) == readFile(dir / "plain" / name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Dialects, testing::ValuesIn(objDialects()),
                         [](const testing::TestParamInfo<Dialect>& info) {
                           return std::string(info.param.name);
                         });

// One failing run: prepare fills the empty folder, args are passed to the program, and message is
// the whole of standard error, not a part of it. A row lists args just where they differ from the
// default given here.
struct BadObj {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;
  const char* message;
  std::vector<std::string> args = {"car.obj", "new.inf"};
};

void PrintTo(const BadObj& c, std::ostream* os) {
  *os << c.name;
}

// The text is captured by value: the table is built before the tests run, and the temporary
// strings passed in its rows are gone by the time prepare is called.
std::function<void(const fs::path&)> obj(const std::string& text) {
  return [text](const fs::path& d) { writeFile(d / "car.obj", text); };
}

const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// A negative index counts back from the newest position: with three read, -3 is the first and -4
// lies before it. In Utf16 the literal is split so that \0 and the digit 0 after it are not read
// as one octal escape, and the length 8 keeps the zero bytes, at which a plain C string would end.
// In MissingTemplateBeforeABadObjFile both files are wrong, so the expected message fixes which
// one is reported first.
const BadObj kBadObjs[] = {
    {"IndexZero", obj(std::string(kTriangle) + "f 0 1 2\n"),
     "obj2beetle: car.obj:4: position index 0: indices count from 1\n"},
    {"IndexBeyondTheCount", obj(std::string(kTriangle) + "f 1 2 4\n"),
     "obj2beetle: car.obj:4: position index 4 is beyond the 3 read so far\n"},
    {"NegativeBeyondTheStart", obj(std::string(kTriangle) + "f -1 -2 -4\n"),
     "obj2beetle: car.obj:4: position index -4 reaches back before the first of the 3 read so "
     "far\n"},
    {"MoreThan65536Vertices",
     [](const fs::path& d) {
       std::string text;
       // One vertex over the limit of 65536. The lines are all equal, and the message still counts
       // 65537: equal vertices are not merged to make the model fit.
       for (int k = 0; k < 65537; ++k) {
         text += "v 1 2 3\n";
       }
       writeFile(d / "car.obj", text);
     },
     "obj2beetle: car.obj: the model needs 65537 vertices; a model file set holds at most "
     "65536\n"},
    {"FaceOfTwoCorners", obj(std::string(kTriangle) + "f 1 2\n"),
     "obj2beetle: car.obj:4: a face needs at least three corners, this one has 2\n"},
    {"MalformedNumber", obj("v 1 2 x3\n"), "obj2beetle: car.obj:1: malformed number: \"x3\"\n"},
    {"DecimalComma", obj("v 1 2 3\nv 1,5 2 3\n"),
     "obj2beetle: car.obj:2: malformed number: \"1,5\"\n"},
    {"EmptyFile", obj(""), "obj2beetle: car.obj: holds no vertices and no faces\n"},
    {"CommentsOnly", obj("# Num Vertices: 0\r\n\r\n# Num Faces: 0\r\n"),
     "obj2beetle: car.obj: holds no vertices and no faces\n"},
    {"Utf16",
     obj(std::string("\xFF\xFEv\0 \0"
                     "0\0",
                     8)),
     "obj2beetle: car.obj: is not an OBJ text file (UTF-16 text: save it as UTF-8)\n"},
    // The arguments swapped: the original's header given as the OBJ file.
    {"ArgumentsSwapped",
     [](const fs::path& d) {
       // The original lies in a folder of its own, which leaves the output name car.inf free. With
       // edited.obj present too, no complaint about an existing or a missing file can take the
       // place of the one about the order.
       fs::create_directory(d / "orig");
       writeModel(d / "orig" / "car", encodeModel(makeCube()));
       writeFile(d / "edited.obj", std::string(kTriangle) + "f 1 2 3\n");
     },
     "obj2beetle: orig/car.inf: is not an OBJ text file (binary bytes at offset 1: is it a model "
     "header? the OBJ file comes first)\n",
     {"orig/car.inf", "car.inf", "edited.obj"}},
    {"MissingTemplateBeforeABadObjFile",
     obj("v 1 x 3\n"),
     "obj2beetle: old.inf: cannot open it: it is missing, is not a file, or may not be read\n",
     {"car.obj", "new.inf", "old.inf"}},
    {"ControlBytesEscaped", obj("v 1 2 3\x1b[2J\n"),
     "obj2beetle: car.obj:1: malformed number: \"3\\x1b[2J\"\n"},
    {"MissingFile", [](const fs::path&) {},
     "obj2beetle: car.obj: cannot open it: it is missing, is not a file, or may not be read\n"},
    {"Folder", [](const fs::path& d) { fs::create_directory(d / "car.obj"); },
     "obj2beetle: car.obj: cannot open it: it is missing, is not a file, or may not be read\n"},
    {"ExistingOutput",
     [](const fs::path& d) {
       writeFile(d / "car.obj", std::string(kTriangle) + "f 1 2 3\n");
       // One companion alone blocks the whole set, although new.inf itself is free. The snapshot
       // in the test body checks that these bytes survive.
       writeFile(d / "new.tri", "mine");
     },
     "obj2beetle: new.tri: it exists already; nothing was written (obj2beetle never "
     "overwrites)\n"},
    // A companion's name as the user wrote its folder.
    {"ExistingCompanionInAFolder",
     [](const fs::path& d) {
       writeFile(d / "car.obj", std::string(kTriangle) + "f 1 2 3\n");
       fs::create_directory(d / "sub");
       writeFile(d / "sub" / "new.nor", "mine");
     },
     "obj2beetle: sub/new.nor: it exists already; nothing was written (obj2beetle never "
     "overwrites)\n",
     {"car.obj", "sub/new.inf"}},
    {"MissingOutputFolder",
     obj(std::string(kTriangle) + "f 1 2 3\n"),
     "obj2beetle: none/new.inf: cannot create it (does its folder exist, and may it be "
     "written?); nothing was written\n",
     {"car.obj", "none/new.inf"}},
    {"TemplateShorterThanItsRecords",
     [](const fs::path& d) {
       writeFile(d / "car.obj", std::string(kTriangle) + "f 1 2 3\n");
       writeFile(d / "old.inf", encodeHeader(3, 1));
       writeFile(d / "old.ver", std::string(60, '\0'));
       // The header announces one triangle, whose record takes 16 bytes; 15 is the longest file
       // that is still too short.
       writeFile(d / "old.tri", std::string(15, '\0'));
     },
     "obj2beetle: old.tri: it is shorter than its 1 records of 16 bytes\n",
     {"car.obj", "new.inf", "old.inf"}},
};

class BadObjs : public WayBack, public testing::WithParamInterface<BadObj> {};

TEST_P(BadObjs, SayWhatIsWrongWithStatus1AndWriteNothing) {
  const BadObj& c = GetParam();
  c.prepare(dir);
  // Taken after prepare, so that the case's own files are part of it. Comparing the two maps then
  // shows a file added, removed or changed by the run, including a temporary one left behind.
  const auto before = snapshot(dir);
  const ProcessResult result = back(c.args);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, c.message);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(snapshot(dir) == before) << "a file was written or changed";
}

INSTANTIATE_TEST_SUITE_P(Table, BadObjs, testing::ValuesIn(kBadObjs),
                         [](const testing::TestParamInfo<BadObj>& info) {
                           return std::string(info.param.name);
                         });

// Every name that a file may have is written, however long: the file put
// in place beside its target keeps within a name's 255 bytes.
TEST_F(WayBack, LongestNamesAreWritten) {
  if (underLauncher()) {
    GTEST_SKIP() << "without its long-path setting Windows takes paths of up to 259 characters, "
                    "shorter than these in the test's folder";
  }
  writeModel(dir / "car", encodeModel(makeCube()));
  ASSERT_EQ(run({"car.inf"}).out, "");
  // With the four characters of an extension, 251 gives a name of exactly 255 bytes, the longest
  // allowed, and the 252 tried below gives 256. The extensions are equally long, so the companions
  // and the OBJ file converted back meet the same limit. The trace names the length in a failure.
  for (const std::size_t length : {238, 239, 251}) {
    SCOPED_TRACE(length);
    const std::string base(length, 'b');
    const ProcessResult result = back({"car.obj", base + ".inf", "car.inf"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(run({base + ".inf"}).out, "");
    EXPECT_TRUE(readFile(dir / (base + ".obj")) == readFile(dir / "car.obj"));
  }
  // One byte more is no name at all, and obj2beetle says that.
  const std::string tooLong(252, 'b');
  const ProcessResult result = back({"car.obj", tooLong + ".inf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "obj2beetle: " + tooLong +
                            ".inf: its name is longer than the file system takes; nothing was "
                            "written\n");
}

// The values of the triangles follow them through an editor that reorders
// and removes faces: the converter's OBJ file of the cube with its first two
// faces swapped and its last removed.
TEST_F(WayBack, ValuesFollowReorderedFaces) {
  writeModel(dir / "car", encodeModel(makeCube()));
  ASSERT_EQ(run({"car.inf"}).out, "");
  std::string text = readFile(dir / "car.obj");
  // The line feed in the search ties the match to the start of a line, and adding 1 steps onto the
  // f itself. Each further search starts at the face just found, so it meets the line feed that
  // ends that face.
  const std::size_t first = text.find("\nf ") + 1;
  const std::size_t second = text.find("\nf ", first) + 1;
  const std::size_t third = text.find("\nf ", second) + 1;
  // The text is joined again as everything before the faces, the second face, the first, then the
  // third onwards.
  text = text.substr(0, first) + text.substr(second, third - second) +
         text.substr(first, second - first) + text.substr(third);
  // Cuts from the last face to the end of the text.
  text = text.substr(0, text.rfind("f "));
  writeFile(dir / "edited.obj", text);
  const ProcessResult result = back({"edited.obj", "back.inf", "car.inf"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string original = readFile(dir / "car.tri");
  // From here on this string hides the fixture's method back, so a further run of the program in
  // this test would have to come before it.
  const std::string back = readFile(dir / "back.tri");
  // One face fewer is one record of 16 bytes fewer. This is asserted because the lookups below
  // would throw past the end of a shorter file.
  ASSERT_EQ(back.size(), original.size() - 16);
  const auto valueAt = [](const std::string& tri, std::size_t f) {
    // The value is the last four bytes of a record: for f = 1 they start at 16 + 12 = 28. The
    // twelve bytes before it are not compared here.
    return tri.substr(16 * f + 12, 4);
  };
  EXPECT_EQ(valueAt(back, 0), valueAt(original, 1));
  EXPECT_EQ(valueAt(back, 1), valueAt(original, 0));
  // Swapping the first two faces and dropping the last leaves the places between them as they
  // were, so these keep their own index.
  for (std::size_t f = 2; f < 11; ++f) {
    EXPECT_EQ(valueAt(back, f), valueAt(original, f)) << f;
  }
}

// On Windows the program expands wildcards itself, as the converter does.
TEST_F(WayBack, WindowsProgramExpandsWildcards) {
  if (!underLauncher()) {
    GTEST_SKIP() << "on POSIX the shell expands wildcards";
  }
  writeModel(dir / "car", encodeModel(makeCube()));
  ASSERT_EQ(run({"car.inf"}).out, "");
  // The upper case pattern must still find car.obj, as matching ignores case. It has to match one
  // file alone: a second match would push new.inf out of its place as the output.
  const ProcessResult result = back({"*.OBJ", "new.inf"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists(dir / "new.tri"));
}

TEST_F(WayBack, AnswersHelpAndVersionOnStandardOutput) {
  const ProcessResult version = back({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version macro is a string literal, joined to its neighbours when compiled.
  EXPECT_EQ(foldCrLf(version.out), "obj2beetle " BEETLE2OBJ_VERSION "\n");
  const ProcessResult help = back({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind from position 0 can match at the start alone, so this checks the first line and leaves
  // the rest of the help free to change.
  EXPECT_EQ(foldCrLf(help.out).rfind("usage: obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]\n", 0),
            0u);
  EXPECT_EQ(help.err, "");
}

TEST_F(WayBack, WrongUsageExitsWith2) {
  writeFile(dir / "m.obj", std::string(kTriangle) + "f 1 2 3\n");
  // The first list spells out its type because the loop deduces the element type from it; the
  // second is then converted to that type. In the second case m.obj is a good file, so the
  // output's extension is the sole mistake, and it gives status 2 where bad input gives 1.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"only.inf"}, {"m.obj", "x.OBJ"}}) {
    const ProcessResult result = back(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("usage: obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]\n", 0), 0u);
  }
  // Neither the mistaken name itself nor a companion made from its stem may appear.
  EXPECT_FALSE(fs::exists(dir / "x.OBJ") || fs::exists(dir / "x.ver"));
}

}  // namespace
