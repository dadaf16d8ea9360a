/*
 * Turns the bytes of a model's files into the counts and arrays of a Mesh. readCounts() has to
 * come first, since loadCompanions() sizes its arrays and checks file lengths by those counts. One
 * ByteSource serves the companions in turn: each is read whole, measured against its records and
 * decoded front to back by a moving cursor before the next takes its place.
 */
#include <cstddef>

#include "model/byte_order.h"
#include "model/mesh.h"
#include "model/model_format.h"
#include "model/names.h"

namespace {

// Releases what `source` holds and reads `path` into it. kRead when the file
// was read whole; `tooShort` when it then holds fewer than `count` records
// of `recordSize` bytes.
WholeFile readRecords(FileSystem& files, ByteSource& source, const std::string& path,
                      std::uint32_t count, std::uint64_t recordSize, bool& tooShort) {
  releaseBytes(source);
  const WholeFile result = readWhole(files, path, [&source](std::uint32_t size) {
    source.bytes.reset(new std::uint8_t[size]);
    source.byteCount = size;
    return source.bytes.get();
  });
  // The buffer was allocated at full size but only partly filled, so it is dropped.
  if (result == WholeFile::kShortRead) {
    releaseBytes(source);
  }
  // The product is taken in 64 bits, as recordSize is that wide. Extra bytes after the records are
  // accepted.
  tooShort = result == WholeFile::kRead && !remainingAtLeast(source, count * recordSize);
  return result;
}

}  // namespace

bool Mesh::readCounts(ByteSource& source) {
  // Checked before either read, so a short header leaves both counts untouched.
  if (!remainingAtLeast(source, kHeaderSize)) {
    return false;
  }
  vertexCount = readU32(source.bytes.get(), source.cursor);
  faceCount = readU32(source.bytes.get(), source.cursor);
  return true;
}

bool Mesh::loadCompanions(FileSystem& files, ByteSource& source, const std::string& folder,
                          const std::string& baseName, unsigned wanted, const OnUnread& unread) {
  // Widened so that, where size_t has 64 bits, 3 * vertices can't wrap: in 32 bits, 3 * 1431655766
  // would come out as 2.
  const std::size_t vertices = vertexCount;
  const std::size_t faces = faceCount;
  // Reads one companion; false when it cannot be used.
  bool goOn = true;
  const auto read = [&](std::size_t file, std::uint32_t count) {
    // Once goOn is false, the remaining calls end here without opening a file or telling `unread`.
    if (!goOn || (wanted & companionBit(file)) == 0 || count == 0) {
      return false;
    }
    const std::string path = companionPathOf(folder, baseName, kModelExtensions[file]);
    bool tooShort = false;
    const WholeFile result = readRecords(files, source, path, count, kRecordSizes[file], tooShort);
    if (result == WholeFile::kRead && !tooShort) {
      return true;
    }
    // The record refers to the local `path`, so `unread` must copy the string to keep it.
    goOn = unread(UnreadCompanion{file, path, result, tooShort, count, kRecordSizes[file]});
    return false;
  };

  if (read(kVertexFile, vertexCount)) {
    positions.reset(new float[3 * vertices]);
    texCoords.reset(new float[2 * vertices]);
    const std::uint8_t* bytes = source.bytes.get();
    // Vertex 2 fills positions 6 to 8 and texCoords 4 and 5.
    for (std::size_t i = 0; i < vertices; ++i) {
      positions[3 * i] = readF32(bytes, source.cursor);
      positions[3 * i + 1] = readF32(bytes, source.cursor);
      positions[3 * i + 2] = readF32(bytes, source.cursor);
      texCoords[2 * i] = readF32(bytes, source.cursor);
      texCoords[2 * i + 1] = readF32(bytes, source.cursor);
    }
  }
  if (read(kNormalFile, vertexCount)) {
    normals.reset(new float[3 * vertices]);
    const std::uint8_t* bytes = source.bytes.get();
    for (std::size_t i = 0; i < 3 * vertices; ++i) {
      normals[i] = readF32(bytes, source.cursor);
    }
  }
  if (read(kTriangleFile, faceCount)) {
    attributeIndices.reset(new std::uint16_t[3 * faces]);
    positionIndices.reset(new std::uint16_t[3 * faces]);
    faceValues.reset(new std::uint32_t[faces]);
    const std::uint8_t* bytes = source.bytes.get();
    for (std::size_t f = 0; f < faces; ++f) {
      for (std::size_t k = 0; k < 3; ++k) {
        // The pairs are interleaved in the file, position index first, so the order of these two
        // reads matters.
        positionIndices[3 * f + k] = readU16(bytes, source.cursor);
        attributeIndices[3 * f + k] = readU16(bytes, source.cursor);
      }
      faceValues[f] = readU32(bytes, source.cursor);
    }
  }
  releaseBytes(source);
  return goOn;
}
