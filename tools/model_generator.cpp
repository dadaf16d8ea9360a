/*
 * Generates shapes as lists of vertices and triangles and turns them into the bytes of a model
 * file set. A make function fills a GeneratedModel; encodeModel copies it into a Mesh and has that
 * encoded; writeModelFiles or putModelFiles then stores the result on disk or in a map. The box
 * models are all assembled from makeCube, by way of addBox and addMirrorOfLastBox. The cube, grid
 * and sphere end with orientClockwise, which needs finished normals and renumbers the triangles.
 * Corner indices are 16 bits wide, so a model can address at most 65,536 vertices.
 */
#include "tools/model_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "model/byte_order.h"
#include "model/mesh.h"
#include "model/model_encoder.h"

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// The order of the arguments sets the sign: for corners a, b, c, cross(b - a, c - a) points
// towards a viewer who sees them run counter-clockwise. The tests in orientClockwise and makeTorus
// rest on this.
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 positionOf(const GeneratedVertex& v) {
  return {v.x, v.y, v.z};
}
Vec3 normalOf(const GeneratedVertex& v) {
  return {v.nx, v.ny, v.nz};
}

// Gives each corner the same index for position and attribute, and takes the triangle's place in
// the list as its value. Callers that need other values must set them afterwards.
void addTriangle(GeneratedModel& model, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const std::uint32_t value = static_cast<std::uint32_t>(model.triangles.size());
  model.triangles.push_back({{a, b, c}, {a, b, c}, value});
}

// Puts every triangle's corners in clockwise order seen from the side its
// normals point to, and drops triangles without area.
void orientClockwise(GeneratedModel& model) {
  std::vector<GeneratedTriangle> kept;
  // Works on a copy of each triangle and collects the survivors apart, so the model's own list
  // stays intact until it is replaced at the end.
  for (GeneratedTriangle t : model.triangles) {
    const GeneratedVertex& a = model.vertices[t.position[0]];
    const GeneratedVertex& b = model.vertices[t.position[1]];
    const GeneratedVertex& c = model.vertices[t.position[2]];
    const Vec3 face = cross(sub(positionOf(b), positionOf(a)), sub(positionOf(c), positionOf(a)));
    const Vec3 n = normalOf(a);
    // Adds up the normals of all three corners, so the outward side is judged from the whole
    // triangle and not from one corner. The length of the sum doesn't matter, as only the sign of
    // the dot product is used.
    const Vec3 sum = {n.x + b.nx + c.nx, n.y + b.ny + c.ny, n.z + b.nz + c.nz};
    const float side = dot(face, sum);
    // The face vector is twice as long as the triangle's area, so this drops areas below about
    // 5e-7. The limit is absolute: a model built at a very small scale would lose real triangles
    // too.
    if (dot(face, face) < 1e-12f) {
      continue;
    }
    if (side > 0) {  // counter-clockwise from outside: swap two corners
      std::swap(t.position[1], t.position[2]);
      std::swap(t.attribute[1], t.attribute[2]);
    }
    // Numbers the kept triangles from 0 without gaps, replacing whatever value each had before.
    t.value = static_cast<std::uint32_t>(kept.size());
    kept.push_back(t);
  }
  model.triangles = std::move(kept);
}

}  // namespace

GeneratedModel makeCube() {
  // Each side: its outward normal n and two axes s, t with s × t = n.
  const Vec3 sides[6][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
  };
  const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  GeneratedModel model;
  for (const auto& side : sides) {
    const Vec3 n = side[0], s = side[1], t = side[2];
    const auto first = static_cast<std::uint16_t>(model.vertices.size());
    for (const auto& c : corners) {
      // Maps the texture corners 0 and 1 to -1 and 1 along the side's axes. On the first side the
      // corners start (1, -1, -1), (1, 1, -1), (1, 1, 1); their face vector is (4, 0, 0), along
      // the normal, so they run counter-clockwise and orientClockwise swaps two of them.
      const float a = 2 * c[0] - 1, b = 2 * c[1] - 1;
      model.vertices.push_back({n.x + a * s.x + b * t.x, n.y + a * s.y + b * t.y,
                                n.z + a * s.z + b * t.z, c[0], c[1], n.x, n.y, n.z});
    }
    addTriangle(model, first, first + 1, first + 2);
    addTriangle(model, first, first + 2, first + 3);
  }
  orientClockwise(model);
  return model;
}

