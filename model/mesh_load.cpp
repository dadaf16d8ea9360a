#include <cstddef>

#include "model/byte_order.h"
#include "model/mesh.h"
#include "model/model_format.h"
#include "model/names.h"
#include "model/whole_file.h"

namespace {

constexpr const char kHeaderTooShort[] = "Header file is shorter than 8 bytes\n";
constexpr const char kFileTooShort[] = "File is shorter than its records\n";

// Releases what `source` holds and reads `path` into it. True when the file
// was read and holds `count` records of `recordSize` bytes; a shorter file is
// treated as unread, with a message of its own.
bool readRecords(Io& io, ByteSource& source, const std::string& path, std::uint32_t count,
                 std::uint64_t recordSize) {
  releaseBytes(source);
  if (!readWholeFile(io, path, source.bytes, source.byteCount)) {
    return false;
  }
  if (!remainingAtLeast(source, count * recordSize)) {
    io.messages << kFileTooShort;
    return false;
  }
  return true;
}

}  // namespace

bool Mesh::load(Io& io, ByteSource& source, const std::string& folder,
                const std::string& baseName) {
  if (!remainingAtLeast(source, kHeaderSize)) {
    io.messages << kHeaderTooShort;
    return false;
  }
  vertexCount = readU32(source.bytes.get(), source.cursor);
  faceCount = readU32(source.bytes.get(), source.cursor);

  const auto pathOf = [&folder, &baseName](std::size_t file) {
    return companionPathOf(folder, baseName, kModelExtensions[file]);
  };
  const std::size_t vertices = vertexCount;
  const std::size_t faces = faceCount;

  if (vertexCount != 0) {
    if (readRecords(io, source, pathOf(kVertexFile), vertexCount, kVertexRecordSize)) {
      positions.reset(new float[3 * vertices]);
      texCoords.reset(new float[2 * vertices]);
      const std::uint8_t* bytes = source.bytes.get();
      for (std::size_t i = 0; i < vertices; ++i) {
        positions[3 * i] = readF32(bytes, source.cursor);
        positions[3 * i + 1] = readF32(bytes, source.cursor);
        positions[3 * i + 2] = readF32(bytes, source.cursor);
        texCoords[2 * i] = readF32(bytes, source.cursor);
        texCoords[2 * i + 1] = readF32(bytes, source.cursor);
      }
    }
    if (readRecords(io, source, pathOf(kNormalFile), vertexCount, kNormalRecordSize)) {
      normals.reset(new float[3 * vertices]);
      const std::uint8_t* bytes = source.bytes.get();
      for (std::size_t i = 0; i < 3 * vertices; ++i) {
        normals[i] = readF32(bytes, source.cursor);
      }
    }
  }

  if (faceCount != 0) {
    if (readRecords(io, source, pathOf(kTriangleFile), faceCount, kTriangleRecordSize)) {
      attributeIndices.reset(new std::uint16_t[3 * faces]);
      positionIndices.reset(new std::uint16_t[3 * faces]);
      faceValues.reset(new std::uint32_t[faces]);
      const std::uint8_t* bytes = source.bytes.get();
      for (std::size_t f = 0; f < faces; ++f) {
        for (std::size_t k = 0; k < 3; ++k) {
          positionIndices[3 * f + k] = readU16(bytes, source.cursor);
          attributeIndices[3 * f + k] = readU16(bytes, source.cursor);
        }
        faceValues[f] = readU32(bytes, source.cursor);
      }
    }
  }
  return true;
}
