// The page's way into the programs, for JavaScript (embind):
//
//   const page = new module.Page();
//   page.give("car.inf", bytes);          // Uint8Array, for every file given
//   const report = page.convert("car.inf");   // what the run did: see reportValue
//   const report = page.writeBack("car.obj"); // the same for the way back
//   page.writtenNames();                  // what the runs wrote, not yet taken
//   const bytes = page.take(name);        // Uint8Array or null
//   module.foldedName(name);              // names compared as Windows does
//   module.modelFiles();                  // [{extension, holds}], the header's first
//   module.hasExtension(name, ".obj");    // in any case
//
// Both runs are the programs' own, on the page's files (web/page_files.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "app/run.h"
#include "model/mesh.h"
#include "model/model_format.h"
#include "model/names.h"
#include "model/open_model.h"
#include "model/union_find.h"
#include "obj/number_format.h"
#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "web/page_files.h"

namespace {

// The name JavaScript knows a kind of message by.
const char* kindName(Said kind) {
  switch (kind) {
    case Said::kCannotOpen:
      return "cannotOpen";
    case Said::kEmpty:
      return "empty";
    case Said::kCannotCopy:
      return "cannotCopy";
    case Said::kHeaderTooShort:
      return "headerTooShort";
    case Said::kFileTooShort:
      return "fileTooShort";
    case Said::kCannotCreate:
      return "cannotCreate";
    case Said::kCannotWrite:
      return "cannotWrite";
    case Said::kWouldReplace:
      return "wouldReplace";
    case Said::kOutputIsLink:
      return "outputIsLink";
    case Said::kOutOfMemory:
      return "outOfMemory";
    case Said::kUsage:
      return "usage";
    case Said::kCannotRead:
      return "cannotRead";
    case Said::kNotObj:
      return "notObj";
    case Said::kHeaderGivenAsObj:
      return "headerGivenAsObj";
    case Said::kBadTemplate:
      return "badTemplate";
    case Said::kBadNames:
      return "badNames";
    case Said::kNotWritten:
      return "notWritten";
    case Said::kFanned:
      return "fanned";
    case Said::kValues:
      return "values";
    case Said::kValuesInDoubt:
      return "valuesInDoubt";
    case Said::kNoFaces:
      return "noFaces";
    case Said::kWrote:
      return "wrote";
  }
  return "";
}

emscripten::val strings(const std::vector<std::string>& values) {
  emscripten::val array = emscripten::val::array();
  for (const std::string& value : values) {
    array.call<void>("push", value);
  }
  return array;
}

// What decided each triangle's value, by name.
emscripten::val evidenceNames(const std::vector<Evidence>& evidence) {
  static const char* const kNames[] = {"same",    "texture", "order", "lyingOn",
                                       "nearest", "inDoubt", "none"};
  emscripten::val array = emscripten::val::array();
  for (const Evidence e : evidence) {
    array.call<void>("push", std::string(kNames[static_cast<int>(e)]));
  }
  return array;
}

// A run's record for JavaScript: {status, messages: [{kind, file, line,
// lastLine, words, printed}], linesNameFiles, written, missing,
// templateHeader, values: {same, texture, order, split, nearest, doubt, none,
// evidence: one name per triangle},
// fannedFaces, firstFannedLine, vertexCount, faceCount, drawable}.
emscripten::val reportValue(const Report& report) {
  emscripten::val messages = emscripten::val::array();
  for (const Message& message : report.messages()) {
    emscripten::val value = emscripten::val::object();
    value.set("kind", std::string(kindName(message.kind)));
    value.set("file", message.file);
    value.set("line", static_cast<double>(message.line));
    value.set("lastLine", static_cast<double>(message.lastLine));
    value.set("words", message.words);
    value.set("printed", report.printedLine(message));
    messages.call<void>("push", value);
  }
  emscripten::val value = emscripten::val::object();
  value.set("status", report.status);
  value.set("messages", messages);
  value.set("linesNameFiles", report.linesNameFiles());
  value.set("written", strings(report.written));
  value.set("missing", strings(report.missing));
  value.set("templateHeader", report.templateHeader);
  emscripten::val values = emscripten::val::object();
  values.set("same", static_cast<double>(report.values.same));
  values.set("texture", static_cast<double>(report.values.texture));
  values.set("order", static_cast<double>(report.values.order));
  values.set("split", static_cast<double>(report.values.split));
  values.set("nearest", static_cast<double>(report.values.nearest));
  values.set("doubt", static_cast<double>(report.values.doubt));
  values.set("none", static_cast<double>(report.values.none));
  values.set("evidence", evidenceNames(report.values.evidence));
  value.set("values", values);
  value.set("fannedFaces", static_cast<double>(report.fannedFaces));
  value.set("firstFannedLine", static_cast<double>(report.firstFannedLine));
  value.set("vertexCount", report.vertexCount);
  value.set("faceCount", report.faceCount);
  value.set("drawable", report.drawable);
  return value;
}

// The files of the set whose header is `header`, in their order:
// [{path, extension, holds, missing}], `missing` when the run looked for it
// and could not open it.
emscripten::val setValue(const std::string& header, const Report& report) {
  const ModelFileNames set = modelFileNamesOf(header);
  emscripten::val files = emscripten::val::array();
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    emscripten::val value = emscripten::val::object();
    value.set("path", set.paths[file]);
    value.set("extension", std::string(kModelExtensions[file]));
    value.set("holds", std::string(kModelFileHolds[file]));
    value.set("missing", std::find(report.missing.begin(), report.missing.end(), set.paths[file]) !=
                             report.missing.end());
    files.call<void>("push", value);
  }
  return files;
}

