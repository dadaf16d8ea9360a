// obj2beetle's run on the in-memory file system: usage, messages, exit
// status, the template, and that it writes all four files or none.
#include "obj2beetle/run.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>

#include "model/byte_order.h"
#include "model/file_system_memory.h"
#include "model/mesh.h"
#include "model/open_model.h"
#include "model/whole_file.h"
#include "startup/arguments.h"
#include "tests/test_file_system.h"
#include "tests/triangle_values.h"
#include "tools/hostile_inputs.h"
#include "tools/model_generator.h"

namespace {

const char kTriangleObj[] =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/2 3/3/3\n";

class Obj2Beetle : public testing::Test {
 protected:
  int run(const std::vector<std::string>& args) {
    std::vector<std::string> strings = {"obj2beetle"};
    strings.insert(strings.end(), args.begin(), args.end());
    const Arguments argv(strings);
    output.str("");
    errors.str("");
    Report report(errors);
    Io io{files, report};
    const int status = runObj2Beetle(argv.count(), argv.values(), io, output);
    EXPECT_EQ(files.openNow, 0) << "a file was left open";
    EXPECT_EQ(files.pendingNow, 0) << "a written file was neither put in place nor dropped";
    return status;
  }

  // The files of a model set that the run wrote, or none.
  std::vector<std::string> written(const std::string& stem) {
    std::vector<std::string> found;
    for (const char* extension : kModelExtensions) {
      if (files.files.count(stem + extension) != 0) {
        found.push_back(stem + extension);
      }
    }
    return found;
  }

  // The template's three files that obj2beetle reads, as old.inf and its
  // companions.
  void putTemplate(const ModelFileBytes& set) {
    files.files["old.inf"] = set.inf;
    files.files["old.ver"] = set.ver;
    files.files["old.tri"] = set.tri;
  }

  TestFileSystem files;
  std::ostringstream output;
  std::ostringstream errors;
};

TEST_F(Obj2Beetle, WritesTheFourFilesAndSaysNothing) {
  files.files["car.obj"] = kTriangleObj;
  EXPECT_EQ(run({"car.obj", "out\\car.inf"}), 0);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(files.files["out\\car.inf"], encodeHeader(3, 1));
  EXPECT_EQ(files.files["out\\car.ver"].size(), 60u);
  EXPECT_EQ(files.files["out\\car.nor"].size(), 36u);
  std::string tri;
  for (std::uint16_t index : {0, 0, 2, 2, 1, 1}) {
    appendU16(tri, index);
  }
  appendU32(tri, 0);
  EXPECT_EQ(files.files["out\\car.tri"], tri);
}

// The companions are named by the converter's rules, from OUTPUT.
TEST_F(Obj2Beetle, CompanionsFollowTheNamingRules) {
  files.files["car.obj"] = kTriangleObj;
  EXPECT_EQ(run({"car.obj", "m/car.hi.inf"}), 0);
  EXPECT_EQ(written("m\\car"),
            (std::vector<std::string>{"m\\car.ver", "m\\car.nor", "m\\car.tri"}));
  EXPECT_EQ(files.files.count("m/car.hi.inf"), 1u);
}

TEST_F(Obj2Beetle, WrongUsageShowsTheUsageWithStatus2) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"car.inf"},
                                               {"a", "b", "c", "d"},
                                               {"car.obj", "x.obj"},
                                               {"car.obj", "m\\X.Obj", "old.inf"}}) {
    EXPECT_EQ(run(args), 2);
    EXPECT_EQ(errors.str().rfind("usage: obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]\n", 0), 0u);
  }
  EXPECT_TRUE(files.created.empty());
}

// Given the OBJ file alone (a file dropped on the program), the set goes
// beside it, named after it; a model of that name is the template, and the
// set gets the next free number instead. Nothing is replaced.
struct BesideCase {
  const char* name;
  const char* model;  // the OBJ file given
  std::map<std::string, std::string> before;
  const char* header;   // the header written
  std::uint32_t value;  // the triangle's value in it
  const char* message;
};

void PrintTo(const BesideCase& c, std::ostream* os) {
  *os << c.name;
}

class Beside : public Obj2Beetle, public testing::WithParamInterface<BesideCase> {};

// The model the OBJ file was made from: its one triangle has the value 7.
ModelFileBytes triangleModel() {
  GeneratedModel model;
  for (const auto& p : std::vector<std::array<float, 2>>{{0, 0}, {1, 0}, {0, 1}}) {
    model.vertices.push_back({p[0], p[1], 0, 0, 0, 0, 0, 1});
  }
  model.triangles.push_back({{0, 2, 1}, {0, 2, 1}, 7});
  return encodeModel(model);
}

