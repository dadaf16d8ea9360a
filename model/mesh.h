// The model record, loaded from a model file set (its format: see
// model/model_format.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/byte_source.h"
#include "model/io.h"
#include "model/whole_file.h"

// A companion the load tried whose arrays stay absent.
struct UnreadCompanion {
  std::size_t file;          // its place in kModelExtensions
  const std::string& path;   // as the file system was asked for it
  WholeFile read;            // why it could not be read; kRead when it was, but
  bool tooShort;             // it is shorter than the records its header counts:
  std::uint32_t count;       // that many,
  std::uint64_t recordSize;  // of this many bytes each
};
// Told of each such companion; false stops the load there.
using OnUnread = std::function<bool(const UnreadCompanion& unread)>;

// The companions a load reads: one bit per place in kModelExtensions.
constexpr unsigned companionBit(std::size_t file) {
  return 1u << file;
}
constexpr unsigned kEveryCompanion = companionBit(1) | companionBit(2) | companionBit(3);

struct Mesh {
  std::uint32_t vertexCount = 0;
  std::uint32_t faceCount = 0;
  // Each array is null (absent) until its file has been read; then it holds
  // exactly the entries shown.
  std::unique_ptr<float[]> positions;                 // 3 x vertexCount: x, y, z
  std::unique_ptr<float[]> texCoords;                 // 2 x vertexCount: u, v
  std::unique_ptr<float[]> normals;                   // 3 x vertexCount: x, y, z
  std::unique_ptr<std::uint16_t[]> attributeIndices;  // 3 x faceCount: second index of each corner
  std::unique_ptr<std::uint16_t[]> positionIndices;   // 3 x faceCount: first index of each corner
  std::unique_ptr<std::uint32_t[]> faceValues;        // faceCount: each record's trailing value

  // Decodes the counts from the header's bytes in `source` (cursor at 0).
  // False when it holds fewer than its 8 bytes.
  bool readCounts(ByteSource& source);

  // Reads the `wanted` companions of the set in `folder` (as folderOf gives
  // it) with `baseName`, in their order, through `source`, skipping those
  // whose count is 0. A companion that cannot be read, or that is shorter
  // than its records, leaves its arrays absent and is told to `unread`; the
  // next is read all the same unless `unread` says false. The counts stay
  // as the header gave them. False when `unread` stopped the load.
  bool loadCompanions(FileSystem& files, ByteSource& source, const std::string& folder,
                      const std::string& baseName, unsigned wanted, const OnUnread& unread);

  // Writes the mesh as a Wavefront OBJ file at `path` (see obj/obj_writer.cpp).
  void writeObj(Io& io, const std::string& path) const;

  // Whether there is a model to draw: positions and triangles that use
  // them (the one rule of both programs' reports and the page's preview).
  bool drawable() const { return positions && positionIndices && faceCount != 0; }
};
