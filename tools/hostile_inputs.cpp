#include "tools/hostile_inputs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;

// snprintf cuts a line that outgrows the buffer, which would lose its newline; coordinates of the
// size used here stay far below 128 characters.
void appendPosition(std::string& text, double x, double y, double z) {
  char line[128];
  std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x, y, z);
  text += line;
}

// Names consecutive positions, so the corners must have been written in face order; first counts
// from 1, as OBJ does.
void appendFace(std::string& text, std::size_t first, std::size_t corners) {
  text += "f";
  for (std::size_t k = 0; k < corners; ++k) {
    text += ' ';
    text += std::to_string(first + k);
  }
  text += '\n';
}

GeneratedVertex vertexAt(float x, float y, float z) {
  return {x, y, z, 0, 0, 0, 0, 1};
}

}  // namespace

std::string zigzagFaceObj(std::size_t corners) {
  // An odd count loses its last corner: 7 gives 3 teeth and a face of 6.
  const std::size_t teeth = corners / 2;
  std::string text;
  for (std::size_t i = 0; i < teeth; ++i) {  // the lower zig-zag, left to right
    appendPosition(text, static_cast<double>(i), i % 2 == 0 ? 0 : 10, 0);
  }
  // The test comes before the decrement, so the unsigned i runs from teeth - 1 down to 0 without
  // wrapping. For 6 corners the outline is (0,0) (1,10) (2,0), then (2,1) (1,11) (0,1).
  for (std::size_t i = teeth; i-- > 0;) {  // the upper one, 1 above it, back
    appendPosition(text, static_cast<double>(i), i % 2 == 0 ? 1 : 11, 0);
  }
  appendFace(text, 1, 2 * teeth);
  return text;
}

std::string repeatedCornersFaceObj(std::size_t positions, std::size_t corners) {
  std::string text;
  for (std::size_t k = 0; k < positions; ++k) {
    const double angle = 2 * kPi * static_cast<double>(k) / static_cast<double>(positions);
    appendPosition(text, std::cos(angle), std::sin(angle), 0);
  }
  text += "f";
  for (std::size_t k = 0; k < corners; ++k) {
    text += ' ';
    // Wraps round the circle: 4 positions and 6 corners give 1 2 3 4 1 2. With any corners at all,
    // positions must not be 0.
    text += std::to_string(1 + k % positions);
  }
  text += '\n';
  return text;
}

PlaneFace keyholeFace() {
  PlaneFace face;
  // The squares' boundaries counter-clockwise from their lower left corner.
  const auto square = [&face](double low, double side, int perSide) {
    const double step = side / perSide;
    const double directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    double u = low;
    double v = low;
    for (const auto& d : directions) {
      for (int k = 0; k < perSide; ++k) {
        face.points.emplace_back(u, v);
        u += d[0] * step;
        v += d[1] * step;
      }
    }
  };
  square(0, 16, 8);
  square(4, 8, 8);
  for (std::size_t k = 1; k <= 32; ++k) {  // the outline, counter-clockwise
    face.corners.push_back(k);
  }
  face.corners.push_back(1);                // back at (0, 0)
  face.corners.push_back(33);               // at the hole
  for (std::size_t k = 64; k >= 34; --k) {  // round it clockwise
    face.corners.push_back(k);
  }
  face.corners.push_back(33);  // back at (4, 4), then along the edge back
  return face;
}

std::string circleFaceObj(std::size_t corners, bool star) {
  std::string text;
  for (std::size_t k = 0; k < corners; ++k) {
    const double angle = 2 * kPi * static_cast<double>(k) / static_cast<double>(corners);
    // Odd corners move inwards. An odd number of corners leaves two outer ones side by side, the
    // last and the first.
    const double radius = star && k % 2 == 1 ? 0.5 : 1;
    appendPosition(text, radius * std::cos(angle), radius * std::sin(angle), 0);
  }
  appendFace(text, 1, corners);
  return text;
}

GeneratedModel identicalTriangles(std::size_t count) {
  GeneratedModel model;
  model.vertices = {vertexAt(0, 0, 0), vertexAt(1, 0, 0), vertexAt(0, 1, 0)};
  for (std::size_t t = 0; t < count; ++t) {
    // All triangles share the same three vertices, so only the triangle list grows with count.
    model.triangles.push_back({{0, 2, 1}, {0, 2, 1}, static_cast<std::uint32_t>(t + 1)});
  }
  return model;
}