std::map<std::string, std::string> setNamed(const std::string& stem) {
  std::map<std::string, std::string> files;
  putModelFiles(triangleModel(), stem, files);
  return files;
}

std::map<std::string, std::string> plus(std::map<std::string, std::string> files,
                                        const std::map<std::string, std::string>& more) {
  files.insert(more.begin(), more.end());
  return files;
}

const BesideCase kBesideCases[] = {
    {"FreeNamesAreTheObjFilesOwn",
     "m\\edited.obj",
     {},
     "m\\edited.inf",
     0,
     "obj2beetle: wrote m\\edited.inf and its .ver, .nor and .tri\n"},
    {"TheModelOfThatNameIsTheTemplate", "m\\edited.obj", setNamed("m\\edited"), "m\\edited-2.inf",
     7,
     "obj2beetle: wrote m\\edited-2.inf and its .ver, .nor and .tri, with m\\edited.inf as "
     "the template\n"},
    {"TakenNumbersAreSkipped", "edited.obj",
     plus(setNamed("edited"), {{"edited-2.tri", ""}, {"edited-3.inf", ""}}), "edited-4.inf", 7,
     "obj2beetle: wrote edited-4.inf and its .ver, .nor and .tri, with edited.inf as the "
     "template\n"},
    {"ACompanionAloneIsNoTemplate",
     "edited.obj",
     {{"edited.nor", ""}},
     "edited-2.inf",
     0,
     "obj2beetle: wrote edited-2.inf and its .ver, .nor and .tri\n"},
    // After a folder the base name ends at the first full stop: m\my.car.inf
    // would read m\my.ver.
    {"TheBaseNameEndsAsTheRulesSay",
     "m\\my.car.obj",
     {},
     "m\\my.inf",
     0,
     "obj2beetle: wrote m\\my.inf and its .ver, .nor and .tri\n"},
};

