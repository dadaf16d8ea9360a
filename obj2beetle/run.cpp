#include "obj2beetle/run.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/byte_source.h"
#include "model/model_encoder.h"
#include "model/model_format.h"
#include "model/names.h"
#include "model/whole_file.h"
#include "obj/obj_mapping.h"
#include "obj/obj_reader.h"
#include "obj2beetle/face_values.h"

namespace {

constexpr const char kUsage[] =
    "usage: obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]\n"
    "       obj2beetle MODEL.obj\n"
    "Writes the OBJ file MODEL.obj as a model file set: OUTPUT.inf and the .ver,\n"
    "the .nor and the .tri beside it. TEMPLATE.inf, the model file set the OBJ\n"
    "file was made from, lends the bytes whose meaning is unknown. Given MODEL.obj\n"
    "alone, it writes MODEL.inf beside it, or, when that exists, takes it as the\n"
    "template and writes MODEL-2.inf (or the next free number). Existing files\n"
    "are never overwritten.\n";

// Says a failure, which ends the run with status 1. Always false, so that
// a step returns what it gives.
bool fail(Report& report, Said kind, const std::string& file, std::string what,
          std::uint64_t line = 0, std::uint64_t lastLine = 0) {
  report.say({kind, file, line, lastLine, std::move(what)});
  report.status = 1;
  return false;
}

// Why a file could not be read, in obj2beetle's words (empty for a file read
// whole); `emptyWords` for an empty one.
std::string unreadWords(WholeFile result, const std::string& emptyWords) {
  switch (result) {
    case WholeFile::kRead:
    case WholeFile::kRefused:  // said by what refused it
      return std::string();
    case WholeFile::kCannotOpen:
      return "cannot open it: it is missing, is not a file, or may not be read";
    case WholeFile::kEmpty:
      return emptyWords;
    case WholeFile::kTooLarge:
      return "is 4 GiB or larger; obj2beetle reads files below 4 GiB";
    case WholeFile::kSizeUnknown:
    case WholeFile::kShortRead:
    case WholeFile::kCloseFailed:
      break;
  }
  return "cannot read it whole";
}

// Says why the file at `path` (`asGiven` as the user wrote it) could not be
// read; one that cannot be opened is also counted as missing.
bool failUnread(Report& report, const std::string& path, const std::string& asGiven,
                WholeFile result, const std::string& emptyWords) {
  if (result == WholeFile::kCannotOpen) {
    report.missing.push_back(path);
  }
  return fail(report, Said::kCannotRead, asGiven, unreadWords(result, emptyWords));
}

// Reads a whole file into `bytes`, or fails naming `path`. An empty file
// fails with `emptyWords` when there are some, and is read as empty
// otherwise. With `accept`, the file's start is read first, and the file
// is refused with what `accept` says of it when it returns false, before the
// rest is read.
bool readOrFail(Io& io, const std::string& path, std::string& bytes, const char* emptyWords,
                bool (*accept)(std::string_view start, ObjError& refused) = nullptr) {
  ObjError refused;
  const AcceptStart acceptStart = [&refused, accept](const std::uint8_t* start,
                                                     std::uint32_t count) {
    return accept(std::string_view(reinterpret_cast<const char*>(start), count), refused);
  };
  const WholeFile result = readWhole(
      io.files, path,
      [&bytes](std::uint32_t size) {
        bytes.assign(size, '\0');
        return reinterpret_cast<std::uint8_t*>(&bytes[0]);
      },
      accept != nullptr ? acceptStart : nullptr);
  if (result == WholeFile::kEmpty && emptyWords == nullptr) {
    bytes.clear();
    return true;
  }
  if (result == WholeFile::kRead) {
    return true;
  }
  if (result == WholeFile::kRefused) {
    return fail(io.report, refused.binary ? Said::kHeaderGivenAsObj : Said::kNotObj, path,
                refused.what);
  }
  return failUnread(io.report, path, path, result, emptyWords != nullptr ? emptyWords : "");
}

// A name that the naming rules build from `given` (its folder, its base name
// and `ending`) as the user would write it: with the folder as given.
std::string withEnding(const std::string& given, const std::string& ending) {
  return givenFolderOf(given) + baseNameOf(given) + ending;
}

// The template: its header's counts, read and checked before the OBJ file,
// so that a wrong template is said at once, and the header's bytes after
// them, which the new header keeps.
struct Template {
  std::string path;
  Mesh mesh;
  std::string headerTail;
};

bool readTemplateHeader(Io& io, Template& from) {
  static_assert(kHeaderSize == 8, "the message names the header's size");
  std::string header;
  if (!readOrFail(io, from.path, header, "it is empty: a header holds at least 8 bytes")) {
    return false;
  }
  // The counts are decoded from the header's first bytes, as the converter
  // decodes them.
  ByteSource counts;
  counts.byteCount = static_cast<std::uint32_t>(std::min<std::size_t>(header.size(), kHeaderSize));
  counts.bytes.reset(new std::uint8_t[kHeaderSize]);
  std::copy_n(header.begin(), counts.byteCount, counts.bytes.get());
  if (!from.mesh.readCounts(counts)) {
    return fail(io.report, Said::kBadTemplate, from.path,
                "it is shorter than the 8 bytes of a header");
  }
  from.headerTail = header.substr(kHeaderSize);
  return true;
}

// Reads the template's positions and triangles, which lend the new
// triangles their values; its normals play no part.
bool readTemplateTriangles(Io& io, Template& from) {
  if (from.mesh.faceCount == 0) {
    return true;
  }
  const ModelFileNames set = modelFileNamesOf(from.path);
  const char* const counted[kModelFileCount] = {"", "vertices", "", "triangles"};
  Report& report = io.report;
  ByteSource source;
  return from.mesh.loadCompanions(
      io.files, source, folderOf(from.path), baseNameOf(from.path),
      companionBit(kVertexFile) | companionBit(kTriangleFile), [&](const UnreadCompanion& unread) {
        const std::string& asGiven = set.asGiven[unread.file];
        if (!unread.tooShort) {
          return failUnread(
              report, unread.path, asGiven, unread.read,
              std::string("it is empty, but its header counts ") + counted[unread.file]);
        }
        return fail(report, Said::kBadTemplate, asGiven,
                    "it is shorter than its " + std::to_string(unread.count) + " records of " +
                        std::to_string(unread.recordSize) + " bytes");
      });
}

// "1 triangle" or "2 triangles".
std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "values: 12 triangles as in the template, ...": how the values were found.
std::string valuesWords(const ValueOrigins& origins) {
  std::string words =
      "values: " + counted(origins.same, "triangle", "triangles") + " as in the template, " +
      std::to_string(origins.texture) + " by " + (origins.texture == 1 ? "its" : "their") +
      " texture coordinates, " + std::to_string(origins.order) + " by the faces' order, " +
      std::to_string(origins.split) + " split from one, " +
      counted(origins.nearest, "new one takes its nearest's", "new ones take their nearest's");
  if (origins.none != 0) {
    words += ", " + counted(origins.none, "has no template triangle and is 0",
                            "have no template triangle and are 0");
  }
  return words + ", " + std::to_string(origins.doubt) + " in doubt";
}

// The warning of the values in doubt, the first on `line` (0 for none).
std::string doubtWords(std::size_t doubt, std::uint64_t line) {
  return "warning: " +
         counted(doubt, "triangle's value is in doubt", "triangles' values are in doubt") +
         (line == 0    ? ""
          : doubt == 1 ? " (it is on this line)"
                       : " (the first is on this line)") +
         ": check " + (doubt == 1 ? "it" : "them");
}

// Gives the triangles the template's values by where they lie; says how,
// in `notes`, when any triangle is not one of the template's, and warns of
// the values in doubt, with the line of the first (`triangleLines` gives
// each triangle's face's line).
bool applyTemplateValues(Io& io, Template& from, const std::string& model, Mesh& mesh,
                         const std::vector<std::uint32_t>& triangleLines,
                         std::vector<Message>& notes) {
  if (mesh.faceCount == 0) {
    return true;
  }
  if (!readTemplateTriangles(io, from)) {
    return false;
  }
  io.report.values = takeValues(from.mesh, mesh);
  const ValueOrigins& origins = io.report.values;
  if (origins.same == mesh.faceCount) {
    return true;
  }
  notes.push_back({Said::kValues, model, 0, 0, valuesWords(origins)});
  if (origins.doubt != 0) {
    const std::size_t first = static_cast<std::size_t>(
        std::find(origins.evidence.begin(), origins.evidence.end(), Evidence::kInDoubt) -
        origins.evidence.begin());
    const std::uint64_t line = first < triangleLines.size() ? triangleLines[first] : 0;
    notes.push_back({Said::kValuesInDoubt, model, line, 0, doubtWords(origins.doubt, line)});
  }
  return true;
}

// Writes the four files: each whole into a new file beside its name, then,
// once all four are complete, each put in place without replacing anything.
// If one fails, those already in place are removed again.
bool writeModelFileSet(Io& io, const ModelFileNames& set, const ModelFileBytes& bytes) {
  FileSystem& files = io.files;
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    if (files.isNameTooLong(set.paths[file])) {
      return fail(io.report, Said::kNotWritten, set.asGiven[file],
                  "its name is longer than the file system takes; nothing was written");
    }
  }
  std::unique_ptr<OutputFile> outputs[kModelFileCount];
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    outputs[file] = files.createNew(set.paths[file]);
    if (!outputs[file]) {
      return fail(io.report, Said::kNotWritten, set.asGiven[file],
                  "cannot create it (does its folder exist, and may it be written?); "
                  "nothing was written");
    }
    const bool written = outputs[file]->write(bytes[file].data(), bytes[file].size());
    if (!outputs[file]->close() || !written) {
      return fail(io.report, Said::kNotWritten, set.asGiven[file],
                  "cannot write it (is the disk full?); nothing was written");
    }
  }
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    if (!outputs[file]->commit()) {
      for (std::size_t done = 0; done < file; ++done) {
        files.remove(set.paths[done]);
      }
      return fail(io.report, Said::kNotWritten, set.asGiven[file],
                  files.exists(set.paths[file])
                      ? "it has just been made by someone else; nothing was written"
                      : "cannot put it in place; nothing was written");
    }
  }
  io.report.written.assign(set.paths.begin(), set.paths.end());
  return true;
}