namespace {

// Adds a cube scaled by `size` and moved to `centre`, its texture a cell of
// its own in a grid of `grid` by `grid` (its six sides six strips of the
// cell apart), triangle t with the value `values` + t.
void addBox(GeneratedModel& model, Vec3 size, Vec3 centre, int cell, std::uint32_t values,
            int grid = 8) {
  // The cube reaches from -1 to 1, so `size` holds half the box's edges: 2.0 gives a box 4 long.
  // Sizes must be positive, since a negative one would turn the box inside out while its normals
  // stayed as they were.
  const GeneratedModel cube = makeCube();
  const auto first = static_cast<std::uint16_t>(model.vertices.size());
  for (std::size_t k = 0; k < cube.vertices.size(); ++k) {
    GeneratedVertex v = cube.vertices[k];
    v.x = centre.x + size.x * v.x;
    v.y = centre.y + size.y * v.y;
    v.z = centre.z + size.z * v.z;
    // Relies on makeCube adding its vertices side by side: vertices 0 to 3 are side 0, and 20 to
    // 23 are side 5.
    const float side = static_cast<float>(k / 4);  // four corners a side
    // A margin round each side's strip, as texture islands have.
    const auto cells = static_cast<float>(grid);
    // For cell 9 of a grid of 8, which is column 1 and row 1, side 2 with u = 1 gives (1 + 2.9 /
    // 6) / 8, about 0.185, and v = 1 gives (1 + 0.9) / 8 = 0.2375. Cells from grid × grid on would
    // fall outside the texture.
    v.u = (static_cast<float>(cell % grid) + (side + 0.1f + 0.8f * v.u) / 6) / cells;
    v.v = (static_cast<float>(cell / grid) + 0.1f + 0.8f * v.v) / cells;
    model.vertices.push_back(v);
  }
  for (const GeneratedTriangle& t : cube.triangles) {
    GeneratedTriangle moved = t;
    for (int k = 0; k < 3; ++k) {
      moved.position[k] = static_cast<std::uint16_t>(first + t.position[k]);
      moved.attribute[k] = static_cast<std::uint16_t>(first + t.attribute[k]);
    }
    // The cube's own values are 0 to 11, so bases 0x100 apart never collide.
    moved.value = values + t.value;
    model.triangles.push_back(moved);
  }
}

// Adds the last box added mirrored across y = 0, and so turned inside out
// again (its corners the other way round), with the same texture
// coordinates, triangle t with the value `values` + t.
void addMirrorOfLastBox(GeneratedModel& model, std::uint32_t values) {
  const std::size_t vertices = 24;
  const std::size_t triangles = 12;
  // Counts back from the end of both lists, so the last thing added must be exactly one box, with
  // its 24 vertices and 12 triangles.
  const std::size_t firstVertex = model.vertices.size() - vertices;
  const std::size_t firstTriangle = model.triangles.size() - triangles;
  for (std::size_t k = 0; k < vertices; ++k) {
    GeneratedVertex v = model.vertices[firstVertex + k];
    v.y = -v.y;
    v.ny = -v.ny;
    model.vertices.push_back(v);
  }
  for (std::size_t t = 0; t < triangles; ++t) {
    GeneratedTriangle copy = model.triangles[firstTriangle + t];
    for (int k = 0; k < 3; ++k) {
      // The mirrored vertices follow directly after the originals in the same order, so moving
      // each index up by 24 finds its twin.
      copy.position[k] = static_cast<std::uint16_t>(copy.position[k] + vertices);
      copy.attribute[k] = static_cast<std::uint16_t>(copy.attribute[k] + vertices);
    }
    // A reflection reverses the direction in which corners run; swapping two of them makes the
    // triangle clockwise from outside again.
    std::swap(copy.position[1], copy.position[2]);
    std::swap(copy.attribute[1], copy.attribute[2]);
    copy.value = values + static_cast<std::uint32_t>(t);
    model.triangles.push_back(copy);
  }
}

}  // namespace

