// Feeds arbitrary bytes as an OBJ file through obj2beetle's whole run on a
// file system in memory, and checks what came out: a status of 0 with four
// files that the converter's loader reads back with the counts of the
// header, saying nothing but warnings (of fanned faces, and of a model
// without triangles), or a status of 1 with one message and no file at all.
// A file that was written goes back twice more: with the set it made as the
// template, where every triangle must be found as it is; and with a sphere
// of numbered triangles as the template, where every triangle must take one
// of the sphere's values (or 0, said, where it lies nowhere).
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include <set>

#include "model/byte_order.h"
#include "model/mesh.h"
#include "model/open_model.h"
#include "obj2beetle/run.h"
#include "tests/test_file_system.h"
#include "tools/model_generator.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// obj2beetle in.obj HEADER TEMPLATE: its status, and what it said.
int writeBack(TestFileSystem& files, const char* header, const char* templateHeader,
              std::string& said) {
  const char* argv[] = {"obj2beetle", "in.obj", header, templateHeader};
  std::ostringstream errors;
  std::ostringstream output;
  Report report(errors);
  Io run{files, report};
  const int status = runObj2Beetle(4, argv, run, output);
  check(files.openNow == 0 && files.pendingNow == 0);
  said = errors.str();
  return status;
}

// A sphere whose triangles' values are 1000 and up, as a template.
const ModelFileBytes& sphere() {
  static const ModelFileBytes files = [] {
    GeneratedModel model = makeSphere(4, 6);
    for (std::size_t t = 0; t < model.triangles.size(); ++t) {
      model.triangles[t].value = static_cast<std::uint32_t>(1000 + t);
    }
    return encodeModel(model);
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestFileSystem files;
  files.files["in.obj"] = std::string(reinterpret_cast<const char*>(data), size);
  std::ostringstream errors;
  const char* argv[] = {"obj2beetle", "in.obj", "out\\car.inf"};
  std::ostringstream output;
  Report report(errors);
  Io run{files, report};
  const int status = runObj2Beetle(3, argv, run, output);
  check(files.openNow == 0 && files.pendingNow == 0);
  const std::string text = errors.str();
  if (status != 0) {
    check(status == 1);
    check(files.files.size() == 1);
    check(text.rfind("obj2beetle: in.obj", 0) == 0 && text.find('\n') == text.size() - 1);
    // The report holds the one failure, as printed.
    check(report.status == status && report.messages().size() == 1 &&
          report.messages()[0].file == "in.obj" &&
          report.printedLine(report.messages()[0]) == text);
    return 0;
  }
  check(files.files.size() == 5);

  // The converter's loader takes the set whole: no message, every array.
  std::ostringstream messages;
  Report loaded(messages);
  Io io{files, loaded};
  Mesh mesh;
  check(openModel(io, "out\\car.inf", mesh));
  check(mesh.vertexCount <= 65536);
  // Nothing is said but warnings: of faces that had to be fanned, and of a
  // model without triangles, exactly when it has none.
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    check(line.rfind("obj2beetle: in.obj:", 0) == 0 &&
          line.find(": warning: ") != std::string::npos);
  }
  check(text.empty() || text.back() == '\n');
  check((mesh.faceCount == 0) == (text.find(": warning: no faces;") != std::string::npos));
  const std::string& ver = files.files["out\\car.ver"];
  const std::string& tri = files.files["out\\car.tri"];
  check(ver.size() == 20u * mesh.vertexCount && tri.size() == 16u * mesh.faceCount);
  // Empty companions are reported as such; nothing else may be.
  const std::string said = messages.str();
  for (std::size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1) {
    check(said.substr(at, end - at) == "Failed to read file. File is Empty?");
  }
  for (std::size_t k = 0; mesh.positionIndices && k < 3u * mesh.faceCount; ++k) {
    check(mesh.positionIndices[k] < mesh.vertexCount);
    check(mesh.attributeIndices[k] < mesh.vertexCount);
  }

  // Its own set as the template: every triangle is one of it, so nothing is
  // said of the values.
  std::string again;
  check(writeBack(files, "same.inf", "out\\car.inf", again) == 0);
  check(again.find(": values: ") == std::string::npos);
  check(files.files["same.tri"] == tri);

  // Another model as the template: each triangle takes a value it has.
  putModelFiles(sphere(), "sphere", files.files);
  check(writeBack(files, "other.inf", "sphere.inf", again) == 0);
  const std::string& other = files.files["other.tri"];
  check(other.size() == tri.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(other.data());
  const std::size_t sphereTriangles = sphere().tri.size() / 16;
  bool zero = false;
  for (std::uint32_t at = 12; at < other.size(); at += 12) {
    const std::uint32_t value = readU32(bytes, at);
    // 0 for a triangle with a corner that is not finite, which lies nowhere.
    zero = zero || value == 0;
    check(value == 0 || (value >= 1000 && value < 1000 + sphereTriangles));
  }
  check(!zero || again.find(" no template triangle and ") != std::string::npos);
  return 0;
}
