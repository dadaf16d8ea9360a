#include "model/open_model.h"

#include "model/byte_source.h"
#include "model/names.h"
#include "model/whole_file.h"

bool openModel(Io& io, const std::string& headerPath, Mesh& mesh) {
  ByteSource source;
  if (!readWholeFile(io, headerPath, source.bytes, source.byteCount)) {
    return false;
  }
  source.cursor = 0;
  return mesh.load(io, source, folderOf(headerPath), baseNameOf(headerPath));
}
