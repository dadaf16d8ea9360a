#include "obj2beetle/face_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/model_format.h"
#include "obj/number_format.h"
#include "obj2beetle/nearest_triangle.h"

namespace {

// A position as the converter writes it.
struct PositionKey {
  std::uint64_t x;
  std::uint64_t y;
  std::uint64_t z;
  bool operator==(const PositionKey& other) const {
    return x == other.x && y == other.y && z == other.z;
  }
};

bool operator<(const PositionKey& a, const PositionKey& b) {
  return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
}

// A key and the number of what it is the key of, sorted by both.
template <typename Key>
struct Keyed {
  Key key;
  std::uint32_t index;
  bool operator<(const Keyed& other) const {
    return key < other.key || (key == other.key && index < other.index);
  }
};

PositionKey keyOf(const float* position) {
  return {coordinateKey(position[0]), coordinateKey(position[1]), coordinateKey(position[2])};
}

constexpr std::uint32_t kNoPosition = std::numeric_limits<std::uint32_t>::max();

// A triangle by the numbers of its three positions (below 2^21 each): the
// least of its rotations, so the same for every rotation of its corners and
// another for the other orientation.
std::uint64_t triangleKey(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const auto packed = [](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
    return (x << 42) | (y << 21) | z;
  };
  return std::min({packed(a, b, c), packed(b, c, a), packed(c, a, b)});
}

// The most a position written to six decimals and read again can be from the
// one the template holds, with some room: half a millionth per coordinate,
// and the float's own rounding, which grows with the size of the model.
double roundingTolerance(const std::vector<float>& positions) {
  double largest = 0;
  for (const float p : positions) {
    if (std::isfinite(p)) {
      largest = std::max(largest, std::fabs(static_cast<double>(p)));
    }
  }
  return 2e-6 + 4e-7 * largest;
}

}  // namespace

ValueOrigins takeValues(const TemplateTriangles& from, Mesh& mesh) {
  ValueOrigins origins;
  // 16-bit indices reach no further than this.
  const std::size_t templateVertices = std::min(from.positions.size() / 3, kMaxVertices);
  const std::size_t templateFaces = from.values.size();

  // Each distinct position of the template is numbered by its place among
  // them, sorted; each new position takes the number of the same one there.
  // Both sides are sorted and walked side by side, so that no crafted key
  // can slow a look-up down, and memory is read in order.
  std::vector<Keyed<PositionKey>> templatePositions(templateVertices);
  for (std::uint32_t v = 0; v < templateVertices; ++v) {
    templatePositions[v] = {keyOf(&from.positions[3 * v]), v};
  }
  std::sort(templatePositions.begin(), templatePositions.end());
  std::vector<std::uint32_t> templateNumber(templateVertices);
  std::vector<PositionKey> distinct;
  for (const Keyed<PositionKey>& p : templatePositions) {
    if (distinct.empty() || !(distinct.back() == p.key)) {
      distinct.push_back(p.key);
    }
    templateNumber[p.index] = static_cast<std::uint32_t>(distinct.size() - 1);
  }
  std::vector<Keyed<PositionKey>> newPositions(mesh.vertexCount);
  for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
    newPositions[v] = {keyOf(&mesh.positions[3 * v]), v};
  }
  std::sort(newPositions.begin(), newPositions.end());
  std::vector<std::uint32_t> newNumber(mesh.vertexCount, kNoPosition);
  std::size_t at = 0;
  for (const Keyed<PositionKey>& p : newPositions) {
    while (at < distinct.size() && distinct[at] < p.key) {
      ++at;
    }
    if (at < distinct.size() && distinct[at] == p.key) {
      newNumber[p.index] = static_cast<std::uint32_t>(at);
    }
  }

  // The triangles of both by their key, those of one key in their order;
  // a template triangle whose corner lies past the positions is never
  // matched. The first new triangle of a key takes the first template
  // triangle of that key, the second the second, and so on.
  std::vector<Keyed<std::uint64_t>> templateTriangles;
  std::vector<std::uint32_t> usable;  // the template triangles that can be found
  for (std::uint32_t f = 0; f < templateFaces; ++f) {
    const std::uint16_t* index = &from.positionIndices[3 * f];
    if (index[0] < templateVertices && index[1] < templateVertices && index[2] < templateVertices) {
      usable.push_back(f);
      templateTriangles.push_back({triangleKey(templateNumber[index[0]], templateNumber[index[1]],
                                               templateNumber[index[2]]),
                                   f});
    }
  }
  std::sort(templateTriangles.begin(), templateTriangles.end());
  std::vector<Keyed<std::uint64_t>> newTriangles;
  std::vector<std::uint32_t> unmatched;
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* index = &mesh.positionIndices[3 * f];
    const std::uint32_t a = newNumber[index[0]];
    const std::uint32_t b = newNumber[index[1]];
    const std::uint32_t c = newNumber[index[2]];
    if (a != kNoPosition && b != kNoPosition && c != kNoPosition) {
      newTriangles.push_back({triangleKey(a, b, c), f});
    } else {
      unmatched.push_back(f);
    }
  }
  std::sort(newTriangles.begin(), newTriangles.end());
  at = 0;
  for (std::size_t k = 0; k < newTriangles.size(); ++k) {
    const std::uint64_t key = newTriangles[k].key;
    while (at < templateTriangles.size() && templateTriangles[at].key < key) {
      ++at;
    }
    if (at < templateTriangles.size() && templateTriangles[at].key == key) {
      mesh.faceValues[newTriangles[k].index] = from.values[templateTriangles[at++].index];
      ++origins.same;
    } else {
      unmatched.push_back(newTriangles[k].index);
    }
  }
  std::sort(unmatched.begin(), unmatched.end());
  if (unmatched.empty()) {
    return origins;
  }

  // The rest are searched for among the usable ones, numbered in their order.
  std::vector<double> corners;
  corners.reserve(9 * usable.size());
  for (const std::uint32_t f : usable) {
    for (int k = 0; k < 3; ++k) {
      const float* p = &from.positions[3 * from.positionIndices[3 * f + k]];
      corners.insert(corners.end(), {static_cast<double>(p[0]), static_cast<double>(p[1]),
                                     static_cast<double>(p[2])});
    }
  }
  const double tolerance = roundingTolerance(from.positions);
  const NearestTriangle nearest(std::move(corners));
  for (const std::uint32_t f : unmatched) {
    double centre[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const float* p = &mesh.positions[3 * mesh.positionIndices[3 * f + k]];
      for (int axis = 0; axis < 3; ++axis) {
        centre[axis] += static_cast<double>(p[axis]) / 3;
      }
    }
    std::size_t triangle;
    double distance;
    if (!nearest.find(centre, tolerance, triangle, distance)) {
      mesh.faceValues[f] = 0;
      ++origins.none;
      continue;
    }
    mesh.faceValues[f] = from.values[usable[triangle]];
    ++(distance <= tolerance ? origins.split : origins.nearest);
  }
  return origins;
}
