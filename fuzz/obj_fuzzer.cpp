// Feeds arbitrary bytes as an OBJ file through obj2beetle's whole run on a
// file system in memory, and checks what came out: a status of 0 with four
// files that the converter's loader reads back with the counts of the
// header, saying nothing but warnings (of fanned faces, and of a model
// without triangles), or a status of 1 with one message and no file at all.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "model/mesh.h"
#include "model/open_model.h"
#include "obj2beetle/run.h"
#include "tests/test_file_system.h"

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TestFileSystem files;
  files.files["in.obj"] = std::string(reinterpret_cast<const char*>(data), size);
  std::ostringstream errors;
  const char* argv[] = {"obj2beetle", "in.obj", "out\\car.inf"};
  std::ostringstream output;
  Io run{files, errors};
  const int status = runObj2Beetle(3, argv, run, output);
  check(files.openNow == 0 && files.pendingNow == 0);
  const std::string text = errors.str();
  if (status != 0) {
    check(status == 1);
    check(files.files.size() == 1);
    check(text.rfind("obj2beetle: in.obj", 0) == 0 && text.find('\n') == text.size() - 1);
    return 0;
  }
  check(files.files.size() == 5);

  // The converter's loader takes the set whole: no message, every array.
  std::ostringstream messages;
  Io io{files, messages};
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
  return 0;
}
