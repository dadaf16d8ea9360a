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
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kVertexRecordSize = 20;
constexpr std::uint64_t kNormalRecordSize = 12;
constexpr std::uint64_t kTriangleRecordSize = 16;
// Where a triangle record's u32 value begins.
constexpr std::uint64_t kTriangleValueOffset = 12;
// The most vertices that 16-bit indices address.
constexpr std::size_t kMaxVertices = 65536;
