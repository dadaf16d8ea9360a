// The model file set: four little-endian files in one folder that share a
// base name and differ in their extension. No file carries a magic number,
// a version or filler; bytes after a file's last record are not read.
//
//   .inf  the header: u32 vertex count, u32 triangle count, then bytes whose
//         meaning is unknown (kept as they are by the way back)
//   .ver  per vertex: f32 position x, y, z, then f32 texture u, v
//   .nor  per vertex: f32 normal x, y, z
//   .tri  per triangle: three corners of two u16 indices each (the position,
//         then the texture coordinate and normal together), then a u32
//         value whose meaning is unknown
//
// Indices are zero-based and are kept as read; none is compared with the
// counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kVertexRecordSize = 20;
constexpr std::uint64_t kNormalRecordSize = 12;
constexpr std::uint64_t kTriangleRecordSize = 16;
// The most vertices that 16-bit indices address.
constexpr std::size_t kMaxVertices = 65536;

// The files of a set, by their place in kModelExtensions: the header first,
// then its companions in the order they are read and written.
constexpr std::size_t kHeaderFile = 0;
constexpr std::size_t kVertexFile = 1;
constexpr std::size_t kNormalFile = 2;
constexpr std::size_t kTriangleFile = 3;
constexpr std::size_t kModelFileCount = 4;
constexpr const char* kModelExtensions[kModelFileCount] = {".inf", ".ver", ".nor", ".tri"};
// The size of each file's records (the header's: its counts).
constexpr std::uint64_t kRecordSizes[kModelFileCount] = {kHeaderSize, kVertexRecordSize,
                                                         kNormalRecordSize, kTriangleRecordSize};
// What each file holds, as a sentence names it.
constexpr const char* kModelFileHolds[kModelFileCount] = {"counts", "vertices", "normals", "faces"};

// The order in which a triangle record's corners are an OBJ face's corners
// (and an editor's polygon's): 0, 2, 1. The records run clockwise seen from
// the front, OBJ faces counter-clockwise. The order is its own inverse: OBJ
// corners a, b, c are stored a, c, b.
constexpr int kCornerOrder[3] = {0, 2, 1};

// A triangle's value as the page and the Blender add-on show it: the prefix,
// then all 32 bits as eight hexadecimal digits in upper case ("0x0000002A").
constexpr const char* kValuePrefix = "0x";
constexpr int kValueHexDigits = 8;

// The bytes of the four files of a set.
struct ModelFileBytes {
  std::string inf, ver, nor, tri;

  // A file's bytes by its place in kModelExtensions.
  std::string& operator[](std::size_t file) {
    std::string* const parts[kModelFileCount] = {&inf, &ver, &nor, &tri};
    return *parts[file];
  }
  const std::string& operator[](std::size_t file) const {
    const std::string* const parts[kModelFileCount] = {&inf, &ver, &nor, &tri};
    return *parts[file];
  }
};
