#include "obj2beetle/run.h"

#include <algorithm>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "model/byte_order.h"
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

// A failure the run reports and ends with.
struct Failure {
  std::string file;
  std::string what;
  std::size_t line = 0;
  // Where the statement at fault ended, when '\\' continued it past `line`.
  std::size_t lastLine = 0;
};

// Reads a whole file into `bytes`, or fails naming `shown` (the path as the
// user wrote it). An empty file fails with `emptyMessage` when there is one.
// With `refusal`, the file's start is read first, and the file is refused
// with what `refusal` says of it, if anything, before the rest is read.
void readOrFail(FileSystem& files, const std::string& path, const std::string& shown,
                std::string& bytes, const char* emptyMessage,
                std::string (*refusal)(std::string_view start) = nullptr) {
  std::string refused;
  const AcceptStart acceptStart = [&refused, refusal](const std::uint8_t* start,
                                                      std::uint32_t count) {
    refused = refusal(std::string_view(reinterpret_cast<const char*>(start), count));
    return refused.empty();
  };
  switch (readWhole(
      files, path,
      [&bytes](std::uint32_t size) {
        bytes.assign(size, '\0');
        return reinterpret_cast<std::uint8_t*>(&bytes[0]);
      },
      refusal != nullptr ? acceptStart : nullptr)) {
    case WholeFile::kRead:
      return;
    case WholeFile::kCannotOpen:
      throw Failure{shown, "cannot open it: it is missing, is not a file, or may not be read"};
    case WholeFile::kEmpty:
      if (emptyMessage != nullptr) {
        throw Failure{shown, emptyMessage};
      }
      bytes.clear();
      return;
    case WholeFile::kTooLarge:
      throw Failure{shown, "is 4 GiB or larger; obj2beetle reads files below 4 GiB"};
    case WholeFile::kRefused:
      throw Failure{shown, refused};
    case WholeFile::kSizeUnknown:
    case WholeFile::kShortRead:
    case WholeFile::kCloseFailed:
      break;
  }
  throw Failure{shown, "cannot read it whole"};
}

// A name that the naming rules build from `given` (its folder, its base name
// and `ending`) as the user would write it: with the folder as given.
std::string shownAs(const std::string& given, const std::string& ending) {
  return givenFolderOf(given) + baseNameOf(given) + ending;
}

// Whether a path's file name ends in ".obj", in any case.
bool namesAnObjFile(const std::string& path) {
  const std::string name = fileNameOf(path);
  return name.size() >= 4 && foldedName(name.substr(name.size() - 4)) == ".obj";
}

// The little-endian u32 at `at` of a file's bytes (below 4 GiB, as read).
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
  std::uint32_t cursor = static_cast<std::uint32_t>(at);
  return readU32(reinterpret_cast<const std::uint8_t*>(bytes.data()), cursor);
}

// The template's header: read and checked before the OBJ file, so that a
// wrong template is said at once.
std::string readTemplateHeader(FileSystem& files, const std::string& path) {
  std::string header;
  readOrFail(files, path, path, header, "it is empty: a header holds at least 8 bytes");
  if (header.size() < kHeaderSize) {
    throw Failure{path, "it is shorter than the 8 bytes of a header"};
  }
  return header;
}

// A companion of the template read whole: it must hold `count` records of
// `recordSize` bytes.
std::string readTemplateCompanion(FileSystem& files, const ModelFileNames& set, std::size_t file,
                                  std::uint32_t count, std::uint64_t recordSize,
                                  const char* counted) {
  const std::string& shown = set.shown[file];
  std::string bytes;
  readOrFail(files, set.paths[file], shown, bytes,
             (std::string("it is empty, but its header counts ") + counted).c_str());
  if (bytes.size() / recordSize < count) {
    throw Failure{shown, "it is shorter than its " + std::to_string(count) + " records of " +
                             std::to_string(recordSize) + " bytes"};
  }
  return bytes;
}

// The positions and triangles of the template, which lend the new triangles
// their values.
TemplateTriangles readTemplateTriangles(FileSystem& files, const ModelFileNames& set,
                                        const std::string& header) {
  const std::uint32_t vertices = u32At(header, 0);
  const std::uint32_t faces = u32At(header, 4);
  TemplateTriangles from;
  if (faces == 0) {
    return from;
  }
  if (vertices != 0) {
    const std::string ver =
        readTemplateCompanion(files, set, kVertexFile, vertices, kVertexRecordSize, "vertices");
    // Indices of 16 bits reach no further.
    const std::size_t used = std::min<std::size_t>(vertices, kMaxVertices);
    from.positions.resize(3 * used);
    from.texCoords.resize(2 * used);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(ver.data());
    for (std::size_t v = 0; v < used; ++v) {
      std::uint32_t cursor = static_cast<std::uint32_t>(kVertexRecordSize * v);
      for (int axis = 0; axis < 3; ++axis) {
        from.positions[3 * v + axis] = readF32(bytes, cursor);
      }
      from.texCoords[2 * v] = readF32(bytes, cursor);
      from.texCoords[2 * v + 1] = readF32(bytes, cursor);
    }
  }
  const std::string tri =
      readTemplateCompanion(files, set, kTriangleFile, faces, kTriangleRecordSize, "triangles");
  from.positionIndices.resize(3 * std::size_t{faces});
  from.attributeIndices.resize(3 * std::size_t{faces});
  from.values.resize(faces);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(tri.data());
  for (std::size_t f = 0; f < faces; ++f) {
    std::uint32_t cursor = static_cast<std::uint32_t>(kTriangleRecordSize * f);
    for (int k = 0; k < 3; ++k) {
      from.positionIndices[3 * f + k] = readU16(bytes, cursor);
      from.attributeIndices[3 * f + k] = readU16(bytes, cursor);
    }
    from.values[f] = readU32(bytes, cursor);
  }
  return from;
}