GeneratedModel makeBuggy() {
  struct Part {
    Vec3 size;
    Vec3 centre;
    int cell;
  };
  // The body, the wheels front left, rear left, front right and rear right,
  // and the spoiler.
  const Part parts[] = {
      {{2.0f, 0.9f, 0.5f}, {0, 0, 0.6f}, 0},
      {{0.35f, 0.15f, 0.35f}, {1.3f, 1.05f, 0.35f}, 1},
      {{0.35f, 0.15f, 0.35f}, {-1.3f, 1.05f, 0.35f}, 2},
      {{0.35f, 0.15f, 0.35f}, {1.3f, -1.05f, 0.35f}, 1},
      {{0.35f, 0.15f, 0.35f}, {-1.3f, -1.05f, 0.35f}, 2},
      {{0.15f, 0.8f, 0.05f}, {-1.9f, 0, 1.4f}, 3},
  };
  GeneratedModel model;
  // The wheels' inner sides lie at about y = ±0.9, just where the body's sides are. The parts
  // count as separate because each box has vertices of its own, not because there is a gap between
  // them.
  for (std::size_t p = 0; p < sizeof parts / sizeof parts[0]; ++p) {
    const Part& part = parts[p];
    addBox(model, part.size, part.centre, part.cell, static_cast<std::uint32_t>(0x100 * (p + 1)));
  }
  return model;
}

GeneratedModel makeSymmetricBuggy() {
  GeneratedModel model;
  // The body's left half, and its right half mirrored from it.
  addBox(model, {2.0f, 0.45f, 0.5f}, {0, 0.45f, 0.6f}, 0, 0x100);
  // Has to come straight after the addBox it mirrors. The left half spans y from 0 to 0.9 and this
  // one 0 to -0.9; they meet at y = 0 but share no vertex.
  addMirrorOfLastBox(model, 0x200);
  // The wheels: front left and front right, rear left and rear right, all
  // of one texture cell.
  addBox(model, {0.35f, 0.15f, 0.35f}, {1.3f, 1.05f, 0.35f}, 1, 0x300);
  addMirrorOfLastBox(model, 0x400);
  addBox(model, {0.35f, 0.15f, 0.35f}, {-1.3f, 1.05f, 0.35f}, 1, 0x500);
  addMirrorOfLastBox(model, 0x600);
  // The spoiler, of a texture of its own.
  addBox(model, {0.15f, 0.8f, 0.05f}, {-1.9f, 0, 1.4f}, 3, 0x700);
  return model;
}

GeneratedModel makeBoxes(std::uint32_t count) {
  GeneratedModel model;
  for (std::uint32_t p = 0; p < count; ++p) {
    // Boxes stand 0.5 apart and are 0.4 by 0.3 wide, so gaps of 0.1 and 0.2 remain. Box 17 is at
    // (0.5, 0.5, 0). The 16 by 16 texture cells set the limit of 256 boxes.
    const Vec3 centre = {0.5f * static_cast<float>(p % 16), 0.5f * static_cast<float>(p / 16), 0};
    addBox(model, {0.2f, 0.15f, 0.1f}, centre, static_cast<int>(p), 0x100 * (p + 1), 16);
  }
  return model;
}

// `cells` must be from 1 to 255: the texture coordinates divide by it, and 256 × 256 vertices are
// the most that 16-bit indices reach.
GeneratedModel makeGrid(std::uint32_t cells) {
  GeneratedModel model;
  const float n = static_cast<float>(cells);
  for (std::uint32_t j = 0; j <= cells; ++j) {
    for (std::uint32_t i = 0; i <= cells; ++i) {
      const float x = static_cast<float>(i);
      const float y = static_cast<float>(j);
      model.vertices.push_back({x, y, 0, x / n, y / n, 0, 0, 1});
    }
  }
  std::uint32_t value = 1;
  for (std::uint32_t j = 0; j < cells; ++j) {
    for (std::uint32_t i = 0; i < cells; ++i) {
      const auto at = [cells](std::uint32_t x, std::uint32_t y) {
        // Vertices are stored row by row with cells + 1 in each; for 2 cells, at(1, 1) is 4, the
        // middle one.
        return static_cast<std::uint16_t>(y * (cells + 1) + x);
      };
      addTriangle(model, at(i, j), at(i + 1, j), at(i + 1, j + 1));
      addTriangle(model, at(i, j), at(i + 1, j + 1), at(i, j + 1));
      model.triangles[model.triangles.size() - 2].value = value++;
      model.triangles.back().value = value++;
    }
  }
  orientClockwise(model);
  return model;
}

