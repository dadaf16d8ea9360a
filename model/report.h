// What a run did, recorded as it goes: each message it said (its kind, the
// file it concerns, its line, its words), the files it wrote and those it
// looked for and did not find, and what the way back found out. A command
// line prints each message the moment it is said; the page shows the whole
// record in its own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What a message says.
enum class Said : std::uint8_t {
  // The converter's.
  kCannotOpen,      // a file cannot be opened: missing, not a file, no access
  kEmpty,           // a file holds no bytes
  kCannotCopy,      // a file's size cannot be learned or held, or the read fell short
  kHeaderTooShort,  // the header holds fewer than its 8 bytes
  kFileTooShort,    // a companion holds fewer than its records
  kCannotCreate,    // the OBJ file cannot be created
  kCannotWrite,     // the OBJ file cannot be written whole
  kWouldReplace,    // the OBJ file would replace a file of the set
  kOutputIsLink,    // the OBJ file's path is a link
  kOutOfMemory,     // the model does not fit in memory
  // obj2beetle's.
  kUsage,             // the arguments are wrong: the usage
  kCannotRead,        // a file cannot be read whole, or is empty where it may not be
  kNotObj,            // the OBJ file is at fault (at `line`, when one line is)
  kHeaderGivenAsObj,  // binary bytes where the OBJ text belongs: a model header
  kBadTemplate,       // the template is shorter than its header or its records
  kBadNames,          // the names given cannot make a new set
  kNotWritten,        // the set could not be written; nothing was
  kFanned,            // warning: faces that had to be fanned
  kValues,            // how the triangles' values were found
  kValuesInDoubt,     // warning: values that rest on weak evidence
  kNoFaces,           // warning: the model has no faces
  kWrote,             // the set written beside the OBJ file
};

struct Message {
  Said kind;
  std::string file;            // the path it concerns, as given; empty for none
  std::uint64_t line = 0;      // from 1; 0 where no one line is at fault
  std::uint64_t lastLine = 0;  // where a statement that '\\' continued ends
  // What it says: as the converter prints it (with its line end, where it
  // has one), or, from obj2beetle, what follows the file and line (the
  // usage whole).
  std::string words;
};

// What decided a triangle's value, in a model written back over a template,
// strongest first.
enum class Evidence : std::uint8_t {
  kSame,     // a template triangle with the same corners
  kTexture,  // the one template triangle with the same texture coordinates
  kOrder,    // the template triangle at its place in the faces' order, where
             // the part's alignment agrees
  kLyingOn,  // lying on a template triangle (a part of it), aligned
  kNew,      // new geometry under a sure alignment: the nearest template triangle's
  kInDoubt,  // weak evidence: the value may be wrong
  kNone,     // no template triangle to take from: 0
};

// How the triangles' values of a model written back were found.
struct ValueOrigins {
  std::size_t same = 0;     // a template triangle with the same corners
  std::size_t texture = 0;  // a template triangle with the same texture coordinates
  std::size_t order = 0;    // by the faces' order
  std::size_t split = 0;    // lying on a template triangle
  std::size_t nearest = 0;  // new: the nearest template triangle's
  std::size_t doubt = 0;    // in doubt
  std::size_t none = 0;     // no template triangle to take from: 0
  // Each triangle's, in the order of the triangles written.
  std::vector<Evidence> evidence;
};

class Report {
 public:
  // Each message goes to `printed` as it is said: its words alone, as the
  // converter prints them (they name no file), until nameLinesBy() gives a
  // program's name.
  explicit Report(std::ostream& printed) : printed_(printed) {}

  // From now on a message is printed as a line "PROGRAM: FILE:LINE: words",
  // with " (continued to line N)" after LINE for a continued statement, FILE
  // and LINE only where it has them, FILE with its control bytes escaped;
  // the usage is printed as it is.
  void nameLinesBy(const char* program) { program_ = program; }
  // Whether a printed line names the file it concerns.
  bool linesNameFiles() const { return program_ != nullptr; }

  void say(Message message);
  // What a message is printed as.
  std::string printedLine(const Message& message) const;
  // Sends what was printed on (a run's end).
  void flush() { printed_.flush(); }

  const std::vector<Message>& messages() const { return messages_; }

  int status = 0;
  std::vector<std::string> written;  // the paths written whole, in order
  std::vector<std::string> missing;  // the paths looked for that could not be opened
  std::string templateHeader;        // the template of a way back, when there is one
  ValueOrigins values;               // how the values were found, with a template
  std::size_t fannedFaces = 0;       // faces that had to be fanned
  std::size_t firstFannedLine = 0;   // the line of the first of them
  // The model the run read (the set, or the OBJ file), once it was read:
  // its counts, and whether it has positions and triangles to be drawn
  // (Mesh::drawable).
  std::uint32_t vertexCount = 0;
  std::uint32_t faceCount = 0;
  bool drawable = false;

 private:
  std::ostream& printed_;
  const char* program_ = nullptr;
  std::vector<Message> messages_;
};
