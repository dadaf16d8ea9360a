#include "obj2beetle/value_index.h"

#include <algorithm>
#include <cmath>

#include "model/model_format.h"
#include "model/union_find.h"
#include "obj/number_format.h"

namespace {

// A position as the converter writes it.
struct PositionKey {
  std::uint64_t x;
  std::uint64_t y;
  std::uint64_t z;
  bool operator==(const PositionKey& other) const {
    return x == other.x && y == other.y && z == other.z;
  }
  bool operator<(const PositionKey& other) const {
    return x != other.x ? x < other.x : y != other.y ? y < other.y : z < other.z;
  }
};

// A texture coordinate as the converter writes it.
struct TextureKey {
  std::uint64_t u;
  std::uint64_t v;
  bool operator==(const TextureKey& other) const { return u == other.u && v == other.v; }
  bool operator<(const TextureKey& other) const { return u != other.u ? u < other.u : v < other.v; }
};

// A key and the number of what it is the key of, sorted by both.
template <typename Key>
struct Keyed {
  Key key;
  std::uint32_t index;
  bool operator<(const Keyed& other) const {
    return key < other.key || (key == other.key && index < other.index);
  }
};

std::vector<Keyed<PositionKey>> positionKeys(const float* positions, std::size_t count) {
  std::vector<Keyed<PositionKey>> keys(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    const float* p = &positions[3 * k];
    keys[k] = {{coordinateKey(p[0]), coordinateKey(p[1]), coordinateKey(p[2])}, k};
  }
  return keys;
}

std::vector<Keyed<TextureKey>> textureKeys(const float* texCoords, std::size_t count) {
  std::vector<Keyed<TextureKey>> keys(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    keys[k] = {{coordinateKey(texCoords[2 * k]), coordinateKey(texCoords[2 * k + 1])}, k};
  }
  return keys;
}

// Numbers the distinct keys of the template's list by their place among
// them, sorted, and gives each key of the new list the number of the same
// key there. Both lists are sorted and walked side by side, so that no
// crafted key can slow a look-up down, and memory is read in order.
template <typename Key>
Numbering numberKeys(std::vector<Keyed<Key>> fromTemplate, std::vector<Keyed<Key>> fromNew) {
  Numbering numbering;
  std::sort(fromTemplate.begin(), fromTemplate.end());
  numbering.ofTemplate.resize(fromTemplate.size());
  std::vector<Key> distinct;
  for (const Keyed<Key>& k : fromTemplate) {
    if (distinct.empty() || !(distinct.back() == k.key)) {
      distinct.push_back(k.key);
    }
    numbering.ofTemplate[k.index] = static_cast<std::uint32_t>(distinct.size() - 1);
  }
  std::sort(fromNew.begin(), fromNew.end());
  numbering.ofNew.assign(fromNew.size(), kNone);
  std::size_t at = 0;
  for (const Keyed<Key>& k : fromNew) {
    while (at < distinct.size() && distinct[at] < k.key) {
      ++at;
    }
    if (at < distinct.size() && distinct[at] == k.key) {
      numbering.ofNew[k.index] = static_cast<std::uint32_t>(at);
    }
  }
  return numbering;
}

// The numbers of a list's distinct keys, each key's.
template <typename Key>
std::vector<std::uint32_t> ownNumbers(std::vector<Keyed<Key>> keys) {
  return numberKeys(std::move(keys), {}).ofTemplate;
}

// A triangle by the numbers of its three texture coordinates (below 2^21
// each), in either orientation (a model mirrored and turned right side out
// again has its corners the other way round); kNoKey for a triangle whose
// three are not three different ones, which tell no triangle from another.
std::uint64_t textureKeyOf(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  if (a == kNone || b == kNone || c == kNone || a == b || b == c || a == c) {
    return kNoKey;
  }
  const std::uint32_t low = std::min({a, b, c});
  const std::uint32_t high = std::max({a, b, c});
  return packed(low, a + b + c - low - high, high);
}

// The most a value written to six decimals and read again can be from the
// one the template holds, with some room: half a millionth per coordinate,
// and the float's own rounding, which grows with the size of the model.
double roundingTolerance(const float* values, std::size_t count) {
  double largest = 0;
  for (const float* p = values; p != values + count; ++p) {
    if (std::isfinite(*p)) {
      largest = std::max(largest, std::fabs(static_cast<double>(*p)));
    }
  }
  return 2e-6 + 4e-7 * largest;
}

}  // namespace

ValueIndex::ValueIndex(const Mesh& from_, const Mesh& mesh_) : from(from_), mesh(mesh_) {
  // 16-bit indices reach no further than this.
  templateVertices = from.positions ? std::min<std::size_t>(from.vertexCount, kMaxVertices) : 0;
  templateFaces = from.faceValues ? from.faceCount : 0;
  positions = numberKeys(positionKeys(from.positions.get(), templateVertices),
                         positionKeys(mesh.positions.get(), mesh.vertexCount));
  for (std::uint32_t t = 0; t < templateFaces; ++t) {
    const std::uint16_t* corner = &from.positionIndices[3 * t];
    if (corner[0] < templateVertices && corner[1] < templateVertices &&
        corner[2] < templateVertices) {
      usable.push_back(t);
    }
  }
  tolerance = roundingTolerance(from.positions.get(), 3 * templateVertices);
}

