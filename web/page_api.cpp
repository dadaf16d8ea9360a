// The page's way into the programs, for JavaScript (embind):
//
//   const page = new module.Page();
//   page.give("car.inf", bytes);          // Uint8Array, for every file given
//   const { status, messages, lines, missing } = page.convert("car.inf");
//       // lines: [{file, text}], each message line with the file it
//       // concerns; missing: the paths it looked for and was not given
//   const { status, messages } = page.writeBack(["car.obj", "car.inf", "old/car.inf"]);
//   page.writtenNames();                  // what the runs wrote, not yet taken
//   const bytes = page.take(name);        // Uint8Array or null
//   module.foldedName(name);              // names compared as Windows does
//
// Both runs are the programs' own, on the page's files (web/page_files.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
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
#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "web/page_files.h"

namespace {

// The lines a run writes, each with the path the run last opened or created
// when the line began: the file the message is about.
class TaggedLines final : public std::streambuf {
 public:
  explicit TaggedLines(const PageFiles& files) : files_(files) {}

  // All that was written, as it was written.
  std::string text() const {
    std::string all;
    for (const auto& line : lines_) {
      all += line.second;
    }
    return all;
  }

  emscripten::val lines() const {
    emscripten::val array = emscripten::val::array();
    for (const auto& [file, text] : lines_) {
      emscripten::val line = emscripten::val::object();
      line.set("file", file);
      line.set("text", text);
      array.call<void>("push", line);
    }
    return array;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      put(traits_type::to_char_type(c));
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    for (std::streamsize k = 0; k < count; ++k) {
      put(bytes[k]);
    }
    return count;
  }

 private:
  void put(char c) {
    if (atLineStart_) {
      lines_.emplace_back(files_.lastPath(), std::string());
      atLineStart_ = false;
    }
    lines_.back().second += c;
    atLineStart_ = c == '\n';
  }

  const PageFiles& files_;
  std::vector<std::pair<std::string, std::string>> lines_;
  bool atLineStart_ = true;
};

// What the preview draws of a mesh: per corner, in the order the converter
// writes them, its position and its normal (none where the mesh has no
// normals).
struct DrawnCorners {
  std::vector<float> positions;
  std::vector<float> normals;
  std::uint64_t triangles = 0;
};

// The most triangles the preview draws of one model.
constexpr std::uint64_t kMostDrawn = 400000;

// At most kMostDrawn triangles, evenly chosen; a triangle whose indices
// reach past the vertices (the converter writes such indices) is left out.
DrawnCorners drawnCorners(const Mesh& mesh) {
  const std::uint64_t faces = mesh.faceCount;
  const std::uint64_t step = (faces + kMostDrawn - 1) / kMostDrawn;
  const bool normals = mesh.normals != nullptr;
  DrawnCorners drawn;
  drawn.positions.reserve(9 * (faces / step + 1));
  if (normals) {
    drawn.normals.reserve(drawn.positions.capacity());
  }
  for (std::uint64_t f = 0; f < faces; f += step) {
    const std::uint16_t* p = &mesh.positionIndices[3 * f];
    const std::uint16_t* a = &mesh.attributeIndices[3 * f];
    if (std::max({p[0], p[1], p[2]}) >= mesh.vertexCount ||
        (normals && std::max({a[0], a[1], a[2]}) >= mesh.vertexCount)) {
      continue;
    }
    for (const int k : kCornerOrder) {
      drawn.positions.insert(drawn.positions.end(), &mesh.positions[3 * p[k]],
                             &mesh.positions[3 * p[k] + 3]);
      if (normals) {
        drawn.normals.insert(drawn.normals.end(), &mesh.normals[3 * a[k]],
                             &mesh.normals[3 * a[k] + 3]);
      }
    }
    ++drawn.triangles;
  }
  return drawn;
}

class Page {
 public:
  void give(const std::string& name, const std::string& bytes) { files_.give(name, bytes); }