// What the preview draws of a mesh: per corner, in the order the converter
// writes them, its position, its normal and its texture coordinates (none
// where the mesh has none), and per triangle its value.
struct DrawnCorners {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<float> texCoords;
  std::vector<std::uint32_t> values;
  std::vector<std::uint32_t> numbers;  // each drawn triangle's place in the .tri, from 0
  std::vector<std::uint32_t> parts;    // and its part (see partsOf)
  std::uint64_t triangles = 0;
};

// The part of each vertex: the vertices that triangles join, through the
// corners they share, are one part, named by its lowest vertex. Corners
// past the vertices are left out.
std::vector<std::uint32_t> partsOf(const Mesh& mesh) {
  UnionFind joined(mesh.vertexCount);
  for (std::uint64_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* p = &mesh.positionIndices[3 * f];
    if (std::max({p[0], p[1], p[2]}) < mesh.vertexCount) {
      joined.join(p[0], p[1]);
      joined.join(p[0], p[2]);
    }
  }
  std::vector<std::uint32_t> part(mesh.vertexCount);
  for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
    part[v] = joined.root(v);
  }
  return part;
}

// The most triangles the preview draws of one model.
constexpr std::uint64_t kMostDrawn = 400000;

// At most kMostDrawn triangles, evenly chosen; a triangle whose indices
// reach past the vertices (the converter writes such indices) is left out.
DrawnCorners drawnCorners(const Mesh& mesh) {
  const std::uint64_t faces = mesh.faceCount;
  const std::uint64_t step = (faces + kMostDrawn - 1) / kMostDrawn;
  const bool normals = mesh.normals != nullptr;
  const bool texCoords = mesh.texCoords != nullptr;
  DrawnCorners drawn;
  drawn.positions.reserve(9 * (faces / step + 1));
  if (normals) {
    drawn.normals.reserve(drawn.positions.capacity());
  }
  if (texCoords) {
    drawn.texCoords.reserve(6 * (faces / step + 1));
  }
  drawn.values.reserve(faces / step + 1);
  drawn.numbers.reserve(faces / step + 1);
  drawn.parts.reserve(faces / step + 1);
  const std::vector<std::uint32_t> part = partsOf(mesh);
  for (std::uint64_t f = 0; f < faces; f += step) {
    const std::uint16_t* p = &mesh.positionIndices[3 * f];
    const std::uint16_t* a = &mesh.attributeIndices[3 * f];
    if (std::max({p[0], p[1], p[2]}) >= mesh.vertexCount ||
        ((normals || texCoords) && std::max({a[0], a[1], a[2]}) >= mesh.vertexCount)) {
      continue;
    }
    for (const int k : kCornerOrder) {
      drawn.positions.insert(drawn.positions.end(), &mesh.positions[3 * p[k]],
                             &mesh.positions[3 * p[k] + 3]);
      if (normals) {
        drawn.normals.insert(drawn.normals.end(), &mesh.normals[3 * a[k]],
                             &mesh.normals[3 * a[k] + 3]);
      }
      if (texCoords) {
        drawn.texCoords.insert(drawn.texCoords.end(), &mesh.texCoords[2 * a[k]],
                               &mesh.texCoords[2 * a[k] + 2]);
      }
    }
    drawn.values.push_back(mesh.faceValues[f]);
    drawn.numbers.push_back(static_cast<std::uint32_t>(f));
    drawn.parts.push_back(part[p[0]]);
    ++drawn.triangles;
  }
  return drawn;
}

// The values of a model's triangles, each with its count of triangles, the
// commonest first (the lower of equally common ones first).
struct ValueLegend {
  std::vector<std::uint32_t> values;
  std::vector<std::uint32_t> counts;
};