TEST_P(Beside, TheSetGoesBesideTheObjFile) {
  const BesideCase& c = GetParam();
  files.files = c.before;
  files.files[c.model] = kTriangleObj;
  EXPECT_EQ(run({c.model}), 0);
  EXPECT_EQ(errors.str(), c.message);
  const std::string header = c.header;
  const std::string stem = header.substr(0, header.size() - 4);
  ASSERT_EQ(written(stem).size(), 4u);
  EXPECT_EQ(files.files[header], encodeHeader(3, 1));
  const std::string& tri = files.files[stem + ".tri"];
  ASSERT_EQ(tri.size(), 16u);
  EXPECT_EQ(static_cast<std::uint8_t>(tri[12]), c.value);
  for (const auto& [name, bytes] : c.before) {
    EXPECT_EQ(files.files[name], bytes) << name << " changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Beside, testing::ValuesIn(kBesideCases),
                         [](const testing::TestParamInfo<BesideCase>& info) {
                           return std::string(info.param.name);
                         });

// A model of the OBJ file's name that cannot be a template stops the run.
TEST_F(Obj2Beetle, BesideABrokenModelNothingIsWritten) {
  files.files = setNamed("edited");
  files.files.erase("edited.ver");
  files.files["edited.obj"] = kTriangleObj;
  const auto before = files.files;
  EXPECT_EQ(run({"edited.obj"}), 1);
  EXPECT_EQ(errors.str(),
            "obj2beetle: edited.ver: cannot open it: it is missing, is not a file, or may not be "
            "read\n");
  EXPECT_EQ(files.files, before);
}

// As command-line tools do: --help and --version on standard output, status 0.
TEST_F(Obj2Beetle, AnswersHelpAndVersion) {
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(output.str().rfind("usage: obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]\n", 0), 0u);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(output.str(), "obj2beetle " BEETLE2OBJ_VERSION "\n");
  EXPECT_EQ(errors.str(), "");
  EXPECT_TRUE(files.opened.empty() && files.created.empty());
}

struct Fault {
  const char* name;
  std::function<void(TestFileSystem&)> arrange;
  std::vector<std::string> args;
  const char* message;
};

void PrintTo(const Fault& c, std::ostream* os) {
  *os << c.name;
}

class Faults : public Obj2Beetle, public testing::WithParamInterface<Fault> {};

const auto withModel = [](const std::string& text) {
  return [text](TestFileSystem& f) { f.files["car.obj"] = text; };
};

const Fault kFaults[] = {
    {"MissingModel",
     [](TestFileSystem&) {},
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: cannot open it: it is missing, is not a file, or may not be read\n"},
    {"EmptyModel",
     withModel(""),
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: holds no vertices and no faces\n"},
    {"CommentsOnly",
     withModel("# Num Vertices: 0\r\n\r\n\t\n# Num Faces: 0\r\n"),
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: holds no vertices and no faces\n"},
    // The arguments swapped: a model header given as the OBJ file.
    {"HeaderGivenAsTheObjFile",
     [](TestFileSystem& f) {
       f.files["car.inf"] = encodeHeader(3, 1);
       f.files["car.obj"] = kTriangleObj;
     },
     {"car.inf", "new.inf", "car.obj"},
     "obj2beetle: car.inf: is not an OBJ text file (binary bytes at offset 1: is it a model "
     "header? the OBJ file comes first)\n"},
    {"Utf16",
     withModel(std::string("\xFF\xFEv\0 \0"
                           "1\0",
                           8)),
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: is not an OBJ text file (UTF-16 text: save it as UTF-8)\n"},
    // Told from its first bytes: a file that says it holds almost 4 GiB
    // (a sparse one) is neither allocated nor read whole for that.
    {"BinaryToldFromItsStart",
     [](TestFileSystem& f) {
       f.files["car.obj"] = std::string(kStartBytes, '\0');
       f.sizeReports["car.obj"] = 0xFFFFFF00u;
     },
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: is not an OBJ text file (binary bytes at offset 0: is it a model "
     "header? the OBJ file comes first)\n"},
    {"FourGiB",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.sizeReports["car.obj"] = std::uint64_t{1} << 32;
     },
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: is 4 GiB or larger; obj2beetle reads files below 4 GiB\n"},
    {"LineAtFault",
     withModel("v 0 0 0\nf 1 1\n"),
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj:2: a face needs at least three corners, this one has 2\n"},
    {"TooManyVertices",
     [](TestFileSystem& f) {
       std::string text;
       for (int k = 0; k < 65537; ++k) {
         text += "v 1 2 3\n";
       }
       f.files["car.obj"] = text;
     },
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj: the model needs 65537 vertices; a model file set holds at most "
     "65536\n"},
    {"ExistingOutput",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["new.nor"] = "mine";
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.nor: it exists already; nothing was written (obj2beetle never "
     "overwrites)\n"},
    // A link is never written through, even one that leads nowhere.
    {"LinkAsOutput",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.links.insert("new.tri");
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.tri: it is a link: remove it or write elsewhere; nothing was written\n"},
    {"ExistingFolderAsOutput",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.folders.insert("new.inf");
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.inf: it exists already; nothing was written (obj2beetle never "
     "overwrites)\n"},
    {"HeaderNamedLikeACompanion",
     withModel(kTriangleObj),
     {"car.obj", "m/x.VER"},
     "obj2beetle: m/x.VER: the header would be its own .ver file; give it a name of its own, "
     "such as m/x.inf\n"},
    // A companion's name is shown with the folder as the user wrote it.
    {"CompanionShownAsGiven",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["sub\\out.nor"] = "mine";
     },
     {"car.obj", "sub/out.inf"},
     "obj2beetle: sub/out.nor: it exists already; nothing was written (obj2beetle never "
     "overwrites)\n"},
    {"TemplateCompanionShownAsGiven",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["m/old.inf"] = encodeHeader(3, 1);
       f.files["m\\old.ver"] = std::string(60, '\0');
       f.files["m\\old.tri"] = std::string(15, 'x');
     },
     {"car.obj", "new.inf", "m/old.inf"},
     "obj2beetle: m/old.tri: it is shorter than its 1 records of 16 bytes\n"},
    {"TemplateShorterThanAHeader",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["old.inf"] = "1234567";
     },
     {"car.obj", "new.inf", "old.inf"},
     "obj2beetle: old.inf: it is shorter than the 8 bytes of a header\n"},
    {"TemplateTrianglesShorterThanTheirRecords",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["old.inf"] = encodeHeader(3, 1);
       f.files["old.ver"] = std::string(60, '\0');
       f.files["old.tri"] = std::string(15, 'x');
     },
     {"car.obj", "new.inf", "old.inf"},
     "obj2beetle: old.tri: it is shorter than its 1 records of 16 bytes\n"},
    // The template's positions place its values.
    {"TemplateVerticesShorterThanTheirRecords",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["old.inf"] = encodeHeader(3, 1);
       f.files["old.ver"] = std::string(59, '\0');
       f.files["old.tri"] = std::string(16, '\0');
     },
     {"car.obj", "new.inf", "old.inf"},
     "obj2beetle: old.ver: it is shorter than its 3 records of 20 bytes\n"},
    {"TemplateWithoutVertices",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.files["old.inf"] = encodeHeader(3, 1);
       f.files["old.tri"] = std::string(16, '\0');
     },
     {"car.obj", "new.inf", "old.inf"},
     "obj2beetle: old.ver: cannot open it: it is missing, is not a file, or may not be read\n"},
    // Control bytes of a name are shown escaped: a line end cannot make a
    // message look like two, nor ESC drive the terminal.
    {"NameWithControlBytes",
     [](TestFileSystem& f) { f.files["a\nb\x1b[2J.obj"] = "v 0 0 0\nf 1 1\n"; },
     {"a\nb\x1b[2J.obj", "new.inf"},
     "obj2beetle: a\\nb\\x1b[2J.obj:2: a face needs at least three corners, this one has 2\n"},
    // A statement continued by '\\' is named by the line it began on, and
    // said to go on.
    {"ContinuedLine",
     withModel("v 0 0 0\nv 1 0 0\no wheel\\\nv 0 1 0\nf 1 2 3\n"),
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj:5: position index 3 is beyond the 2 read so far\n"},
    {"FaultInAContinuedStatement",
     withModel("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 \\\n2 \\\n4\n"),
     {"car.obj", "new.inf"},
     "obj2beetle: car.obj:4 (continued to line 6): position index 4 is beyond the 3 read so "
     "far\n"},
    // A name the file system cannot take is said to be too long.
    {"NameTooLong",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.nameLimit = 6;
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.inf: its name is longer than the file system takes; nothing was written\n"},
    // The template is checked before the OBJ file is read.
    {"MissingTemplate",
     withModel("v 1 2 x\n"),
     {"car.obj", "new.inf", "old.inf"},
     "obj2beetle: old.inf: cannot open it: it is missing, is not a file, or may not be read\n"},
    {"CannotCreate",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.unwritable.insert("new.tri");
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.tri: cannot create it (does its folder exist, and may it be written?); "
     "nothing was written\n"},
    {"DiskFull",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.writeLimit = 40;
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.ver: cannot write it (is the disk full?); nothing was written\n"},
    // Two files are in place when the third cannot be: both go again.
    {"ThirdCannotBePutInPlace",
     [](TestFileSystem& f) {
       f.files["car.obj"] = kTriangleObj;
       f.commitsBeforeFailing = 2;
     },
     {"car.obj", "new.inf"},
     "obj2beetle: new.nor: cannot put it in place; nothing was written\n"},
};

TEST_P(Faults, SayWhichFileAndWriteNothing) {
  const Fault& c = GetParam();
  c.arrange(files);
  const auto before = files.files;
  EXPECT_EQ(run(c.args), 1);
  EXPECT_EQ(errors.str(), c.message);
  EXPECT_EQ(files.files, before);
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return std::string(info.param.name);
                         });

// A model without triangles is written, as the converter's output of one must
// go back, but said: a script sees it.
TEST_F(Obj2Beetle, AModelWithoutFacesIsWrittenWithAWarning) {
  files.files["car.obj"] = "v 1 2 3\nv 4 5 6\nvn 0 0 1\n";
  EXPECT_EQ(run({"car.obj", "new.inf"}), 0);
  EXPECT_EQ(errors.str(),
            "obj2beetle: car.obj: warning: no faces; the model has 2 vertices and no triangles\n");
  EXPECT_EQ(files.files["new.inf"], encodeHeader(2, 0));
  EXPECT_EQ(files.files["new.tri"], "");
}

// The template lends the header's bytes from offset 8, whatever the counts.
TEST_F(Obj2Beetle, TemplateLendsTheHeadersUnknownBytes) {
  files.files["car.obj"] = std::string(kTriangleObj) + "f 1/1/1 3/3/3 2/2/2\n";
  files.files["old.inf"] = encodeHeader(99, 0) + "unknown bytes";
  EXPECT_EQ(run({"car.obj", "new.inf", "old.inf"}), 0);
  EXPECT_EQ(files.files["new.inf"], encodeHeader(3, 2) + "unknown bytes");
}

// The template: a trapezoid of two triangles (values 10 and 11) and, apart,
// one triangle twice (12 and 13), each stored a, c, b of its OBJ face.
//   positions 1 (0,0) 2 (2,0) 3 (3,2) 4 (0,2)   5 (5,0) 6 (6,0) 7 (5,1)
//   its OBJ faces: 1 2 3, 1 3 4, 5 6 7, 5 6 7
const char kTemplatePositions[] = "v 0 0 0\nv 2 0 0\nv 3 2 0\nv 0 2 0\nv 5 0 0\nv 6 0 0\nv 5 1 0\n";

ModelFileBytes valueTemplate() {
  GeneratedModel model;
  for (const auto& p : std::vector<std::array<float, 3>>{
           {0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {0, 2, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}}) {
    model.vertices.push_back({p[0], p[1], p[2], 0, 0, 0, 0, 1});
  }
  const auto add = [&model](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint32_t v) {
    model.triangles.push_back({{a, c, b}, {a, c, b}, v});
  };
  add(0, 1, 2, 10);
  add(0, 2, 3, 11);
  add(4, 5, 6, 12);
  add(4, 5, 6, 13);
  return encodeModel(model);
}

struct ValueCase {
  const char* name;
  std::string faces;  // after kTemplatePositions and these positions
  std::vector<std::uint32_t> values;
  const char* message;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

class Values : public Obj2Beetle, public testing::WithParamInterface<ValueCase> {};

// Every triangle takes its value from the template triangle it is, or lies
// on, or lies nearest to, whatever the order of the faces.
TEST_P(Values, FollowTheirTriangles) {
  const ValueCase& c = GetParam();
  const ModelFileBytes model = valueTemplate();
  files.files["old.inf"] = model.inf + "tail";
  files.files["old.ver"] = model.ver;
  files.files["old.tri"] = model.tri;
  files.files["car.obj"] = kTemplatePositions + c.faces;
  ASSERT_EQ(run({"car.obj", "new.inf", "old.inf"}), 0) << errors.str();
  EXPECT_EQ(errors.str(), c.message);
  EXPECT_EQ(valuesOf(files.files["new.tri"]), c.values);
  EXPECT_EQ(files.files["new.inf"].substr(8), "tail");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Values,
    testing::Values(
        ValueCase{"AsInTheTemplate", "f 1 2 3\nf 1 3 4\nf 5 6 7\nf 5 6 7\n", {10, 11, 12, 13}, ""},
        // Reordered, a face's corners rotated: the same triangles. Those with
        // the same corners are taken in their order.
        ValueCase{"FacesReordered", "f 5 6 7\nf 4 1 3\nf 7 5 6\nf 2 3 1\n", {12, 11, 13, 10}, ""},
        ValueCase{"AFaceDeleted", "f 1 3 4\nf 5 6 7\n", {11, 12}, ""},
        // The first triangle cut in three at its centre (position 8).
        ValueCase{"ATriangleSubdivided",
                  "v 1.666667 0.666667 0\nf 1 2 8\nf 2 3 8\nf 3 1 8\nf 1 3 4\nf 5 6 7\nf 5 6 7\n",
                  {10, 10, 10, 11, 12, 13},
                  "obj2beetle: car.obj: values: 3 triangles as in the template, 0 by their texture "
                  "coordinates, 0 by the faces' order, 3 split from one, 0 new ones take their "
                  "nearest's, 0 in doubt\n"},
        // The trapezoid on its other diagonal, 2 to 4: both halves have
        // their centres on the second triangle.
        ValueCase{"AQuadOnItsOtherDiagonal",
                  "f 1 2 4\nf 2 3 4\nf 5 6 7\nf 5 6 7\n",
                  {11, 11, 12, 13},
                  "obj2beetle: car.obj: values: 2 triangles as in the template, 0 by their texture "
                  "coordinates, 0 by the faces' order, 2 split from one, 0 new ones take their "
                  "nearest's, 0 in doubt\n"},
        // The lone triangle extruded by 1 along z: its cap (8 9 10) and a
        // side take its value, the first of the two equally near. Nothing
        // moved, so the new ones are new, not in doubt.
        ValueCase{"AFaceExtruded",
                  "v 5 0 1\nv 6 0 1\nv 5 1 1\nf 1 2 3\nf 1 3 4\nf 8 9 10\nf 5 6 9\nf 5 9 8\n",
                  {10, 11, 12, 12, 12},
                  "obj2beetle: car.obj: values: 2 triangles as in the template, 0 by their texture "
                  "coordinates, 0 by the faces' order, 0 split from one, 3 new ones take their "
                  "nearest's, 0 in doubt\n"},
        // A triangle the other way round is no longer the same one, but it
        // lies on it; and a single new one is said in the singular.
        ValueCase{"AFaceTurnedOverAndOneNew",
                  "v 0 9 0\nf 1 3 2\nf 1 3 4\nf 5 6 7\nf 5 6 7\nf 4 3 8\n",
                  {10, 11, 12, 13, 11},
                  "obj2beetle: car.obj: values: 3 triangles as in the template, 0 by their texture "
                  "coordinates, 0 by the faces' order, 1 split from one, 1 new one takes its "
                  "nearest's, 0 in doubt\n"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Many template triangles equally near: the lowest numbered lends its value,
// though the search does not look at them all.
TEST_F(Obj2Beetle, OfManyEquallyNearTheFirstLendsItsValue) {
  const ModelFileBytes model = encodeModel(identicalTriangles(5000));
  putTemplate(model);
  // Enough of them that the search goes through its tree.
  files.files["car.obj"] = movedCopiesObj(100);
  ASSERT_EQ(run({"car.obj", "new.inf", "old.inf"}), 0) << errors.str();
  EXPECT_EQ(valuesOf(files.files["new.tri"]), std::vector<std::uint32_t>(100, 1));
}

// A template of slivers that meet at one point, whose boxes all overlap
// there, and a model of the same disk meshed anew: each new triangle lies on
// one sliver and takes its value (its number round the fan), or, on the line
// between two, one of theirs.
TEST_F(Obj2Beetle, ATriangleOnOneOfManyOverlappingBoxesTakesItsValue) {
  const std::size_t slivers = 2000;
  const ModelFileBytes model = encodeModel(sliverFan(slivers));
  putTemplate(model);
  files.files["car.obj"] = diskGridObj(40);
  ASSERT_EQ(run({"car.obj", "new.inf", "old.inf"}), 0) << errors.str();
  const std::string& tri = files.files["new.tri"];
  const std::string& ver = files.files["new.ver"];
  const std::vector<std::uint32_t> values = valuesOf(tri);
  ASSERT_EQ(values.size(), 2u * 40 * 40);
  const double pi = 3.14159265358979323846;
  for (std::size_t f = 0; f < values.size(); ++f) {
    double x = 0;
    double y = 0;
    for (int k = 0; k < 3; ++k) {
      std::uint32_t cursor = static_cast<std::uint32_t>(16 * f + 4 * k);
      std::uint32_t at = 20 * readU16(reinterpret_cast<const std::uint8_t*>(tri.data()), cursor);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(ver.data());
      x += readF32(bytes, at) / 3;
      y += readF32(bytes, at) / 3;
    }
    const double angle = std::atan2(y, x) + (y < 0 ? 2 * pi : 0);
    const double sliver = angle / (2 * pi / static_cast<double>(slivers));
    EXPECT_LE(std::fabs(values[f] + 0.5 - sliver), 1) << "triangle " << f;
  }
}

// A template without triangles has no values to lend: every value is 0, and
// that is said.
TEST_F(Obj2Beetle, ATemplateWithoutTrianglesGivesZeros) {
  files.files["car.obj"] = kTriangleObj;
  files.files["old.inf"] = encodeHeader(3, 0);
  EXPECT_EQ(run({"car.obj", "new.inf", "old.inf"}), 0);
  EXPECT_EQ(errors.str(),
            "obj2beetle: car.obj: values: 0 triangles as in the template, 0 by their texture "
            "coordinates, 0 by the faces' order, 0 split from one, 0 new ones take their "
            "nearest's, 1 has no template triangle and is 0, 0 in doubt\n");
  EXPECT_EQ(files.files["new.tri"].substr(12, 4), std::string(4, '\0'));
}

// A face that had to be fanned is said, with the line of the first one.
TEST_F(Obj2Beetle, FannedFacesAreSaid) {
  files.files["car.obj"] = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nf 1 3 2 4\nf 1 3 2 4\n";
  EXPECT_EQ(run({"car.obj", "new.inf"}), 0);
  EXPECT_EQ(
      errors.str(),
      "obj2beetle: car.obj:6: warning: 2 faces cross themselves or have no area, so they were "
      "fanned from their first corners (the first is on this line)\n");
}

}  // namespace
