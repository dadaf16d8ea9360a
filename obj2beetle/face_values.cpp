#include "obj2beetle/face_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "model/model_format.h"
#include "obj/number_format.h"
#include "obj2beetle/alignment.h"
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

// A texture coordinate as the converter writes it.
struct TextureKey {
  std::uint64_t u;
  std::uint64_t v;
  bool operator==(const TextureKey& other) const { return u == other.u && v == other.v; }
  bool operator<(const TextureKey& other) const { return u != other.u ? u < other.u : v < other.v; }
};

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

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

// Numbers for the distinct keys of the template's list, by their place
// among them, sorted; and for each key of the new list the number of the
// same key there (kNone where it is not). Both lists are sorted and walked
// side by side, so that no crafted key can slow a look-up down, and memory
// is read in order.
struct Numbering {
  std::vector<std::uint32_t> ofTemplate;
  std::vector<std::uint32_t> ofNew;
};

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

std::uint64_t packed(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
  return (x << 42) | (y << 21) | z;
}

// A triangle by the numbers of its three positions (below 2^21 each): the
// least of its rotations, so the same for every rotation of its corners and
// another for the other orientation.
std::uint64_t triangleKey(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return std::min({packed(a, b, c), packed(b, c, a), packed(c, a, b)});
}

// A triangle by the numbers of its three texture coordinates, in either
// orientation (a model mirrored and turned right side out again has its
// corners the other way round); kNoKey for a triangle whose three are not
// three different ones, which tell no triangle from another.
constexpr std::uint64_t kNoKey = std::numeric_limits<std::uint64_t>::max();

std::uint64_t textureTriangleKey(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  if (a == kNone || b == kNone || c == kNone || a == b || b == c || a == c) {
    return kNoKey;
  }
  const std::uint32_t low = std::min({a, b, c});
  const std::uint32_t high = std::max({a, b, c});
  return packed(low, a + b + c - low - high, high);
}

// The most a position written to six decimals and read again can be from the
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

// The connected parts of a mesh: triangles that share a corner's position
// are of one part. Each triangle's part is numbered from 0.
std::vector<std::uint32_t> partsOf(const Mesh& mesh, std::size_t& count) {
  std::vector<std::uint32_t> parent(mesh.vertexCount);
  for (std::uint32_t v = 0; v < mesh.vertexCount; ++v) {
    parent[v] = v;
  }
  const auto root = [&parent](std::uint32_t v) {
    while (parent[v] != v) {
      parent[v] = parent[parent[v]];
      v = parent[v];
    }
    return v;
  };
  for (std::size_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* index = &mesh.positionIndices[3 * f];
    const std::uint32_t a = root(index[0]);
    parent[root(index[1])] = a;
    parent[root(index[2])] = a;
  }
  std::vector<std::uint32_t> number(mesh.vertexCount, kNone);
  std::vector<std::uint32_t> part(mesh.faceCount);
  count = 0;
  for (std::size_t f = 0; f < mesh.faceCount; ++f) {
    std::uint32_t& n = number[root(mesh.positionIndices[3 * f])];
    if (n == kNone) {
      n = static_cast<std::uint32_t>(count++);
    }
    part[f] = n;
  }
  return part;
}

// A corner's position in doubles.
void positionAt(const float* positions, std::size_t index, double out[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    out[axis] = static_cast<double>(positions[3 * index + axis]);
  }
}

// A triangle's centre: its corners' mean.
void centreOf(const float* positions, const std::uint16_t* index, double centre[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    centre[axis] = 0;
    for (int k = 0; k < 3; ++k) {
      centre[axis] += static_cast<double>(positions[3 * index[k] + axis]) / 3;
    }
  }
}

double squaredDistance(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The most template triangles of one set of texture coordinates that are
// told apart by where they lie; a set shared by more is no guide.
constexpr std::size_t kMostSharing = 64;

// A part's pairs fit its own alignment when there are this many; fewer
// take the whole model's.
constexpr std::size_t kPairsOfAPart = 6;

}  // namespace