GeneratedModel makeExtremes() {
  const std::uint32_t bits[] = {
      0x7F7FFFFF, 0xFF7FFFFF, 0x4F800000, 0xCF800001, 0x5F000000, 0x7F800000,
      0xFF800000, 0x7FC00000, 0xFFC00001, 0x7F800001, 0x00000001, 0x807FFFFF,
      0x80000000, 0x00000000, 0x3F800000, 0x358637BD,  // 1e-6
      0x350637BD, 0x3500B5D6, 0x34FFFFFF, 0xBF7FFFFF, 0x4B7FFFFF, 0x4CBEBC20,
      0x3EAAAAAB, 0xC2C80001, 0x3F000000,
  };
  const std::size_t count = sizeof bits / sizeof bits[0];
  GeneratedModel model;
  std::size_t next = 0;
  // Hands out the bit patterns in turn, starting over after the last. memcpy keeps the pattern
  // itself, where a cast would convert the integer's numeric value.
  const auto value = [&] {
    float f;
    const std::uint32_t b = bits[next++ % count];
    std::memcpy(&f, &b, sizeof f);
    return f;
  };
  // 25 values, 8 to a vertex: each value comes in every field once.
  for (std::size_t k = 0; k < count; ++k) {
    GeneratedVertex v;
    // Vertex k starts at pattern 8k mod 25. As 8 and 25 have no common factor, the 25 starts all
    // differ, which is why every field meets every pattern.
    v.x = value();
    v.y = value();
    v.z = value();
    v.u = value();
    v.v = value();
    v.nx = value();
    v.ny = value();
    v.nz = value();
    model.vertices.push_back(v);
  }
  // Takes vertices three at a time up to k = 21, which makes 8 triangles and leaves vertex 24
  // unused. The corners are not oriented, as infinities and NaNs give no usable face vector.
  for (std::uint16_t k = 0; k + 2u < count; k += 3) {
    addTriangle(model, k, static_cast<std::uint16_t>(k + 1), static_cast<std::uint16_t>(k + 2));
  }
  return model;
}

GeneratedModel makeSphere(std::uint32_t rings, std::uint32_t segments) {
  const double pi = 3.14159265358979323846;
  GeneratedModel model;
  for (std::uint32_t r = 0; r <= rings; ++r) {
    const double theta = pi * r / rings;
    // Runs one step past the full circle: the last column lies where the first does, up to
    // rounding, but has u = 1 instead of 0, so the texture doesn't run backwards across the last
    // quad.
    for (std::uint32_t s = 0; s <= segments; ++s) {
      const double phi = 2 * pi * s / segments;
      const auto x = static_cast<float>(std::sin(theta) * std::cos(phi));
      const auto y = static_cast<float>(std::cos(theta));
      const auto z = static_cast<float>(std::sin(theta) * std::sin(phi));
      model.vertices.push_back({x, y, z, static_cast<float>(s) / segments,
                                1.0f - static_cast<float>(r) / rings, x, y, z});
    }
  }
  const std::uint32_t row = segments + 1;
  for (std::uint32_t r = 0; r < rings; ++r) {
    for (std::uint32_t s = 0; s < segments; ++s) {
      const auto a = static_cast<std::uint16_t>(r * row + s);
      const auto b = static_cast<std::uint16_t>(a + row);
      // In the first row a and a + 1 are both at the pole, in the last row b and b + 1 are, so one
      // triangle of each such quad has no area and orientClockwise drops it. With 8 rings and 16
      // segments, 224 of 256 triangles remain.
      addTriangle(model, a, b, static_cast<std::uint16_t>(b + 1));
      addTriangle(model, a, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(a + 1));
    }
  }
  orientClockwise(model);
  return model;
}

