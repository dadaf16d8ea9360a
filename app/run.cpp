#include "app/run.h"

#include <new>

#include "model/mesh.h"
#include "model/model_format.h"
#include "model/names.h"
#include "model/open_model.h"

namespace {

constexpr const char kOutOfMemory[] = "Not enough memory\n";
constexpr const char kOutputIsHeader[] = "The output file would replace the header file\n";

void convert(int argc, const char* const argv[], Io& io, const ChooseFile& choose) {
  const std::string path =
      argc > 1 ? std::string(argv[1])
               : choose({{"INF Files (*.inf)", "*.inf"}, {"All Files (*.*)", "*.*"}}, nullptr,
                        kOfnExplorer | kOfnFileMustExist | kOfnHideReadOnly);
  if (path.empty()) {
    return;
  }

  Mesh mesh;
  if (!openModel(io, path, mesh)) {
    return;
  }
  io.report.vertexCount = mesh.vertexCount;
  io.report.faceCount = mesh.faceCount;
  io.report.drawable = mesh.drawable();

  // The output replaces none of the four files it was made from, whatever
  // name leads to it (a link, another spelling of the path).
  const std::string outputPath = objPathOf(path);
  const ModelFileNames set = modelFileNamesOf(path);
  if (io.files.isSameFile(set.paths[kHeaderFile], outputPath)) {
    io.report.say({Said::kWouldReplace, outputPath, 0, 0, kOutputIsHeader});
    return;
  }
  for (std::size_t file = kHeaderFile + 1; file < kModelFileCount; ++file) {
    if (io.files.isSameFile(set.paths[file], outputPath)) {
      io.report.say(
          {Said::kWouldReplace, outputPath, 0, 0,
           std::string("The output file would replace the ") + kModelExtensions[file] + " file\n"});
      return;
    }
  }
  // Nothing is written through a link: it may lead anywhere (a pack
  // unpacked with its links could aim car.obj at a settings file).
  if (io.files.isLink(outputPath)) {
    io.report.say({Said::kOutputIsLink, outputPath, 0, 0,
                   escapedName(outputPath) + " is a link: remove it or write elsewhere\n"});
    return;
  }
  mesh.writeObj(io, outputPath);
}

}  // namespace

int runConversion(int argc, const char* const argv[], Io& io, const ChooseFile& choose) {
  // Every array is sized by what its file holds, but a large model can still
  // exceed the memory at hand: the run then ends in order, its owners freed.
  try {
    convert(argc, argv, io, choose);
  } catch (const std::bad_alloc&) {
    io.report.say({Said::kOutOfMemory, std::string(), 0, 0, kOutOfMemory});
  }
  io.report.flush();
  return 0;
}