  // Runs the converter on the given header: {status, messages, lines,
  // missing}.
  emscripten::val convert(const std::string& header) {
    files_.beginRun();
    TaggedLines tagged(files_);
    std::ostream out(&tagged);
    Io io{files_, out};
    const char* const argv[] = {"beetle2obj", header.c_str()};
    const int status = runConversion(
        2, argv, io,
        [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) { return std::string(); });
    out.flush();
    emscripten::val value = result(status, tagged.text());
    value.set("lines", tagged.lines());
    emscripten::val missing = emscripten::val::array();
    for (const std::string& path : files_.missingPaths()) {
      missing.call<void>("push", path);
    }
    value.set("missing", missing);
    return value;
  }

  // The model of a header as the preview draws it, from the converter's own
  // loader: per corner, in the order the converter writes them (kCornerOrder),
  // its position and its normal (null where the set has no normals); at
  // most kMostDrawn triangles, evenly chosen. Null when there is nothing to
  // draw. {vertexCount, triangleCount, drawnTriangles, positions, normals}
  emscripten::val geometry(const std::string& header) {
    std::ostringstream quiet;
    Io io{files_, quiet};
    Mesh mesh;
    if (!openModel(io, header, mesh) || !mesh.positions || !mesh.positionIndices ||
        mesh.faceCount == 0) {
      return emscripten::val::null();
    }
    const DrawnCorners drawn = drawnCorners(mesh);
    emscripten::val value = emscripten::val::object();
    value.set("vertexCount", mesh.vertexCount);
    value.set("triangleCount", mesh.faceCount);
    value.set("drawnTriangles", static_cast<double>(drawn.triangles));
    value.set("positions", floats(drawn.positions));
    value.set("normals", mesh.normals ? floats(drawn.normals) : emscripten::val::null());
    return value;
  }

  // Runs obj2beetle with these arguments (a JS array of strings):
  // {status, messages}.
  emscripten::val writeBack(const emscripten::val& arguments) {
    std::vector<std::string> strings = {"obj2beetle"};
    for (const std::string& argument : emscripten::vecFromJSArray<std::string>(arguments)) {
      strings.push_back(argument);
    }
    const Arguments argv(strings);
    std::ostringstream output;
    std::ostringstream errors;
    Io io{files_, errors};
    const int status = runObj2Beetle(argv.count(), argv.values(), io, output);
    return result(status, errors.str());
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
  static emscripten::val floats(const std::vector<float>& values) {
    return emscripten::val::global("Float32Array")
        .new_(emscripten::typed_memory_view(values.size(), values.data()));
  }

  static emscripten::val result(int status, const std::string& messages) {
    emscripten::val value = emscripten::val::object();
    value.set("status", status);
    value.set("messages", messages);
    return value;
  }

  PageFiles files_;
};

// The extensions of a set's files, the header's first.
emscripten::val modelExtensions() {
  emscripten::val extensions = emscripten::val::array();
  for (const char* extension : kModelExtensions) {
    extensions.call<void>("push", std::string(extension));
  }
  return extensions;
}

}  // namespace

EMSCRIPTEN_BINDINGS(page) {
  emscripten::function("baseNameOf", &baseNameOf);
  emscripten::function("fileNameOf", &fileNameOf);
  emscripten::function("foldedName", &foldedName);
  emscripten::function("objPathOf", &objPathOf);
  emscripten::function(
      "companionPathOf",
      emscripten::select_overload<std::string(const std::string&, const std::string&)>(
          &companionPathOf));
  emscripten::function("modelExtensions", &modelExtensions);
  emscripten::class_<Page>("Page")
      .constructor<>()
      .function("give", &Page::give)
      .function("convert", &Page::convert)
      .function("geometry", &Page::geometry)
      .function("writeBack", &Page::writeBack)
      .function("writtenNames", &Page::writtenNames)
      .function("take", &Page::take);
}