// The names for MODEL.obj given alone (see run.h): the set's header, and the
// template's when one stands beside it (empty otherwise).
struct BesideNames {
  std::string header;
  std::string templateHeader;
};

bool namesBeside(Io& io, const std::string& model, BesideNames& names) {
  FileSystem& files = io.files;
  const auto isFree = [&files](const std::string& header) {
    const ModelFileNames set = modelFileNamesOf(header);
    return std::none_of(set.paths.begin(), set.paths.end(),
                        [&files](const std::string& path) { return files.exists(path); });
  };
  names.header = templateBeside(model);
  if (files.exists(names.header)) {
    names.templateHeader = names.header;
  } else if (isFree(names.header)) {
    return true;
  }
  for (int number = 2; number < 10000; ++number) {
    names.header = withEnding(model, "-" + std::to_string(number) + kModelExtensions[kHeaderFile]);
    if (isFree(names.header)) {
      return true;
    }
  }
  return fail(io.report, Said::kBadNames, model,
              "there is no free name for a model file set beside it; nothing was written");
}

// Refuses names that cannot make a new set: a header that would be one of
// its own companions, or a file that exists already.
bool checkNewSet(Io& io, const ModelFileNames& set) {
  const std::string& header = set.paths[kHeaderFile];
  for (std::size_t file = kHeaderFile + 1; file < kModelFileCount; ++file) {
    if (foldedName(set.paths[file]) == foldedName(header)) {
      return fail(io.report, Said::kBadNames, header,
                  std::string("the header would be its own ") + kModelExtensions[file] +
                      " file; give it a name of its own, such as " +
                      withEnding(header, kModelExtensions[kHeaderFile]));
    }
  }
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    if (io.files.isLink(set.paths[file])) {
      return fail(io.report, Said::kBadNames, set.asGiven[file],
                  "it is a link: remove it or write elsewhere; nothing was written");
    }
    if (io.files.exists(set.paths[file])) {
      return fail(io.report, Said::kBadNames, set.asGiven[file],
                  "it exists already; nothing was written (obj2beetle never overwrites)");
    }
  }
  return true;
}