// "1 triangle" or "2 triangles".
std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Gives the triangles the template's values by where they lie; says how, on
// `notes`, when any triangle is not one of the template's.
void applyTemplateValues(FileSystem& files, const std::string& path, const std::string& header,
                         const std::string& model, Mesh& mesh, std::ostream& notes) {
  if (mesh.faceCount == 0) {
    return;
  }
  const ValueOrigins origins =
      takeValues(readTemplateTriangles(files, modelFileNamesOf(path), header), mesh);
  if (origins.same == mesh.faceCount) {
    return;
  }
  notes << "obj2beetle: " << shownName(model)
        << ": values: " << counted(origins.same, "triangle", "triangles") << " as in the template, "
        << origins.texture << " by " << (origins.texture == 1 ? "its" : "their")
        << " texture coordinates, " << origins.split << " split from one, "
        << counted(origins.nearest, "new one takes its nearest's", "new ones take their nearest's");
  if (origins.none != 0) {
    notes << ", "
          << counted(origins.none, "has no template triangle and is 0",
                     "have no template triangle and are 0");
  }
  notes << '\n';
  // Taken from the nearest, a value is a guess: said plainly when it is
  // more than one in ten.
  if (origins.nearest * 10 > mesh.faceCount) {
    notes << "obj2beetle: " << shownName(model) << ": " << origins.nearest << " of "
          << counted(mesh.faceCount, "triangle", "triangles")
          << (origins.nearest == 1
                  ? " lies on no template triangle and has new texture coordinates; it took "
                  : " lie on no template triangle and have new texture coordinates; each took ")
          << "the value of the nearest, which may be wrong\n";
  }
}

// Writes the four files: each whole into a new file beside its name, then,
// once all four are complete, each put in place without replacing anything.
// If one fails, those already in place are removed again.
void writeModelFileSet(FileSystem& files, const ModelFileNames& set, const ModelFileBytes& bytes) {
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    if (files.isNameTooLong(set.paths[file])) {
      throw Failure{set.shown[file],
                    "its name is longer than the file system takes; nothing was written"};
    }
  }
  std::unique_ptr<OutputFile> outputs[kModelFileCount];
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    outputs[file] = files.createNew(set.paths[file]);
    if (!outputs[file]) {
      throw Failure{set.shown[file],
                    "cannot create it (does its folder exist, and may it be written?); "
                    "nothing was written"};
    }
    const bool written = outputs[file]->write(bytes[file].data(), bytes[file].size());
    if (!outputs[file]->close() || !written) {
      throw Failure{set.shown[file], "cannot write it (is the disk full?); nothing was written"};
    }
  }
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    if (!outputs[file]->commit()) {
      for (std::size_t done = 0; done < file; ++done) {
        files.remove(set.paths[done]);
      }
      throw Failure{set.shown[file],
                    files.exists(set.paths[file])
                        ? "it has just been made by someone else; nothing was written"
                        : "cannot put it in place; nothing was written"};
    }
  }
}

// The names for MODEL.obj given alone (see run.h): the set's header, and the
// template's when one stands beside it (empty otherwise).
struct BesideNames {
  std::string header;
  std::string templateHeader;
};

BesideNames namesBeside(FileSystem& files, const std::string& model) {
  const auto isFree = [&files](const std::string& header) {
    const ModelFileNames set = modelFileNamesOf(header);
    return std::none_of(set.paths.begin(), set.paths.end(),
                        [&files](const std::string& path) { return files.exists(path); });
  };
  BesideNames names;
  names.header = shownAs(model, kModelExtensions[kHeaderFile]);
  if (files.exists(names.header)) {
    names.templateHeader = names.header;
  } else if (isFree(names.header)) {
    return names;
  }
  for (int number = 2; number < 10000; ++number) {
    names.header = shownAs(model, "-" + std::to_string(number) + kModelExtensions[kHeaderFile]);
    if (isFree(names.header)) {
      return names;
    }
  }
  throw Failure{model, "there is no free name for a model file set beside it; nothing was written"};
}

