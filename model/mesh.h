// The model record and the model file set it is loaded from.
//
// A model file set is four little-endian binary files in one folder that
// share a base name:
//   .inf  header: u32 vertexCount at 0, u32 faceCount at 4; later bytes unread.
//   .ver  vertexCount records of 20 bytes: f32 x, y, z, then f32 u, v.
//   .nor  vertexCount records of 12 bytes: f32 x, y, z.
//   .tri  faceCount records of 16 bytes: three corners of two u16 each (the
//         position index, then the texture-coordinate-and-normal index), then
//         a u32 face value.
// Bytes after the last record of a file are ignored. Indices are zero-based
// and are kept as read; none is compared with the counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/byte_source.h"
#include "model/io.h"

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

  // Decodes the counts from the header bytes in `source` (cursor at 0), then
  // reads folder + baseName + ".ver", ".nor" and ".tri" in that order through
  // `source`, skipping the files whose count is 0. A companion that cannot be
  // read, or that is shorter than its records, leaves its arrays absent and
  // the next file is read all the same; the counts stay as the header gave
  // them. Returns false, after a message, when the header is shorter than its
  // 8 bytes: the run then stops.
  bool load(Io& io, ByteSource& source, const std::string& folder, const std::string& baseName);

  // Writes the mesh as a Wavefront OBJ file at `path` (see obj/obj_writer.cpp).
  void writeObj(Io& io, const std::string& path) const;
};