GeneratedModel makeScatter(std::uint32_t vertexCount, std::uint32_t seed) {
  // The engine's sequence is fixed by the standard, so the model is the same
  // everywhere; the values are drawn from its raw output, not through a
  // distribution, whose algorithm the standard leaves open.
  std::mt19937 random(seed);
  // Keeps the top 24 of 32 bits, as many as a float's significand holds, so the division by 2^24
  // is exact and the result is at least 0 and below 1.
  const auto unit = [&random] { return static_cast<float>(random() >> 8) / 16777216.0f; };
  GeneratedModel model;
  model.vertices.reserve(vertexCount);
  for (std::uint32_t i = 0; i < vertexCount; ++i) {
    GeneratedVertex v;
    // Every draw advances the engine, so the order of these statements is part of what a seed
    // means: reordering them changes the model.
    v.x = 1000 * unit() - 500;
    v.y = 1000 * unit() - 500;
    v.z = 1000 * unit() - 500;
    v.u = unit();
    v.v = unit();
    Vec3 n;
    float length;
    do {
      n = {2 * unit() - 1, 2 * unit() - 1, 2 * unit() - 1};
      // Draws again until the point lies inside the unit ball, since keeping the cube's corners
      // would favour diagonal directions. Very short vectors are refused too, as dividing by their
      // length would magnify the coarse steps of the draws.
      length = std::sqrt(dot(n, n));
    } while (length < 0.01f || length > 1.0f);
    v.nx = n.x / length;
    v.ny = n.y / length;
    v.nz = n.z / length;
    model.vertices.push_back(v);
  }
  const std::uint32_t faces = 2 * vertexCount;
  model.triangles.reserve(faces);
  for (std::uint32_t f = 0; f < faces; ++f) {
    std::uint16_t corners[3];
    for (std::uint16_t& corner : corners) {
      // Corners may coincide, and triangles are neither oriented nor dropped, so there are exactly
      // twice as many as vertices. With no vertices the loop doesn't run and nothing is divided by
      // zero.
      corner = static_cast<std::uint16_t>(random() % vertexCount);
    }
    model.triangles.push_back(
        {{corners[0], corners[1], corners[2]}, {corners[0], corners[1], corners[2]}, f});
  }
  return model;
}

GeneratedModel makeTorus(std::uint32_t rings, std::uint32_t segments) {
  const double pi = 3.14159265358979323846;
  const double major = 1.0, minor = 0.35;
  GeneratedModel model;
  model.vertices.reserve(static_cast<std::size_t>(rings) * segments);
  for (std::uint32_t i = 0; i < rings; ++i) {
    const double u = 2 * pi * i / rings;
    for (std::uint32_t j = 0; j < segments; ++j) {
      const double v = 2 * pi * j / segments;
      const double nx = std::cos(v) * std::cos(u), ny = std::sin(v), nz = std::cos(v) * std::sin(u);
      // The tube's centre line is a circle of radius 1 around the y axis; each vertex lies 0.35
      // from it along its normal.
      model.vertices.push_back(
          {static_cast<float>(major * std::cos(u) + minor * nx), static_cast<float>(minor * ny),
           static_cast<float>(major * std::sin(u) + minor * nz), static_cast<float>(i) / rings,
           static_cast<float>(j) / segments, static_cast<float>(nx), static_cast<float>(ny),
           static_cast<float>(nz)});
    }
  }
  // Every quad of the grid has the same orientation: the first one decides
  // the corner order of all, clockwise seen from outside.
  const auto at = [&](std::uint32_t i, std::uint32_t j) {
    // The remainders join the last ring and segment to the first: with 3 rings of 4 segments,
    // at(3, 1) is 1, the same as at(0, 1). The result keeps 32 bits, so the orientation test below
    // reads the true vertices even where the stored indices wrap.
    return (i % rings) * segments + (j % segments);
  };
  const GeneratedVertex& a = model.vertices[at(0, 0)];
  const GeneratedVertex& b = model.vertices[at(1, 0)];
  const GeneratedVertex& c = model.vertices[at(1, 1)];
  const Vec3 face = cross(sub(positionOf(b), positionOf(a)), sub(positionOf(c), positionOf(a)));
  // The normal at (0, 0) is (1, 0, 0), so only the x of the face vector counts. Writing u and v
  // for one step of ring and segment, it is -(1.35 sin u)(0.35 sin v), negative from 3 rings and 3
  // segments on, and the corners stay as listed.
  const bool swap = dot(face, normalOf(a)) > 0;
  model.triangles.reserve(2 * model.vertices.size());
  for (std::uint32_t i = 0; i < rings; ++i) {
    for (std::uint32_t j = 0; j < segments; ++j) {
      const std::uint32_t quad[2][3] = {{at(i, j), at(i + 1, j), at(i + 1, j + 1)},
                                        {at(i, j), at(i + 1, j + 1), at(i, j + 1)}};
      for (const auto& corners : quad) {
        const auto p0 = static_cast<std::uint16_t>(corners[0]);
        const auto p1 = static_cast<std::uint16_t>(corners[swap ? 2 : 1]);
        const auto p2 = static_cast<std::uint16_t>(corners[swap ? 1 : 2]);
        const auto value = static_cast<std::uint32_t>(model.triangles.size());
        model.triangles.push_back({{p0, p1, p2}, {p0, p1, p2}, value});
      }
    }
  }
  return model;
}