// Refuses names that cannot make a new set: a header that would be one of
// its own companions, or a file that exists already.
void checkNewSet(FileSystem& files, const ModelFileNames& set) {
  const std::string& header = set.paths[kHeaderFile];
  for (std::size_t file = kHeaderFile + 1; file < kModelFileCount; ++file) {
    if (foldedName(set.paths[file]) == foldedName(header)) {
      throw Failure{header, std::string("the header would be its own ") + kModelExtensions[file] +
                                " file; give it a name of its own, such as " +
                                shownAs(header, kModelExtensions[kHeaderFile])};
    }
  }
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    if (files.exists(set.paths[file])) {
      throw Failure{set.shown[file],
                    "it exists already; nothing was written (obj2beetle never overwrites)"};
    }
  }
}

// Reads the OBJ file at `model` and maps it onto a mesh; the faces that had
// to be fanned are counted in `fanned`.
Mesh readObjModel(FileSystem& files, const std::string& model, FannedFaces& fanned) {
  ObjData data;
  {
    std::string text;
    // A file that is no text at all is told from its start.
    readOrFail(files, model, model, text, nullptr, notObjText);
    ObjError error;
    if (!readObj(text, data, error)) {
      throw Failure{model, error.what, error.line, error.lastLine};
    }
  }
  if (data.positionCount() == 0 && data.faceStarts.empty()) {
    throw Failure{model, "holds no vertices and no faces"};
  }
  Mesh mesh;
  std::string what;
  if (!meshFromObj(data, mesh, fanned, what)) {
    throw Failure{model, what};
  }
  return mesh;
}

// The warnings of a written set: faces that had to be fanned, then `notes`,
// then a model without faces.
void warn(const std::string& model, const FannedFaces& fanned, const std::string& notes,
          const Mesh& mesh, std::ostream& errors) {
  if (fanned.count != 0) {
    errors << "obj2beetle: " << shownName(model) << ':' << fanned.firstLine << ": warning: "
           << (fanned.count == 1
                   ? "1 face crosses itself or has no area, so it was fanned from its first corner"
                   : std::to_string(fanned.count) +
                         " faces cross themselves or have no area, so they were fanned from their "
                         "first corners")
           << " (the first is on this line)\n";
  }
  errors << notes;
  if (mesh.faceCount == 0) {
    errors << "obj2beetle: " << shownName(model) << ": warning: no faces; the model has "
           << mesh.vertexCount << " vertices and no triangles\n";
  }
}

// Writes the OBJ file `model` as the set whose header is `header`, with the
// template's bytes when there is a `templatePath`; its warnings go to
// `errors`.
void convert(const std::string& model, const std::string& header, const char* templatePath,
             FileSystem& files, std::ostream& errors) {
  const ModelFileNames set = modelFileNamesOf(header);
  checkNewSet(files, set);
  const bool withTemplate = templatePath != nullptr;
  const std::string templateHeader =
      withTemplate ? readTemplateHeader(files, templatePath) : std::string();
  FannedFaces fanned;
  Mesh mesh = readObjModel(files, model, fanned);
  // What the run says goes out once all four files are written.
  std::ostringstream notes;
  if (withTemplate) {
    applyTemplateValues(files, templatePath, templateHeader, model, mesh, notes);
  }
  const std::string headerTail = withTemplate ? templateHeader.substr(kHeaderSize) : std::string();
  writeModelFileSet(files, set, encodeMesh(mesh, headerTail));
  warn(model, fanned, notes.str(), mesh, errors);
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

}  // namespace

int runObj2Beetle(int argc, const char* const argv[], Io& io, std::ostream& output) {
  std::ostream& errors = io.messages;
  if (argc == 2 && std::string(argv[1]) == "--help") {
    output << kUsage;
    output.flush();
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--version") {
    output << "obj2beetle " BEETLE2OBJ_VERSION "\n";
    output.flush();
    return 0;
  }
  const bool beside = argc == 2 && namesAnObjFile(argv[1]);
  if (!beside && (argc < 3 || argc > 4 || namesAnObjFile(argv[2]))) {
    errors << kUsage;
    errors.flush();
    return 2;
  }
  int status = 0;
  try {
    if (beside) {
      const BesideNames names = namesBeside(io.files, argv[1]);
      convert(argv[1], names.header,
              names.templateHeader.empty() ? nullptr : names.templateHeader.c_str(), io.files,
              errors);
      errors << "obj2beetle: wrote " << shownName(names.header) << " and its "
             << companionsListed();
      if (!names.templateHeader.empty()) {
        errors << ", with " << shownName(names.templateHeader) << " as the template";
      }
      errors << '\n';
    } else {
      convert(argv[1], argv[2], argc > 3 ? argv[3] : nullptr, io.files, errors);
    }
  } catch (const Failure& failure) {
    errors << "obj2beetle: " << shownName(failure.file);
    if (failure.line != 0) {
      errors << ':' << failure.line;
    }
    if (failure.lastLine > failure.line) {
      errors << " (continued to line " << failure.lastLine << ')';
    }
    errors << ": " << failure.what << '\n';
    status = 1;
  } catch (const std::bad_alloc&) {
    errors << "obj2beetle: " << shownName(argv[1]) << ": the model does not fit in memory\n";
    status = 1;
  }
  errors.flush();
  return status;
}