ValueLegend valueLegend(const Mesh& mesh) {
  std::vector<std::uint32_t> sorted(mesh.faceValues.get(), mesh.faceValues.get() + mesh.faceCount);
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counted;
  for (std::size_t k = 0; k < sorted.size();) {
    std::size_t end = k;
    while (end < sorted.size() && sorted[end] == sorted[k]) {
      ++end;
    }
    counted.emplace_back(sorted[k], static_cast<std::uint32_t>(end - k));
    k = end;
  }
  std::stable_sort(counted.begin(), counted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  ValueLegend legend;
  for (const auto& [value, count] : counted) {
    legend.values.push_back(value);
    legend.counts.push_back(count);
  }
  return legend;
}

// The least and the greatest x, y and z of a mesh's vertices (those that
// are finite), or nothing when it has none.
std::vector<double> extentOf(const Mesh& mesh) {
  std::vector<double> extent;
  for (std::size_t v = 0; v < mesh.vertexCount; ++v) {
    const float* p = &mesh.positions[3 * v];
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      continue;
    }
    if (extent.empty()) {
      extent = {p[0], p[1], p[2], p[0], p[1], p[2]};
    }
    for (int axis = 0; axis < 3; ++axis) {
      extent[axis] = std::min<double>(extent[axis], p[axis]);
      extent[3 + axis] = std::max<double>(extent[3 + axis], p[axis]);
    }
  }
  return extent;
}

// A number as the OBJ writer writes a coordinate: six decimals, the exact
// value rounded, an exact tie to the even digit.
std::string coordinateText(float value) {
  char text[kMaxCoordinateLength + 8];
  const char* end = formatCoordinate(text, value);
  return std::string(text, static_cast<std::size_t>(end - text));
}

// Each number as coordinateText writes it.
emscripten::val formatCoordinates(const emscripten::val& numbers) {
  const std::vector<float> values = emscripten::vecFromJSArray<float>(numbers);
  emscripten::val texts = emscripten::val::array();
  for (const float value : values) {
    texts.call<void>("push", coordinateText(value));
  }
  return texts;
}

class Page {
 public:
  void give(const std::string& name, const std::string& bytes) { files_.give(name, bytes); }

  // Runs the converter on the given header: its report (reportValue), with
  // the set's files (setValue) as `set`.
  emscripten::val convert(const std::string& header) {
    std::ostringstream printed;
    Report report(printed);
    Io io{files_, report};
    const char* const argv[] = {"beetle2obj", header.c_str()};
    runConversion(2, argv, io, [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) {
      return std::string();
    });
    emscripten::val value = reportValue(report);
    value.set("set", setValue(header, report));
    return value;
  }

  // The model of a header as the preview draws it, from the converter's own
  // loader: per corner, in the order the converter writes them (kCornerOrder),
  // its position, its normal and its texture coordinates (null where the set
  // has none), and per triangle its value; at most kMostDrawn triangles,
  // evenly chosen. With the model's extent ([x, y, z least, then greatest]),
  // and all its values with their counts, the commonest first; each drawn
  // triangle's place in the .tri and its part (the triangles joined to it
  // through shared corners, by a number). Null when there is nothing to draw.
  // {vertexCount, triangleCount, drawnTriangles, positions, normals,
  //  texCoords, values, numbers, parts, extent, legendValues, legendCounts}
  emscripten::val geometry(const std::string& header) {
    std::ostringstream quiet;
    Report report(quiet);
    Io io{files_, report};
    Mesh mesh;
    if (!openModel(io, header, mesh) || !mesh.drawable()) {
      return emscripten::val::null();
    }
    const DrawnCorners drawn = drawnCorners(mesh);
    emscripten::val value = emscripten::val::object();
    value.set("vertexCount", mesh.vertexCount);
    value.set("triangleCount", mesh.faceCount);
    value.set("drawnTriangles", static_cast<double>(drawn.triangles));
    value.set("positions", floats(drawn.positions));
    value.set("normals", mesh.normals ? floats(drawn.normals) : emscripten::val::null());
    value.set("texCoords", mesh.texCoords ? floats(drawn.texCoords) : emscripten::val::null());
    value.set("values", unsignedInts(drawn.values));
    value.set("numbers", unsignedInts(drawn.numbers));
    value.set("parts", unsignedInts(drawn.parts));
    const std::vector<double> bounds = extentOf(mesh);
    emscripten::val extent = emscripten::val::array();
    for (const double bound : bounds) {
      extent.call<void>("push", bound);
    }
    value.set("extent", extent);
    // The size along each axis, the extent's length as a float, as the OBJ
    // writer writes a coordinate.
    emscripten::val size = emscripten::val::array();
    for (std::size_t axis = 0; bounds.size() == 6 && axis < 3; ++axis) {
      size.call<void>("push", coordinateText(static_cast<float>(bounds[3 + axis] - bounds[axis])));
    }
    value.set("size", size);
    const ValueLegend legend = valueLegend(mesh);
    value.set("legendValues", unsignedInts(legend.values));
    value.set("legendCounts", unsignedInts(legend.counts));
    return value;
  }