// Reads the OBJ file at `model` and maps it onto `mesh`; the faces that had
// to be fanned are counted in `fanned`, and `triangleLines`, when given,
// gives the line of each triangle's face (for the values of a template).
bool readObjModel(Io& io, const std::string& model, Mesh& mesh, FannedFaces& fanned,
                  std::vector<std::uint32_t>* triangleLines) {
  ObjData data;
  {
    std::string text;
    // A file that is no text at all is told from its start.
    if (!readOrFail(io, model, text, nullptr, mayBeObjText)) {
      return false;
    }
    ObjError error;
    if (!readObj(text, data, error)) {
      return fail(io.report, error.binary ? Said::kHeaderGivenAsObj : Said::kNotObj, model,
                  error.what, error.line, error.lastLine);
    }
  }
  if (data.positionCount() == 0 && data.faceStarts.empty()) {
    return fail(io.report, Said::kNotObj, model, "holds no vertices and no faces");
  }
  std::string what;
  if (!meshFromObj(data, mesh, fanned, what)) {
    return fail(io.report, Said::kNotObj, model, what);
  }
  if (triangleLines == nullptr) {
    return true;
  }
  // A face of n corners is n - 2 triangles, following each other.
  triangleLines->reserve(mesh.faceCount);
  for (std::size_t face = 0; face < data.faceStarts.size(); ++face) {
    const std::size_t end =
        face + 1 < data.faceStarts.size() ? data.faceStarts[face + 1] : data.corners.size();
    triangleLines->insert(triangleLines->end(), end - data.faceStarts[face] - 2,
                          data.faceLines[face]);
  }
  if (triangleLines->size() != mesh.faceCount) {
    triangleLines->clear();
  }
  return true;
}