std::string movedCopiesObj(std::size_t count) {
  std::string text = "v 0 0 0.5\nv 1 0 0.5\nv 0 1 0.5\n";
  for (std::size_t t = 0; t < count; ++t) {
    text += "f 1 2 3\n";
  }
  return text;
}

std::string trianglesInsideObj(std::size_t count) {
  std::mt19937 random(34);
  // The remainder 0 to 2000 becomes -1000 to 1000 and then -0.1 to 0.1.
  const auto near = [&random] { return (static_cast<double>(random() % 2001) - 1000) * 1e-4; };
  std::string text;
  for (std::size_t t = 0; t < count; ++t) {
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated in any order.
    const double x = near();
    const double y = near();
    const double z = near();
    appendPosition(text, x, y, z);
    appendPosition(text, x + 0.01, y, z);
    appendPosition(text, x, y + 0.01, z);
    text += "f -3 -2 -1\n";
  }
  return text;
}

GeneratedModel sliverFan(std::size_t count) {
  GeneratedModel model;
  model.vertices.push_back(vertexAt(0, 0, 0));
  // The rim takes count + 1 vertices, its last falling on its first up to rounding, so the closing
  // sliver needs no wrapped index. With the centre that makes count + 2, so count may be 1 to
  // 65,534.
  for (std::size_t k = 0; k <= count; ++k) {
    const double angle = 2 * kPi * static_cast<double>(k) / static_cast<double>(count);
    model.vertices.push_back(
        vertexAt(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)), 0));
  }
  for (std::size_t k = 0; k < count; ++k) {
    const auto a = static_cast<std::uint16_t>(k + 1);
    const auto b = static_cast<std::uint16_t>(k + 2);
    // Stored clockwise: the converter writes corners 0, 2, 1.
    model.triangles.push_back({{0, b, a}, {0, b, a}, static_cast<std::uint32_t>(k)});
  }
  return model;
}

std::string facesAboveTheFanObj(std::size_t positions, std::size_t corners, std::size_t faces) {
  std::string text;
  for (std::size_t k = 0; k < positions; ++k) {
    const double angle = 2 * kPi * static_cast<double>(k) / static_cast<double>(positions);
    appendPosition(text, 1e-3 * std::cos(angle), 1e-3 * std::sin(angle), 1e-3);
  }
  std::size_t at = 0;
  for (std::size_t face = 0; face < faces; ++face) {
    const std::size_t stride = 1 + face % (positions > 2 ? positions - 2 : 1);
    text += "f";
    for (std::size_t k = 0; k < corners; ++k) {
      text += " -";
      text += std::to_string(positions - at % positions);
      at += stride;
    }
    text += '\n';
  }
  return text;
}

GeneratedModel sliversPassingBy(std::size_t count) {
  GeneratedModel model;
  const auto add = [&model](const double(&c)[3][3], std::size_t value) {
    const auto first = static_cast<std::uint16_t>(model.vertices.size());
    for (const auto& p : c) {
      model.vertices.push_back(
          vertexAt(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])));
    }
    const auto second = static_cast<std::uint16_t>(first + 1);
    const auto third = static_cast<std::uint16_t>(first + 2);
    model.triangles.push_back(
        {{first, third, second}, {first, third, second}, static_cast<std::uint32_t>(value)});
  };
  for (std::size_t k = 0; k < count; ++k) {
    // Round the origin, but off the axes, where a box would not hold it.
    const double angle = kPi / 8 + kPi / 4 * static_cast<double>(k % 4) +
                         kPi / 16 * static_cast<double>(k) / static_cast<double>(count);
    const double q[3] = {6 * std::cos(angle), 6 * std::sin(angle), 0};
    const double d[3] = {-std::sin(angle) * 70, std::cos(angle) * 70, 70};
    const double c[3][3] = {{q[0] - d[0], q[1] - d[1], q[2] - d[2]},
                            {q[0] + d[0], q[1] + d[1], q[2] + d[2]},
                            {q[0] * 1.001, q[1] * 1.001, 0}};
    add(c, k);
  }
  // Its centre far from the origin, so that it looks farther than the
  // others to a search that goes by where the triangles' centres lie.
  const double last[3][3] = {{-1, 0, 0}, {200, 0, 0}, {200, 0.01, 0}};
  add(last, count);
  return model;
}