void ValueIndex::indexTextures() {
  const std::size_t entries = from.texCoords ? templateVertices : 0;
  textures = numberKeys(textureKeys(from.texCoords.get(), entries),
                        textureKeys(mesh.texCoords.get(), mesh.vertexCount));
  templateTextureKey.assign(templateFaces, kNoKey);
  for (const std::uint32_t t : usable) {
    std::uint32_t texture[3];
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t entry = from.attributeIndices[3 * t + k];
      texture[k] = entry < entries ? textures.ofTemplate[entry] : kNone;
    }
    templateTextureKey[t] = textureKeyOf(texture[0], texture[1], texture[2]);
    if (templateTextureKey[t] != kNoKey) {
      byTexture.emplace_back(templateTextureKey[t], t);
    }
  }
  std::sort(byTexture.begin(), byTexture.end());
  newTextureKey.assign(mesh.faceCount, kNoKey);
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* entry = &mesh.attributeIndices[3 * f];
    newTextureKey[f] =
        textureKeyOf(textures.ofNew[entry[0]], textures.ofNew[entry[1]], textures.ofNew[entry[2]]);
  }
  textureTolerance = roundingTolerance(from.texCoords.get(), 2 * entries);
}

void ValueIndex::indexParts() {
  ownPosition = ownNumbers(positionKeys(mesh.positions.get(), mesh.vertexCount));
  ownTexture = ownNumbers(textureKeys(mesh.texCoords.get(), mesh.vertexCount));
  // Parts, by union of the positions each triangle joins.
  std::size_t distinct = 0;
  for (const std::uint32_t p : ownPosition) {
    distinct = std::max<std::size_t>(distinct, p + 1);
  }
  UnionFind joined(distinct);
  const auto positionOf = [this](std::uint32_t f, int k) {
    return ownPosition[mesh.positionIndices[3 * f + k]];
  };
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    joined.join(positionOf(f, 0), positionOf(f, 1));
    joined.join(positionOf(f, 0), positionOf(f, 2));
  }
  std::vector<std::uint32_t> number(distinct, kNone);
  partOf.resize(mesh.faceCount);
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    std::uint32_t& n = number[joined.root(positionOf(f, 0))];
    if (n == kNone) {
      n = static_cast<std::uint32_t>(partCount++);
    }
    partOf[f] = n;
  }
}

std::pair<std::size_t, std::size_t> ValueIndex::sharing(std::uint64_t key) const {
  if (key == kNoKey) {
    return {0, 0};
  }
  const auto range = std::equal_range(
      byTexture.begin(), byTexture.end(), std::make_pair(key, std::uint32_t{0}),
      [](const std::pair<std::uint64_t, std::uint32_t>& a,
         const std::pair<std::uint64_t, std::uint32_t>& b) { return a.first < b.first; });
  return {static_cast<std::size_t>(range.first - byTexture.begin()),
          static_cast<std::size_t>(range.second - byTexture.begin())};
}

bool ValueIndex::matchingCorners(std::uint32_t f, std::uint32_t t, std::uint8_t corner[3]) const {
  const auto by = [&](const Numbering& numbering, const std::uint16_t* mine,
                      const std::uint16_t* theirs, std::size_t count) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t number = numbering.ofNew[mine[k]];
      corner[k] = 3;
      for (std::uint8_t c = 0; c < 3; ++c) {
        if (number != kNone && theirs[c] < count && numbering.ofTemplate[theirs[c]] == number) {
          corner[k] = c;
        }
      }
      if (corner[k] == 3) {
        return false;
      }
    }
    // Three different corners.
    return corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2];
  };
  return by(positions, &mesh.positionIndices[3 * f], &from.positionIndices[3 * t],
            templateVertices) ||
         by(textures, &mesh.attributeIndices[3 * f], &from.attributeIndices[3 * t],
            from.texCoords ? templateVertices : 0);
}

void ValueIndex::templateCorner(std::uint32_t t, int k, double out[3]) const {
  const float* p = &from.positions[3 * from.positionIndices[3 * t + k]];
  for (int axis = 0; axis < 3; ++axis) {
    out[axis] = static_cast<double>(p[axis]);
  }
}

void ValueIndex::newCorner(std::uint32_t f, int k, double out[3]) const {
  const float* p = &mesh.positions[3 * mesh.positionIndices[3 * f + k]];
  for (int axis = 0; axis < 3; ++axis) {
    out[axis] = static_cast<double>(p[axis]);
  }
}