// The warnings of a written set: faces that had to be fanned, then `notes`,
// then a model without faces.
void warn(Report& report, const std::string& model, const FannedFaces& fanned,
          const std::vector<Message>& notes, const Mesh& mesh) {
  report.fannedFaces = fanned.count;
  report.firstFannedLine = fanned.firstLine;
  if (fanned.count != 0) {
    report.say(
        {Said::kFanned, model, fanned.firstLine, 0,
         "warning: " +
             (fanned.count == 1
                  ? std::string("1 face crosses itself or has no area, so it was fanned from its "
                                "first corner")
                  : std::to_string(fanned.count) +
                        " faces cross themselves or have no area, so they were fanned from their "
                        "first corners") +
             " (the first is on this line)"});
  }
  for (const Message& note : notes) {
    report.say(note);
  }
  if (mesh.faceCount == 0) {
    report.say({Said::kNoFaces, model, 0, 0,
                "warning: no faces; the model has " + std::to_string(mesh.vertexCount) +
                    " vertices and no triangles"});
  }
}

// Writes the OBJ file `model` as the set whose header is `header`, with the
// template's bytes when there is a `templatePath`.
bool convert(Io& io, const std::string& model, const std::string& header,
             const char* templatePath) {
  const ModelFileNames set = modelFileNamesOf(header);
  if (!checkNewSet(io, set)) {
    return false;
  }
  Template from;
  const bool withTemplate = templatePath != nullptr;
  if (withTemplate) {
    from.path = templatePath;
    io.report.templateHeader = from.path;
    if (!readTemplateHeader(io, from)) {
      return false;
    }
  }
  FannedFaces fanned;
  Mesh mesh;
  std::vector<std::uint32_t> triangleLines;
  if (!readObjModel(io, model, mesh, fanned, withTemplate ? &triangleLines : nullptr)) {
    return false;
  }
  io.report.vertexCount = mesh.vertexCount;
  io.report.faceCount = mesh.faceCount;
  io.report.drawable = mesh.drawable();
  // What the run says goes out once all four files are written.
  std::vector<Message> notes;
  if (withTemplate && !applyTemplateValues(io, from, model, mesh, triangleLines, notes)) {
    return false;
  }
  if (!writeModelFileSet(io, set, encodeMesh(mesh, from.headerTail))) {
    return false;
  }
  warn(io.report, model, fanned, notes, mesh);
  return true;
}

