// Builds model file sets from code, for the shipped example, the tests, the
// fuzzer's seeds and the benchmarks. The shapes are closed, their normals
// point outward and their triangles run clockwise seen from outside, which the
// converter reverses into the counter-clockwise order OBJ readers expect.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/model_format.h"

struct GeneratedVertex {
  float x, y, z;     // position
  float u, v;        // texture coordinate
  float nx, ny, nz;  // normal
};

struct GeneratedTriangle {
  std::uint16_t position[3];   // first index of each corner
  std::uint16_t attribute[3];  // second index of each corner
  std::uint32_t value;         // the record's trailing value
};

struct GeneratedModel {
  std::vector<GeneratedVertex> vertices;
  std::vector<GeneratedTriangle> triangles;
};

// A cube of edge 2 around the origin: 24 vertices (four per side, each with
// the side's normal and the corners of the texture), 12 triangles.
GeneratedModel makeCube();

// A unit sphere of `rings` × `segments` quads, with a texture seam; triangles
// that would be degenerate at the poles are left out. Needs rings >= 2,
// segments >= 3 and (rings + 1) × (segments + 1) <= 65536.
GeneratedModel makeSphere(std::uint32_t rings, std::uint32_t segments);

// A torus of rings × segments vertices (the grid closes on itself, without a
// seam) and twice as many triangles. Beyond 65,536 vertices the 16-bit
// indices wrap around: the file set stays well-formed, for benchmarks.
GeneratedModel makeTorus(std::uint32_t rings, std::uint32_t segments);

// `vertexCount` vertices scattered as real models' are, not on a grid: every
// position coordinate uniform over ±500, texture coordinates over [0, 1],
// unit normals in random directions, all with every digit of a float; and
// twice as many triangles joining random vertices (their 16-bit indices wrap
// beyond 65,536 vertices). The same seed gives the same model.
GeneratedModel makeScatter(std::uint32_t vertexCount, std::uint32_t seed);

// A buggy of six parts apart (a body, four wheels, a spoiler), each a box of
// 24 vertices and 12 triangles, with texture coordinates of its own, but
// that the right wheels show those of the left ones (as mirrored parts do);
// triangle t of part p has the value 0x100 (p + 1) + t.
GeneratedModel makeBuggy();

// A buggy as a modeller makes one with a mirror: the body's right half
// mirrored from its left, the four wheels of one texture cell (the right
// ones mirrored from the left ones), and a spoiler of its own, so that only
// the spoiler's texture coordinates are the template's alone; triangle t of
// part p (the body's halves, the wheels front left, front right, rear left,
// rear right, the spoiler) has the value 0x100 (p + 1) + t.
GeneratedModel makeSymmetricBuggy();

// `count` boxes (at most 256) apart in rows of 16, each of 24 vertices and
// 12 triangles with a texture cell of its own; triangle t of box p has the
// value 0x100 (p + 1) + t.
GeneratedModel makeBoxes(std::uint32_t count);

// A flat grid of cells × cells unit squares in z = 0, each two triangles,
// texture coordinates running from (0, 0) to (1, 1) over it, the values 1,
// 2, 3 and so on.
GeneratedModel makeGrid(std::uint32_t cells);

// 25 vertices and 8 triangles whose every value is one a formatter
// gets wrong most easily: the largest floats and 2^32 and beyond, both
// infinities, NaNs of both signs with payloads, subnormals, negative zero,
// ties at the sixth decimal and values just beside them.
GeneratedModel makeExtremes();

// The same shape with each vertex's texture coordinate and normal stored one
// entry later than its position, so that every corner's two indices differ.
GeneratedModel withAttributesApart(const GeneratedModel& model);

std::string encodeHeader(std::uint32_t vertexCount, std::uint32_t faceCount);
ModelFileBytes encodeModel(const GeneratedModel& model);

// Writes stem + each of kModelExtensions; false on any error.
bool writeModelFiles(const ModelFileBytes& files, const std::string& stem);

// Puts the files into `store` (paths to bytes, as an in-memory file system
// holds them) at stem + each of kModelExtensions, replacing what was there.
void putModelFiles(const ModelFileBytes& files, const std::string& stem,
                   std::map<std::string, std::string>& store);