ValueOrigins takeValues(const Mesh& from, Mesh& mesh) {
  ValueOrigins origins;
  // 16-bit indices reach no further than this.
  const std::size_t templateVertices =
      from.positions ? std::min<std::size_t>(from.vertexCount, kMaxVertices) : 0;
  const std::size_t templateEntries = templateVertices;
  const std::size_t templateFaces = from.faceValues ? from.faceCount : 0;

  // Each distinct position of the template gets a number, and each new
  // position that of the same one there.
  const Numbering positions = numberKeys(positionKeys(from.positions.get(), templateVertices),
                                         positionKeys(mesh.positions.get(), mesh.vertexCount));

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
      const std::vector<std::uint32_t>& number = positions.ofTemplate;
      templateTriangles.push_back(
          {triangleKey(number[index[0]], number[index[1]], number[index[2]]), f});
    }
  }
  std::sort(templateTriangles.begin(), templateTriangles.end());
  std::vector<Keyed<std::uint64_t>> newTriangles;
  std::vector<std::uint32_t> unmatched;
  std::vector<std::uint32_t> matchedTo(mesh.faceCount, kNone);
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* index = &mesh.positionIndices[3 * f];
    const std::uint32_t a = positions.ofNew[index[0]];
    const std::uint32_t b = positions.ofNew[index[1]];
    const std::uint32_t c = positions.ofNew[index[2]];
    if (a != kNone && b != kNone && c != kNone) {
      newTriangles.push_back({triangleKey(a, b, c), f});
    } else {
      unmatched.push_back(f);
    }
  }
  std::sort(newTriangles.begin(), newTriangles.end());
  // A triangle where a template triangle is but showing other texture
  // coordinates (a symmetric model mirrored lies on itself) is in doubt
  // until it is known whether a template triangle shows them.
  const auto textureSet = [](const float* texCoords, const std::uint16_t* entries,
                             std::size_t count, std::array<TextureKey, 3>& keys) {
    for (int k = 0; k < 3; ++k) {
      if (entries[k] >= count) {
        return false;
      }
      const float* uv = &texCoords[2 * entries[k]];
      keys[k] = {coordinateKey(uv[0]), coordinateKey(uv[1])};
    }
    std::sort(keys.begin(), keys.end());
    return true;
  };
  const auto sameTextures = [&](std::uint32_t f, std::uint32_t t) {
    std::array<TextureKey, 3> mine;
    std::array<TextureKey, 3> theirs;
    return !textureSet(from.texCoords.get(), &from.attributeIndices[3 * t], templateEntries,
                       theirs) ||
           !textureSet(mesh.texCoords.get(), &mesh.attributeIndices[3 * f], mesh.vertexCount,
                       mine) ||
           mine == theirs;
  };
  struct Doubt {
    std::uint32_t triangle;
    std::uint32_t there;  // the template triangle where it lies
  };
  std::vector<Doubt> doubts;
  std::size_t at = 0;
  for (const Keyed<std::uint64_t>& t : newTriangles) {
    while (at < templateTriangles.size() && templateTriangles[at].key < t.key) {
      ++at;
    }
    if (at < templateTriangles.size() && templateTriangles[at].key == t.key) {
      const std::uint32_t there = templateTriangles[at++].index;
      if (sameTextures(t.index, there)) {
        matchedTo[t.index] = there;
        mesh.faceValues[t.index] = from.faceValues[there];
        ++origins.same;
      } else {
        doubts.push_back({t.index, there});
      }
    } else {
      unmatched.push_back(t.index);
    }
  }
  if (unmatched.empty() && doubts.empty()) {
    return origins;
  }

  // Texture coordinates ride along with every move of a part: a triangle
  // with the three of a template triangle is that triangle, moved.
  const Numbering textures = numberKeys(textureKeys(from.texCoords.get(), templateEntries),
                                        textureKeys(mesh.texCoords.get(), mesh.vertexCount));
  const auto templateTexture = [&](std::uint32_t f, int k) {
    const std::uint16_t entry = from.attributeIndices[3 * f + k];
    return entry < templateEntries ? textures.ofTemplate[entry] : kNone;
  };
  const auto newTexture = [&](std::uint32_t f, int k) {
    return textures.ofNew[mesh.attributeIndices[3 * f + k]];
  };
  std::vector<Keyed<std::uint64_t>> byTexture;
  for (const std::uint32_t f : usable) {
    const std::uint64_t key =
        textureTriangleKey(templateTexture(f, 0), templateTexture(f, 1), templateTexture(f, 2));
    if (key != kNoKey) {
      byTexture.push_back({key, f});
    }
  }
  std::sort(byTexture.begin(), byTexture.end());
  const auto shownByATemplateTriangle = [&byTexture](std::uint64_t key) {
    return key != kNoKey &&
           std::binary_search(byTexture.begin(), byTexture.end(), Keyed<std::uint64_t>{key, 0},
                              [](const Keyed<std::uint64_t>& a, const Keyed<std::uint64_t>& b) {
                                return a.key < b.key;
                              });
  };
  // A doubt is settled by the texture: shown by a template triangle, it is
  // that one's; shown by none, the triangle is the one where it lies.
  for (const Doubt& doubt : doubts) {
    const std::uint32_t f = doubt.triangle;
    if (shownByATemplateTriangle(
            textureTriangleKey(newTexture(f, 0), newTexture(f, 1), newTexture(f, 2)))) {
      unmatched.push_back(f);
    } else {
      matchedTo[f] = doubt.there;
      mesh.faceValues[f] = from.faceValues[doubt.there];
      ++origins.same;
    }
  }
  std::sort(unmatched.begin(), unmatched.end());
  if (unmatched.empty()) {
    return origins;
  }

  // Which template position each texture coordinate is shown at, where it
  // is shown at one position only (not at those of mirrored parts that
  // share it).
  constexpr std::uint32_t kMany = kNone - 1;
  std::vector<std::uint32_t> shownAt(templateEntries, kNone);
  for (const std::uint32_t f : usable) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t texture = templateTexture(f, k);
      if (texture == kNone) {
        continue;
      }
      const std::uint16_t corner = from.positionIndices[3 * f + k];
      std::uint32_t& at = shownAt[texture];
      if (at == kNone) {
        at = corner;
      } else if (at != kMany && positions.ofTemplate[at] != positions.ofTemplate[corner]) {
        at = kMany;
      }
    }
  }
  // The parts of the new model, each aligned with the template by the
  // corners known without doubt: those of triangles where template
  // triangles are, and those that show a texture coordinate the template
  // shows at one position.
  std::size_t partCount = 0;
  const std::vector<std::uint32_t> partOf = partsOf(mesh, partCount);
  struct Pair {
    std::uint32_t part;
    double from[3];
    double to[3];
  };
  std::vector<Pair> pairs;
  // Each corner once: a vertex has as many corners as triangles meet there.
  std::vector<bool> paired(mesh.vertexCount, false);
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t entry = mesh.attributeIndices[3 * f + k];
      if (paired[entry]) {
        continue;
      }
      paired[entry] = true;
      Pair pair;
      pair.part = partOf[f];
      const std::uint16_t corner = mesh.positionIndices[3 * f + k];
      positionAt(mesh.positions.get(), corner, pair.from);
      const std::uint32_t texture = newTexture(f, k);
      if (matchedTo[f] != kNone) {
        std::copy(pair.from, pair.from + 3, pair.to);
      } else if (texture != kNone && texture < shownAt.size() && shownAt[texture] < kMany) {
        positionAt(from.positions.get(), shownAt[texture], pair.to);
      } else {
        continue;
      }
      pairs.push_back(pair);
    }
  }
  const double tolerance = roundingTolerance(from.positions.get(), 3 * templateVertices);
  // Fitted twice: the second time without the corners far off the first
  // fit (those of new geometry that kept a texture coordinate, as an
  // extrusion's do), and what the kept ones are off by is allowed for when
  // a centre is on a triangle.
  std::vector<Alignment> alignments;
  std::vector<double> misfit;
  std::vector<bool> kept(pairs.size(), true);
  for (int round = 0; round < 2; ++round) {
    std::vector<AlignmentFit> partFits(partCount);
    AlignmentFit wholeFit;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      if (kept[k]) {
        partFits[pairs[k].part].add(pairs[k].from, pairs[k].to);
        wholeFit.add(pairs[k].from, pairs[k].to);
      }
    }
    alignments.assign(partCount, wholeFit.fit());
    for (std::size_t p = 0; p < partCount; ++p) {
      if (partFits[p].pairs() >= kPairsOfAPart) {
        alignments[p] = partFits[p].fit();
      }
    }
    std::vector<double> off(pairs.size(), 0);
    std::vector<std::vector<double>> offInPart(partCount);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      double aligned[3];
      alignments[pairs[k].part].apply(pairs[k].from, aligned);
      off[k] = std::sqrt(squaredDistance(aligned, pairs[k].to));
      if (kept[k]) {
        offInPart[pairs[k].part].push_back(off[k]);
      }
    }
    misfit.assign(partCount, 0);
    std::vector<double> limit(partCount, 0);
    for (std::size_t p = 0; p < partCount; ++p) {
      std::vector<double>& offs = offInPart[p];
      if (offs.empty()) {
        continue;
      }
      std::nth_element(offs.begin(), offs.begin() + offs.size() / 2, offs.end());
      limit[p] = std::max(tolerance, 4 * offs[offs.size() / 2]);
    }
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      const std::uint32_t p = pairs[k].part;
      kept[k] = kept[k] && off[k] <= limit[p];
      if (kept[k]) {
        misfit[p] = std::max(misfit[p], off[k]);
      }
    }
  }
  // A triangle that shows the three texture coordinates of one template
  // triangle is that one; of several, the one where it lies, aligned.
  std::vector<std::uint32_t> shared;
  std::vector<std::uint32_t> rest;
  for (const std::uint32_t f : unmatched) {
    const std::uint64_t key =
        textureTriangleKey(newTexture(f, 0), newTexture(f, 1), newTexture(f, 2));
    const auto first =
        std::lower_bound(byTexture.begin(), byTexture.end(), Keyed<std::uint64_t>{key, 0});
    std::size_t sharing = 0;
    while (key != kNoKey && sharing <= kMostSharing &&
           first + static_cast<std::ptrdiff_t>(sharing) != byTexture.end() &&
           first[static_cast<std::ptrdiff_t>(sharing)].key == key) {
      ++sharing;
    }
    if (sharing == 1) {
      mesh.faceValues[f] = from.faceValues[first->index];
      ++origins.texture;
    } else if (sharing > 1 && sharing <= kMostSharing) {
      shared.push_back(f);
    } else {
      rest.push_back(f);
    }
  }
  const auto alignedCentre = [&](std::uint32_t f, double centre[3]) {
    double raw[3];
    centreOf(mesh.positions.get(), &mesh.positionIndices[3 * f], raw);
    alignments[partOf[f]].apply(raw, centre);
  };
  // The way a triangle faces, aligned: a mirroring alignment turns its
  // corners the other way, which the editor that mirrored it turned back.
  const auto alignedFacing = [&](std::uint32_t f, double facing[3]) {
    const Alignment& alignment = alignments[partOf[f]];
    double corner[3][3];
    for (int k = 0; k < 3; ++k) {
      double raw[3];
      positionAt(mesh.positions.get(), mesh.positionIndices[3 * f + k], raw);
      alignment.apply(raw, corner[k]);
    }
    const double u[3] = {corner[1][0] - corner[0][0], corner[1][1] - corner[0][1],
                         corner[1][2] - corner[0][2]};
    const double v[3] = {corner[2][0] - corner[0][0], corner[2][1] - corner[0][1],
                         corner[2][2] - corner[0][2]};
    const double sense = alignment.mirrors() ? -1 : 1;
    facing[0] = sense * (u[1] * v[2] - u[2] * v[1]);
    facing[1] = sense * (u[2] * v[0] - u[0] * v[2]);
    facing[2] = sense * (u[0] * v[1] - u[1] * v[0]);
  };

  // Template triangles that share texture coordinates (mirrored or
  // overlapping parts): the one that lies where the new one lies, aligned.
  for (const std::uint32_t f : shared) {
    const std::uint64_t key =
        textureTriangleKey(newTexture(f, 0), newTexture(f, 1), newTexture(f, 2));
    double centre[3];
    alignedCentre(f, centre);
    double best = std::numeric_limits<double>::infinity();
    std::uint32_t chosen = kNone;
    for (auto t =
             std::lower_bound(byTexture.begin(), byTexture.end(), Keyed<std::uint64_t>{key, 0});
         t != byTexture.end() && t->key == key; ++t) {
      double there[3];
      centreOf(from.positions.get(), &from.positionIndices[3 * t->index], there);
      const double d = squaredDistance(centre, there);
      if (d < best || chosen == kNone) {
        best = d;
        chosen = t->index;
      }
    }
    mesh.faceValues[f] = from.faceValues[chosen];
    ++origins.texture;
  }
  if (rest.empty()) {
    return origins;
  }

  // The rest are searched for among the usable ones, numbered in their
  // order: where they lie once aligned, then where their texture
  // coordinates lie.
  std::vector<double> corners;
  corners.reserve(9 * usable.size());
  std::vector<double> textureCorners;
  std::vector<std::uint32_t> textured;  // the usable ones with texture coordinates
  for (const std::uint32_t f : usable) {
    for (int k = 0; k < 3; ++k) {
      const float* p = &from.positions[3 * from.positionIndices[3 * f + k]];
      corners.insert(corners.end(), {static_cast<double>(p[0]), static_cast<double>(p[1]),
                                     static_cast<double>(p[2])});
    }
    if (textureTriangleKey(templateTexture(f, 0), templateTexture(f, 1), templateTexture(f, 2)) !=
        kNoKey) {
      textured.push_back(f);
      for (int k = 0; k < 3; ++k) {
        const float* uv = &from.texCoords[2 * from.attributeIndices[3 * f + k]];
        textureCorners.insert(textureCorners.end(),
                              {static_cast<double>(uv[0]), static_cast<double>(uv[1]), 0.0});
      }
    }
  }
  const double textureTolerance = roundingTolerance(from.texCoords.get(), 2 * templateEntries);
  const NearestTriangle nearest(std::move(corners), rest.size());
  const NearestTriangle onTexture(std::move(textureCorners), rest.size());
  for (const std::uint32_t f : rest) {
    double centre[3];
    alignedCentre(f, centre);
    const double allowed = tolerance + misfit[partOf[f]];
    std::size_t triangle;
    double distance;
    double facing[3];
    alignedFacing(f, facing);
    if (!nearest.find(centre, facing, allowed, triangle, distance)) {
      mesh.faceValues[f] = 0;
      ++origins.none;
      continue;
    }
    mesh.faceValues[f] = from.faceValues[usable[triangle]];
    if (distance <= allowed) {
      ++origins.split;
      continue;
    }
    // A part of a template triangle moved in a way no alignment undoes (bent,
    // or in a part too small to fit) still has its texture coordinates
    // within that triangle's.
    double uv[3] = {0, 0, 0};
    TextureKey keys[3];
    for (int k = 0; k < 3; ++k) {
      const float* at = &mesh.texCoords[2 * mesh.attributeIndices[3 * f + k]];
      uv[0] += static_cast<double>(at[0]) / 3;
      uv[1] += static_cast<double>(at[1]) / 3;
      keys[k] = {coordinateKey(at[0]), coordinateKey(at[1])};
    }
    const bool hasTexture = !(keys[0] == keys[1]) && !(keys[1] == keys[2]) && !(keys[0] == keys[2]);
    std::size_t onTriangle;
    double off;
    if (hasTexture && onTexture.find(uv, nullptr, textureTolerance, onTriangle, off) &&
        off <= textureTolerance) {
      mesh.faceValues[f] = from.faceValues[textured[onTriangle]];
      ++origins.split;
      continue;
    }
    ++origins.nearest;
  }
  return origins;
}
