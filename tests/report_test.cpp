// The record of a run: what each message says, of which file and line, and
// what the run wrote and looked for, beside the text the command lines print.
#include "model/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "model/file_system_memory.h"
#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "tools/model_generator.h"

namespace {

using Paths = std::vector<std::string>;

const char kTriangleObj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// The fields of a message, to compare in one go.
struct Said_ {
  Said kind;
  std::string file;
  std::uint64_t line;
  std::uint64_t lastLine;
  std::string words;
};

// Copies the messages into plain values in the order they were reported, so one comparison checks
// their number, their order and each field listed in Said_.
std::vector<Said_> fieldsOf(const Report& report) {
  std::vector<Said_> fields;
  for (const Message& m : report.messages()) {
    fields.push_back({m.kind, m.file, m.line, m.lastLine, m.words});
  }
  return fields;
}

bool operator==(const Said_& a, const Said_& b) {
  return a.kind == b.kind && a.file == b.file && a.line == b.line && a.lastLine == b.lastLine &&
         a.words == b.words;
}

// GoogleTest finds this through the namespace of Said_ and uses it when a comparison fails. The
// kind appears as its number.
std::ostream& operator<<(std::ostream& out, const Said_& s) {
  return out << "{" << static_cast<int>(s.kind) << ", " << s.file << ", " << s.line << ", "
             << s.lastLine << ", " << s.words << "}";
}

class Reported : public testing::Test {
 protected:
  // Runs the converter with the header as its only argument. The chooser handed over returns an
  // empty path, so no test here depends on a dialog.
  int convert(const std::string& header) {
    Io io{files, report};
    const char* const argv[] = {"beetle2obj", header.c_str()};
    return runConversion(
        2, argv, io,
        [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) { return std::string(); });
  }

  int writeBack(const std::vector<std::string>& args) { return writeBack(args, report); }

  // Puts the program's name in front, since the arguments proper begin at index 1. What the run
  // writes to the output stream is dropped here; the tests look at the report instead.
  int writeBack(const std::vector<std::string>& args, Report& into) {
    std::vector<std::string> strings = {"obj2beetle"};
    strings.insert(strings.end(), args.begin(), args.end());
    const Arguments argv(strings);
    Io io{files, into};
    std::ostringstream output;
    return runObj2Beetle(argv.count(), argv.values(), io, output);
  }

  // Every message as printed, in order: what the command line showed.
  std::string printedAgain() const {
    // Builds the text again from the stored messages alone. Comparing it with what was printed
    // shows that the record holds enough to repeat each line.
    std::string all;
    for (const Message& message : report.messages()) {
      all += report.printedLine(message);
    }
    return all;
  }