GeneratedModel withAttributesApart(const GeneratedModel& model) {
  GeneratedModel apart = model;
  const std::size_t n = model.vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Reads from the untouched original, because shifting within one list would overwrite entries
    // before they were copied.
    const GeneratedVertex& from = model.vertices[i];
    GeneratedVertex& to = apart.vertices[(i + 1) % n];
    to.u = from.u;
    to.v = from.v;
    to.nx = from.nx;
    to.ny = from.ny;
    to.nz = from.nz;
  }
  for (GeneratedTriangle& t : apart.triangles) {
    for (std::uint16_t& a : t.attribute) {
      // Follows the move above, so each corner still finds its own texture coordinate and normal:
      // of 24 entries, index 5 becomes 6 and 23 becomes 0.
      a = static_cast<std::uint16_t>((a + 1) % n);
    }
  }
  return apart;
}

// Takes bare counts and not a model, so a header can be made for any pair of numbers.
std::string encodeHeader(std::uint32_t vertexCount, std::uint32_t faceCount) {
  std::string bytes;
  appendU32(bytes, vertexCount);
  appendU32(bytes, faceCount);
  return bytes;
}

// Through the encoder that the way back writes with, from a Mesh.
ModelFileBytes encodeModel(const GeneratedModel& model) {
  Mesh mesh;
  const std::size_t vertices = model.vertices.size();
  const std::size_t faces = model.triangles.size();
  mesh.vertexCount = static_cast<std::uint32_t>(vertices);
  mesh.faceCount = static_cast<std::uint32_t>(faces);
  // These arrays start uninitialised; the loops below must fill every element before the mesh is
  // encoded.
  mesh.positions.reset(new float[3 * vertices]);
  mesh.texCoords.reset(new float[2 * vertices]);
  mesh.normals.reset(new float[3 * vertices]);
  for (std::size_t i = 0; i < vertices; ++i) {
    const GeneratedVertex& v = model.vertices[i];
    const float position[] = {v.x, v.y, v.z};
    const float normal[] = {v.nx, v.ny, v.nz};
    std::copy(position, position + 3, &mesh.positions[3 * i]);
    std::copy(normal, normal + 3, &mesh.normals[3 * i]);
    mesh.texCoords[2 * i] = v.u;
    mesh.texCoords[2 * i + 1] = v.v;
  }
  mesh.positionIndices.reset(new std::uint16_t[3 * faces]);
  mesh.attributeIndices.reset(new std::uint16_t[3 * faces]);
  mesh.faceValues.reset(new std::uint32_t[faces]);
  for (std::size_t f = 0; f < faces; ++f) {
    const GeneratedTriangle& t = model.triangles[f];
    std::copy(t.position, t.position + 3, &mesh.positionIndices[3 * f]);
    std::copy(t.attribute, t.attribute + 3, &mesh.attributeIndices[3 * f]);
    mesh.faceValues[f] = t.value;
  }
  return encodeMesh(mesh, std::string());
}

void putModelFiles(const ModelFileBytes& files, const std::string& stem,
                   std::map<std::string, std::string>& store) {
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    // Relies on the files and kModelExtensions having the same order.
    store[stem + kModelExtensions[file]] = files[file];
  }
}

bool writeModelFiles(const ModelFileBytes& files, const std::string& stem) {
  for (std::size_t file = 0; file < kModelFileCount; ++file) {
    std::ofstream out(stem + kModelExtensions[file], std::ios::binary | std::ios::trunc);
    out.write(files[file].data(), static_cast<std::streamsize>(files[file].size()));
    // Closing flushes what is still buffered, so it must come before the test, or a write that
    // fails late would go unnoticed. A failed open also leaves the stream in a failed state, so
    // the one test covers it. Files written before a failure stay on disk.
    out.close();
    if (!out) {
      return false;
    }
  }
  return true;
}
