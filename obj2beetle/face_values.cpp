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

struct PositionKeyHash {
  std::size_t operator()(const PositionKey& key) const {
    std::uint64_t h = key.x * 0x9E3779B97F4A7C15u;
    h = (h ^ (h >> 29) ^ key.y) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 32) ^ key.z) * 0x94D049BB133111EBu;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// A table from keys to numbers, by open addressing with linear probing in a
// power of two of slots, at most half of them taken: a find costs a
// multiplication and, mostly, one look at memory.
template <typename Key, typename Hash>
class FlatTable {
 public:
  explicit FlatTable(std::size_t entries) {
    std::size_t slots = 16;
    while (slots < 2 * entries) {
      slots *= 2;
    }
    slots_.resize(slots);
    mask_ = slots - 1;
  }

  // The number kept for `key`, which gets `number` when it has none yet.
  std::uint32_t& insert(const Key& key, std::uint32_t number) {
    Slot& slot = find(key);
    if (!slot.taken) {
      slot = {key, number, true};
    }
    return slot.number;
  }

  // The number kept for `key`, or null.
  std::uint32_t* lookUp(const Key& key) {
    Slot& slot = find(key);
    return slot.taken ? &slot.number : nullptr;
  }

 private:
  struct Slot {
    Key key{};
    std::uint32_t number = 0;
    bool taken = false;
  };

  Slot& find(const Key& key) {
    for (std::size_t at = Hash()(key) & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (!slot.taken || slot.key == key) {
        return slot;
      }
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

struct TriangleKeyHash {
  std::size_t operator()(std::uint64_t key) const {
    key = (key ^ (key >> 31)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(key ^ (key >> 32));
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

  // Each distinct position of the template gets a number.
  FlatTable<PositionKey, PositionKeyHash> numberOf(templateVertices);
  std::vector<std::uint32_t> templateNumber(templateVertices);
  std::uint32_t numbers = 0;
  for (std::size_t v = 0; v < templateVertices; ++v) {
    templateNumber[v] = numberOf.insert(keyOf(&from.positions[3 * v]), numbers);
    numbers += templateNumber[v] == numbers ? 1 : 0;
  }
  // The template's triangles by their key: the first of those with a key,
  // and after each the next with the same key, in their order. One whose
  // corner lies past the positions is never matched.
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  FlatTable<std::uint64_t, TriangleKeyHash> firstOf(templateFaces);
  std::vector<std::uint32_t> nextOf(templateFaces, kNone);
  std::vector<std::uint32_t> usable;  // the template triangles that can be found
  for (std::size_t f = 0; f < templateFaces; ++f) {
    const std::uint16_t* index = &from.positionIndices[3 * f];
    if (index[0] < templateVertices && index[1] < templateVertices && index[2] < templateVertices) {
      usable.push_back(static_cast<std::uint32_t>(f));
    }
  }
  // Linked from the last back, so that each key leads to its first.
  for (std::size_t k = usable.size(); k-- > 0;) {
    const std::uint32_t f = usable[k];
    const std::uint16_t* index = &from.positionIndices[3 * f];
    std::uint32_t& first = firstOf.insert(
        triangleKey(templateNumber[index[0]], templateNumber[index[1]], templateNumber[index[2]]),
        f);
    if (first != f) {
      nextOf[f] = first;
      first = f;
    }
  }

  // The new positions' numbers in the template, where they are there.
  std::vector<std::uint32_t> newNumber(mesh.vertexCount, kNoPosition);
  for (std::size_t v = 0; v < mesh.vertexCount; ++v) {
    if (const std::uint32_t* found = numberOf.lookUp(keyOf(&mesh.positions[3 * v]))) {
      newNumber[v] = *found;
    }
  }

  std::vector<std::uint32_t> unmatched;
  for (std::size_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* index = &mesh.positionIndices[3 * f];
    const std::uint32_t a = newNumber[index[0]];
    const std::uint32_t b = newNumber[index[1]];
    const std::uint32_t c = newNumber[index[2]];
    if (a != kNoPosition && b != kNoPosition && c != kNoPosition) {
      std::uint32_t* found = firstOf.lookUp(triangleKey(a, b, c));
      if (found != nullptr && *found != kNone) {
        // Taken: the next with this key is the one to take after it.
        mesh.faceValues[f] = from.values[*found];
        *found = nextOf[*found];
        ++origins.same;
        continue;
      }
    }
    unmatched.push_back(static_cast<std::uint32_t>(f));
  }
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
    if (!nearest.find(centre, triangle, distance)) {
      mesh.faceValues[f] = 0;
      ++origins.none;
      continue;
    }
    mesh.faceValues[f] = from.values[usable[triangle]];
    ++(distance <= tolerance ? origins.split : origins.nearest);
  }
  return origins;
}