std::string onTheLastSliverObj() {
  std::string text;
  appendPosition(text, -0.5, 0.00001, 0);
  appendPosition(text, 0.5, 0.00001, 0);
  appendPosition(text, 0, 0.00002, 0);
  text += "f -3 -2 -1\n";
  // Enough others on it, far along, that the searches go through a tree.
  for (int k = 0; k < 63; ++k) {
    const double x = 100 + k;
    appendPosition(text, x - 0.2, 0.001, 0);
    appendPosition(text, x + 0.2, 0.001, 0);
    appendPosition(text, x, 0.002, 0);
    text += "f -3 -2 -1\n";
  }
  return text;
}

GeneratedModel manyTriangles(std::size_t count) {
  GeneratedModel model = makeTorus(256, 256);
  const std::size_t own = model.triangles.size();
  model.triangles.reserve(count);
  for (std::size_t t = own; t < count; ++t) {
    GeneratedTriangle copy = model.triangles[t % own];
    copy.value = static_cast<std::uint32_t>(t);
    model.triangles.push_back(copy);
  }
  model.triangles.resize(count);
  return model;
}

std::string diskGridObj(std::size_t cells) {
  std::string text;
  const double side = 1.4 / static_cast<double>(cells);  // the square inside the circle
  for (std::size_t i = 0; i <= cells; ++i) {
    for (std::size_t j = 0; j <= cells; ++j) {
      appendPosition(text, -0.7 + side * static_cast<double>(j),
                     -0.7 + side * static_cast<double>(i), 0);
    }
  }
  const std::size_t row = cells + 1;
  for (std::size_t i = 0; i < cells; ++i) {
    for (std::size_t j = 0; j < cells; ++j) {
      // The lower left corner of the square, counted from 1. With 2 cells a row has 3 positions,
      // so i = 1, j = 0 gives a = 4 and the faces 4 5 8 and 4 8 7.
      const std::size_t a = 1 + i * row + j;
      text += "f " + std::to_string(a) + ' ' + std::to_string(a + 1) + ' ' +
              std::to_string(a + row + 1) + '\n';
      text += "f " + std::to_string(a) + ' ' + std::to_string(a + row + 1) + ' ' +
              std::to_string(a + row) + '\n';
    }
  }
  return text;
}

GeneratedModel collidingTriangleKeys(std::size_t count) {
  GeneratedModel model;
  // 65,536 distinct positions, numbered as they come.
  for (std::uint32_t k = 0; k < 65536; ++k) {
    model.vertices.push_back(vertexAt(static_cast<float>(k % 256), static_cast<float>(k / 256), 0));
  }
  // A table of a power of two of slots, at least twice the keys: a key
  // (a << 42 | b << 21 | c, a the least of the three) goes to the slot of
  // its mixed bits; those that go to the first 1/128 of the slots are kept.
  std::size_t slots = 16;
  while (slots < 2 * count) {
    slots *= 2;
  }
  // A count of 10,000 gives 32,768 slots and a run of 256. The run must not be 0, or no key would
  // pass below; that holds once count is above 32.
  const std::uint64_t run = slots / 128;
  std::mt19937_64 random(35);
  while (model.triangles.size() < count) {
    const std::uint64_t r = random();
    const std::uint64_t a = r & 0xFFFF;
    const std::uint64_t b = (r >> 16) & 0xFFFF;
    const std::uint64_t c = (r >> 32) & 0xFFFF;
    // Only triples already led by their least number pass, so the key needs no rotation and the
    // face keeps its direction.
    if (!(a < b && a < c)) {
      continue;
    }
    std::uint64_t key = (a << 42) | (b << 21) | c;
    key = (key ^ (key >> 31)) * 0x9E3779B97F4A7C15u;
    // The mask picks the slot because slots is a power of two. About 1 key in 128 passes, so with
    // the test above a triangle costs some 384 draws.
    if (((key ^ (key >> 32)) & (slots - 1)) >= run) {
      continue;
    }
    const auto ia = static_cast<std::uint16_t>(a);
    const auto ib = static_cast<std::uint16_t>(b);
    const auto ic = static_cast<std::uint16_t>(c);
    // The OBJ face a, b, c is stored a, c, b.
    model.triangles.push_back(
        {{ia, ic, ib}, {ia, ic, ib}, static_cast<std::uint32_t>(model.triangles.size())});
  }
  return model;
}