  MemoryFileSystem files;
  std::ostringstream printed;
  // Must stay below the stream it prints to: members are built in the order they are declared, and
  // the report is given that stream.
  Report report{printed};
};

TEST_F(Reported, ConverterNamesTheFileOfEachMessageAndWhatWasMissing) {
  const ModelFileBytes cube = encodeModel(makeCube());
  putModelFiles(cube, "m\\car", files.files);
  // Two different kinds of damage: one companion is gone, the other can be opened but lacks its
  // last byte. Neither stops the conversion, so an OBJ file is still expected.
  files.files.erase("m\\car.nor");
  files.files["m\\car.tri"].pop_back();
  EXPECT_EQ(convert("m\\car.inf"), 0);
  EXPECT_EQ(fieldsOf(report),
            (std::vector<Said_>{
                {Said::kCannotOpen, "m\\car.nor", 0, 0, "Failed to Open File\n"},
                {Said::kFileTooShort, "m\\car.tri", 0, 0, "File is shorter than its records\n"}}));
  // Printed as the converter always printed them: the words alone.
  EXPECT_EQ(printed.str(), "Failed to Open File\nFile is shorter than its records\n");
  EXPECT_EQ(printedAgain(), printed.str());
  // The messages carry a file name in their fields, yet the printed lines leave it out.
  EXPECT_FALSE(report.linesNameFiles());
  // The shortened file is not listed, because it was there to be opened.
  EXPECT_EQ(report.missing, Paths{"m\\car.nor"});
  EXPECT_EQ(report.written, Paths{"m\\car.obj"});
}

TEST_F(Reported, ConverterThatStopsWritesNothing) {
  // Seven bytes, one fewer than a header needs.
  files.files["car.inf"] = "1234567";
  EXPECT_EQ(convert("car.inf"), 0);
  EXPECT_EQ(fieldsOf(report), (std::vector<Said_>{{Said::kHeaderTooShort, "car.inf", 0, 0,
                                                   "Header file is shorter than 8 bytes\n"}}));
  EXPECT_TRUE(report.written.empty());
  // This run goes into the same report, so the record now covers both runs. Only the second header
  // was absent; the short one was found and does not count as missing.
  EXPECT_EQ(convert("gone.inf"), 0);
  EXPECT_EQ(report.missing, Paths{"gone.inf"});
}

TEST_F(Reported, WayBackFailureIsAnEntryWithItsLines) {
  files.files["bad.obj"] = "v 0 0 0\nv 1 0 \\\n x\n";
  EXPECT_EQ(writeBack({"bad.obj", "out.inf"}), 1);
  ASSERT_EQ(report.messages().size(), 1u);
  const Message& failure = report.messages()[0];
  EXPECT_EQ(failure.kind, Said::kNotObj);
  EXPECT_EQ(failure.file, "bad.obj");
  EXPECT_EQ(failure.line, 2u);
  EXPECT_EQ(failure.lastLine, 3u);
  EXPECT_EQ(report.status, 1);
  EXPECT_TRUE(report.linesNameFiles());
  // The words are taken from the message itself, so this pins the program name, the place and the
  // line end but leaves the wording free.
  EXPECT_EQ(printed.str(), "obj2beetle: bad.obj:2 (continued to line 3): " + failure.words + '\n');
  EXPECT_TRUE(report.written.empty());
}

// A model's own file given where the OBJ file belongs is told apart, whether
// its start or a later byte shows it.
TEST_F(Reported, ModelHeaderGivenAsTheObjFile) {
  files.files["car.obj"] = encodeHeader(3, 1);
  // The zero byte comes at offset 5000, after what looks like one long comment, so the start of
  // the file alone cannot settle the case.
  files.files["late.obj"] = std::string(5000, '#') + '\0';
  // The length is given because the text ends in a zero byte, which building from a plain C string
  // would drop. A byte order mark in front makes this UTF-16 text, so its zero byte must not have
  // it taken for a model header.
  files.files["utf16.obj"] = std::string("\xFF\xFEv\0", 4);
  const struct {
    const char* obj;
    Said kind;
  } cases[] = {{"car.obj", Said::kHeaderGivenAsObj},
               {"late.obj", Said::kHeaderGivenAsObj},
               {"utf16.obj", Said::kNotObj}};
  for (const auto& given : cases) {
    SCOPED_TRACE(given.obj);
    // A fresh report for each case keeps the count of messages at one; the fixture's own would
    // gather all three.
    Report alone(printed);
    EXPECT_EQ(writeBack({given.obj, "out.inf"}, alone), 1);
    ASSERT_EQ(alone.messages().size(), 1u);
    EXPECT_EQ(alone.messages()[0].kind, given.kind);
    EXPECT_EQ(alone.messages()[0].file, given.obj);
  }
}

TEST_F(Reported, WayBackBesideRecordsTheTemplateTheValuesAndTheFilesWritten) {
  putModelFiles(encodeModel(makeCube()), "box", files.files);
  {
    // The first conversion only makes box.obj. It has its own report and stream, so the fixture's
    // record holds nothing but the way back.
    std::ostringstream ignored;
    Report first(ignored);
    Io io{files, first};
    const char* const argv[] = {"beetle2obj", "box.inf"};
    runConversion(2, argv, io, [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) {
      return std::string();
    });
  }
  // One triangle fewer: the rest keep their values.
  std::string& obj = files.files.at("box.obj");
  // Finds the last face line and cuts from its first letter to the end of the text. The added 1
  // keeps the line end of the line before.
  obj.erase(obj.rfind("\nf ") + 1);
  EXPECT_EQ(writeBack({"box.obj"}), 0) << printed.str();
  // No template was named on the command line; it was found by the OBJ file's name.
  EXPECT_EQ(report.templateHeader, "box.inf");
  // The four box files already exist, so the new set gets a number instead of replacing them.
  EXPECT_EQ(report.written, (Paths{"box-2.inf", "box-2.ver", "box-2.nor", "box-2.tri"}));
  // The cube has 12 triangles and one was cut, so 11 keep their values.
  EXPECT_EQ(report.values.same, makeCube().triangles.size() - 1);
  ASSERT_EQ(report.messages().size(), 1u);
  EXPECT_EQ(report.messages()[0].kind, Said::kWrote);
  EXPECT_EQ(report.messages()[0].file, "");
  EXPECT_EQ(printed.str(), "obj2beetle: " + report.messages()[0].words + '\n');
  EXPECT_EQ(printedAgain(), printed.str());
}

TEST_F(Reported, UsageIsPrintedAsItIs) {
  EXPECT_EQ(writeBack({"a.inf"}), 2);
  ASSERT_EQ(report.messages().size(), 1u);
  EXPECT_EQ(report.messages()[0].kind, Said::kUsage);
  // Usage is printed without the program name in front or a line end added, unlike the other
  // messages of this program checked here.
  EXPECT_EQ(printed.str(), report.messages()[0].words);
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // text begins with these words.
  EXPECT_EQ(printed.str().rfind("usage: obj2beetle ", 0), 0u);
}

TEST_F(Reported, TemplateBesideKeepsTheFolderAsGiven) {
  EXPECT_EQ(templateBeside("m/car.obj"), "m/car.inf");
  // The full stop in the folder m.d is left alone, while car.hi.obj is cut back to car. The bare
  // name in the next case loses only its last ending and gives car.hi.inf.
  EXPECT_EQ(templateBeside("C:\\m.d\\car.hi.obj"), "C:\\m.d\\car.inf");
  EXPECT_EQ(templateBeside("car.hi.obj"), "car.hi.inf");
}

}  // namespace
