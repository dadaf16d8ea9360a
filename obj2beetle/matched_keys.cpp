// The stages that find a template triangle by an exact key: its positions,
// or its texture coordinates.
#include <algorithm>
#include <array>
#include <utility>

#include "obj/number_format.h"
#include "obj2beetle/value_stages.h"

namespace {

// A triangle by the numbers of its three positions (below 2^21 each): the
// least of its rotations, so the same for every rotation of its corners and
// another for the other orientation.
std::uint64_t triangleKey(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Corners (5, 2, 9), (2, 9, 5) and (9, 5, 2) pack the same three candidates and so share their
  // least; the reverse, (5, 9, 2), packs three others. With two equal numbers the reverse is
  // itself a rotation, and both orientations share a key.
  return std::min({packed(a, b, c), packed(b, c, a), packed(c, a, b)});
}

// A triangle's texture coordinates as the converter writes them, sorted;
// false when one lies past the entries.
bool textureSet(const float* texCoords, const std::uint16_t* entries, std::size_t count,
                std::array<std::pair<std::uint64_t, std::uint64_t>, 3>& keys) {
  if (texCoords == nullptr) {
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    if (entries[k] >= count) {
      return false;
    }
    const float* uv = &texCoords[2 * entries[k]];
    keys[k] = {coordinateKey(uv[0]), coordinateKey(uv[1])};
  }
  // Sorting drops which corner shows which coordinate, so two triangles compare equal however
  // their corners are rotated or mirrored.
  std::sort(keys.begin(), keys.end());
  return true;
}

}  // namespace

std::vector<TrianglePair> takeSameCorners(const ValueIndex& index, ValueDecisions& decisions) {
  const Mesh& from = index.from;
  const Mesh& mesh = index.mesh;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> templateTriangles;
  for (const std::uint32_t t : index.usable) {
    const std::uint16_t* corner = &from.positionIndices[3 * t];
    const std::vector<std::uint32_t>& number = index.positions.ofTemplate;
    templateTriangles.emplace_back(
        triangleKey(number[corner[0]], number[corner[1]], number[corner[2]]), t);
  }
  // Sorted by key, then by triangle number, so copies of one key stand in ascending order and can
  // be paired off one to one.
  std::sort(templateTriangles.begin(), templateTriangles.end());
  std::vector<std::pair<std::uint64_t, std::uint32_t>> newTriangles;
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* corner = &mesh.positionIndices[3 * f];
    const std::uint32_t a = index.positions.ofNew[corner[0]];
    const std::uint32_t b = index.positions.ofNew[corner[1]];
    const std::uint32_t c = index.positions.ofNew[corner[2]];
    if (a != kNone && b != kNone && c != kNone) {
      newTriangles.emplace_back(triangleKey(a, b, c), f);
    }
  }
  std::sort(newTriangles.begin(), newTriangles.end());
  const auto sameTextures = [&](std::uint32_t f, std::uint32_t t) {
    std::array<std::pair<std::uint64_t, std::uint64_t>, 3> mine;
    std::array<std::pair<std::uint64_t, std::uint64_t>, 3> theirs;
    // Where either side has no usable texture coordinates there is nothing to contradict the
    // positions, and they decide alone.
    return !textureSet(from.texCoords.get(), &from.attributeIndices[3 * t], index.templateVertices,
                       theirs) ||
           !textureSet(mesh.texCoords.get(), &mesh.attributeIndices[3 * f], mesh.vertexCount,
                       mine) ||
           mine == theirs;
  };
  std::vector<TrianglePair> doubts;
  std::size_t at = 0;
  for (const auto& [key, f] : newTriangles) {
    // Both lists ascend by key, so one forward pass is enough: a template key below this one
    // cannot match a later new triangle either.
    while (at < templateTriangles.size() && templateTriangles[at].first < key) {
      ++at;
    }
    if (at < templateTriangles.size() && templateTriangles[at].first == key) {
      // Each match uses up its template triangle, even when it ends as a doubt. If template
      // triangles 4 and 7 share a key with new triangles 1, 3 and 6, then 1 gets 4, 3 gets 7 and 6
      // stays undecided.
      const std::uint32_t there = templateTriangles[at++].second;
      if (sameTextures(f, there)) {
        decisions.decide(f, there, Evidence::kSame);
      } else {
        doubts.push_back({f, there});
      }
    }
  }
  return doubts;
}

// Runs after indexTextures, as it looks up texture keys. An empty range means that no template
// triangle shows the doubt's texture key, so no rival match exists by texture and the positions
// win. Otherwise the triangle stays open for the later stages.
void settleSameCorners(const ValueIndex& index, const std::vector<TrianglePair>& doubts,
                       ValueDecisions& decisions) {
  for (const TrianglePair& doubt : doubts) {
    const std::pair<std::size_t, std::size_t> shown = index.sharing(index.newTextureKey[doubt.f]);
    if (shown.first == shown.second) {
      decisions.decide(doubt.f, doubt.t, Evidence::kSame);
    }
  }
}

void takeOneTexture(const ValueIndex& index, ValueDecisions& decisions) {
  for (std::uint32_t f = 0; f < index.mesh.faceCount; ++f) {
    if (decisions.decided(f)) {
      continue;
    }
    const std::pair<std::size_t, std::size_t> shown = index.sharing(index.newTextureKey[f]);
    // A range from 12 to 13 holds one template triangle and decides; 12 to 14 holds twins, which
    // are left to the later stages. Nothing is used up here, so several new triangles with the
    // same key all take the same template triangle.
    if (shown.second - shown.first == 1) {
      decisions.decide(f, index.byTexture[shown.first].second, Evidence::kTexture);
    }
  }
}