// ".ver, .nor and .tri": the companions, as a sentence names them.
std::string companionsListed() {
  std::string listed;
  for (std::size_t file = kHeaderFile + 1; file < kModelFileCount; ++file) {
    listed += (file == kHeaderFile + 1 ? "" : file + 1 == kModelFileCount ? " and " : ", ");
    listed += kModelExtensions[file];
  }
  return listed;
}

// The run given MODEL.obj alone: the set named beside it, and what it wrote
// said.
void convertBeside(Io& io, const std::string& model) {
  BesideNames names;
  if (!namesBeside(io, model, names) ||
      !convert(io, model, names.header,
               names.templateHeader.empty() ? nullptr : names.templateHeader.c_str())) {
    return;
  }
  std::string words = "wrote " + escapedName(names.header) + " and its " + companionsListed();
  if (!names.templateHeader.empty()) {
    words += ", with " + escapedName(names.templateHeader) + " as the template";
  }
  io.report.say({Said::kWrote, std::string(), 0, 0, words});
}

}  // namespace

std::string templateBeside(const std::string& objPath) {
  return withEnding(objPath, kModelExtensions[kHeaderFile]);
}

namespace {

// What a command line asks for.
enum class Asked { kHelp, kVersion, kUsage, kBeside, kNamed };

Asked askedBy(int argc, const char* const argv[]) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    return Asked::kHelp;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    return Asked::kVersion;
  }
  if (argc == 2 && hasExtension(argv[1], kObjExtension)) {
    return Asked::kBeside;
  }
  return argc < 3 || argc > 4 || hasExtension(argv[2], kObjExtension) ? Asked::kUsage
                                                                      : Asked::kNamed;
}

}  // namespace

int runObj2Beetle(int argc, const char* const argv[], Io& io, std::ostream& output) {
  Report& report = io.report;
  report.nameLinesBy("obj2beetle");
  switch (askedBy(argc, argv)) {
    case Asked::kHelp:
      output << kUsage;
      output.flush();
      return 0;
    case Asked::kVersion:
      output << "obj2beetle " BEETLE2OBJ_VERSION "\n";
      output.flush();
      return 0;
    case Asked::kUsage:
      report.say({Said::kUsage, std::string(), 0, 0, kUsage});
      report.status = 2;
      break;
    case Asked::kBeside:
    case Asked::kNamed:
      try {
        if (argc == 2) {
          convertBeside(io, argv[1]);
        } else {
          convert(io, argv[1], argv[2], argc > 3 ? argv[3] : nullptr);
        }
      } catch (const std::bad_alloc&) {
        fail(report, Said::kOutOfMemory, argv[1], "the model does not fit in memory");
      }
      break;
  }
  report.flush();
  return report.status;
}