  // Writes the given OBJ file back, as obj2beetle does, as BASE.inf and
  // its companions (BASE its base name, in no folder), with the template
  // obj2beetle takes beside it (templateBeside), or else, when it is the
  // only OBJ file given with only one header, that header: the run's report
  // (reportValue).
  emscripten::val writeBack(const std::string& obj) {
    std::vector<std::string> strings = {"obj2beetle", obj,
                                        baseNameOf(obj) + kModelExtensions[kHeaderFile]};
    const std::string templateHeader = templateOf(obj);
    if (!templateHeader.empty()) {
      strings.push_back(templateHeader);
    }
    const Arguments argv(strings);
    std::ostringstream output;
    std::ostringstream printed;
    Report report(printed);
    Io io{files_, report};
    runObj2Beetle(argv.count(), argv.values(), io, output);
    return reportValue(report);
  }

  // The paths written and not yet taken, as a JS array.
  emscripten::val writtenNames() const {
    emscripten::val names = emscripten::val::array();
    for (const std::string& name : files_.writtenNames()) {
      names.call<void>("push", name);
    }
    return names;
  }

  // A written file's bytes, handed over (null when there is none).
  emscripten::val take(const std::string& path) {
    std::string bytes;
    if (!files_.take(path, bytes)) {
      return emscripten::val::null();
    }
    emscripten::val array = emscripten::val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set",
                     emscripten::val(emscripten::typed_memory_view(
                         bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()))));
    return array;
  }

 private:
  static emscripten::val unsignedInts(const std::vector<std::uint32_t>& values) {
    return emscripten::val::global("Uint32Array")
        .new_(emscripten::typed_memory_view(values.size(), values.data()));
  }

  static emscripten::val floats(const std::vector<float>& values) {
    return emscripten::val::global("Float32Array")
        .new_(emscripten::typed_memory_view(values.size(), values.data()));
  }

  // The given files whose names end in `extension`.
  std::vector<std::string> givenWith(const char* extension) const {
    std::vector<std::string> names;
    for (const std::string& name : files_.givenNames()) {
      if (hasExtension(name, extension)) {
        names.push_back(name);
      }
    }
    return names;
  }

  std::string templateOf(const std::string& obj) const {
    const std::string beside = files_.find(templateBeside(obj));
    if (!beside.empty()) {
      return beside;
    }
    const std::vector<std::string> headers = givenWith(kModelExtensions[kHeaderFile]);
    return headers.size() == 1 && givenWith(kObjExtension).size() == 1 ? headers[0] : std::string();
  }

  PageFiles files_;
};

// The files of a set, the header first: [{extension, holds}].
emscripten::val modelFiles() {
  emscripten::val files = emscripten::val::array();
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    emscripten::val value = emscripten::val::object();
    value.set("extension", std::string(kModelExtensions[file]));
    value.set("holds", std::string(kModelFileHolds[file]));
    files.call<void>("push", value);
  }
  return files;
}

bool endsIn(const std::string& path, const std::string& extension) {
  return hasExtension(path, extension.c_str());
}

}  // namespace

EMSCRIPTEN_BINDINGS(page) {
  emscripten::function("baseNameOf", &baseNameOf);
  emscripten::function("fileNameOf", &fileNameOf);
  emscripten::function("givenFolderOf", &givenFolderOf);
  emscripten::function("foldedName", &foldedName);
  emscripten::function("objPathOf", &objPathOf);
  emscripten::function(
      "companionPathOf",
      emscripten::select_overload<std::string(const std::string&, const std::string&)>(
          &companionPathOf));
  emscripten::function("modelFiles", &modelFiles);
  emscripten::function("formatCoordinates", &formatCoordinates);
  emscripten::function("hasExtension", &endsIn);
  emscripten::constant("objExtension", std::string(kObjExtension));
  emscripten::class_<Page>("Page")
      .constructor<>()
      .function("give", &Page::give)
      .function("convert", &Page::convert)
      .function("geometry", &Page::geometry)
      .function("writeBack", &Page::writeBack)
      .function("writtenNames", &Page::writtenNames)
      .function("take", &Page::take);
}
