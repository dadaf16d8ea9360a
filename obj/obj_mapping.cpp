#include "obj/obj_mapping.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "model/model_format.h"
#include "obj/face_triangulation.h"

namespace {

constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();

// The triangles' corners, three a triangle, as the numbers of the file's
// corners (in ObjData::corners): the file's own where every face is a
// triangle, else those its faces were cut into, face after face.
class TriangleCorners {
 public:
  TriangleCorners(const ObjData& data, std::vector<std::uint32_t> cut, bool fileOwn)
      : data_(data), cut_(std::move(cut)), fileOwn_(fileOwn) {}

  bool fileOwn() const { return fileOwn_; }
  std::size_t size() const { return fileOwn_ ? data_.corners.size() : cut_.size(); }
  std::uint32_t number(std::size_t k) const {
    return fileOwn_ ? static_cast<std::uint32_t>(k) : cut_[k];
  }
  const ObjCorner& operator[](std::size_t k) const { return data_.corners[number(k)]; }

 private:
  const ObjData& data_;
  std::vector<std::uint32_t> cut_;
  bool fileOwn_;
};

// The faces cut into triangles, each face as it was drawn.
std::vector<std::uint32_t> triangulate(const ObjData& data, FannedFaces& fanned) {
  std::vector<std::uint32_t> triangles;
  for (std::size_t face = 0; face < data.faceStarts.size(); ++face) {
    const std::uint32_t first = data.faceStarts[face];
    const std::size_t end =
        face + 1 < data.faceStarts.size() ? data.faceStarts[face + 1] : data.corners.size();
    const std::size_t from = triangles.size();
    if (!triangulateFace(data.positions, &data.corners[first], end - first, triangles)) {
      if (fanned.count++ == 0) {
        fanned.firstLine = data.faceLines[face];
      }
    }
    for (std::size_t k = from; k < triangles.size(); ++k) {
      triangles[k] += first;
    }
  }
  return triangles;
}

// Whether every corner names a texture coordinate and a normal by one number.
bool attributesShareNumbers(const ObjData& data) {
  return std::all_of(data.corners.begin(), data.corners.end(),
                     [](const ObjCorner& c) { return c.texture != 0 && c.texture == c.normal; });
}

// The smooth normal of every position: the sum over the triangles that use
// it of (b - a) × (c - a), normalised; (0, 0, 0) where that sum is zero.
std::vector<float> smoothNormals(const ObjData& data, const TriangleCorners& triangles) {
  std::vector<double> sums(data.positions.size(), 0.0);
  const auto at = [&data](std::uint32_t number, int axis) {
    return static_cast<double>(data.positions[3 * (number - 1) + axis]);
  };
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t a = triangles[t].position;
    const std::uint32_t b = triangles[t + 1].position;
    const std::uint32_t c = triangles[t + 2].position;
    double u[3];
    double v[3];
    for (int axis = 0; axis < 3; ++axis) {
      u[axis] = at(b, axis) - at(a, axis);
      v[axis] = at(c, axis) - at(a, axis);
    }
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    for (const std::uint32_t p : {a, b, c}) {
      for (int axis = 0; axis < 3; ++axis) {
        sums[3 * (p - 1) + axis] += n[axis];
      }
    }
  }
  std::vector<float> normals(sums.size(), 0.0f);
  for (std::size_t p = 0; p < sums.size(); p += 3) {
    const double length =
        std::sqrt(sums[p] * sums[p] + sums[p + 1] * sums[p + 1] + sums[p + 2] * sums[p + 2]);
    if (length > 0 && std::isfinite(length)) {
      for (int axis = 0; axis < 3; ++axis) {
        normals[p + axis] = static_cast<float>(sums[p + axis] / length);
      }
    }
  }
  return normals;
}

// The attribute entries of a mapped model: what each holds, and the entry
// of every triangle corner.
struct AttributeLayout {
  std::vector<std::uint16_t> entryOfCorner;  // at most 65,536 entries
  std::vector<float> texCoords;              // u, v per entry
  std::vector<float> normals;                // x, y, z per entry
};

// The file's own numbering: entry k is texture k + 1 and normal k + 1, where
// every corner's texture and normal numbers agree (see
// attributesShareNumbers).
AttributeLayout sharedNumbering(const ObjData& data, const TriangleCorners& triangles) {
  AttributeLayout layout;
  const std::size_t entries = std::max(data.texCoordCount(), data.normalCount());
  layout.texCoords.assign(2 * entries, 0.0f);
  layout.normals.assign(3 * entries, 0.0f);
  std::copy(data.texCoords.begin(), data.texCoords.end(), layout.texCoords.begin());
  std::copy(data.normals.begin(), data.normals.end(), layout.normals.begin());
  layout.entryOfCorner.resize(triangles.size());
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    layout.entryOfCorner[k] = static_cast<std::uint16_t>(triangles[k].texture - 1);
  }
  return layout;
}

// One entry per distinct pair of texture and normal, in the order the
// corners of the file, as written, first use it: how many there are, and,
// when a model file set can index them, the entry of every corner of the
// file and the first corner of each entry. A pair is keyed by the texture
// number (0 for none) and the normal number, or, for a corner without a
// normal, its position.
struct FirstUse {
  std::size_t count = 0;
  std::vector<std::uint16_t> entryOf;  // by the file's corner
  std::vector<std::uint32_t> firstCorner;
};

// The corners are put in groups of one normal (or position) by a stable
// counting sort, so that each group holds its corners in their order; a
// walk through the groups tells the textures in each apart by the group
// that last saw each texture. That walk is made twice: to find the pairs
// and the first corner of each (the first of its group to have it), and,
// the pairs numbered in the order of those corners, to give every corner
// its entry. Linear in the corners, the normals and the positions.
class CornerGroups {
 public:
  explicit CornerGroups(const ObjData& data)
      : data_(data),
        normals_(data.normalCount()),
        order_(data.corners.size()),
        seenIn_(data.texCoordCount() + 1),
        pairOfTexture_(data.texCoordCount() + 1) {
    // The stable counting sort of the corners by group.
    std::vector<std::uint32_t> start(normals_ + data.positionCount() + 1, 0);
    const std::uint32_t n = static_cast<std::uint32_t>(data.corners.size());
    for (std::uint32_t k = 0; k < n; ++k) {
      ++start[groupOf(k) + 1];
    }
    for (std::size_t g = 1; g < start.size(); ++g) {
      start[g] += start[g - 1];
    }
    for (std::uint32_t k = 0; k < n; ++k) {
      order_[start[groupOf(k)]++] = k;
    }
  }

  // Calls `pair(corner, number)` for every corner in the groups' order,
  // numbering the pairs as they come.
  template <typename Pair>
  void walk(const Pair& pair) {
    std::fill(seenIn_.begin(), seenIn_.end(), kNoEntry);
    std::uint32_t pairs = 0;
    for (const std::uint32_t k : order_) {
      const std::uint32_t t = data_.corners[k].texture;
      const std::uint32_t group = groupOf(k);
      if (seenIn_[t] != group) {
        seenIn_[t] = group;
        pairOfTexture_[t] = pairs++;
      }
      pair(k, pairOfTexture_[t]);
    }
  }

 private:
  // A corner's group: its normal, or, without one, its position.
  std::uint32_t groupOf(std::uint32_t k) const {
    const ObjCorner& c = data_.corners[k];
    return c.normal != 0 ? c.normal - 1 : static_cast<std::uint32_t>(normals_) + c.position - 1;
  }

  const ObjData& data_;
  const std::size_t normals_;
  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> seenIn_;  // by texture, the group that last saw it
  std::vector<std::uint32_t> pairOfTexture_;
};

FirstUse entriesInOrderOfFirstUse(const ObjData& data) {
  CornerGroups groups(data);
  std::vector<std::uint32_t> firstOfPair;
  groups.walk([&firstOfPair](std::uint32_t k, std::uint32_t pair) {
    if (pair == firstOfPair.size()) {
      firstOfPair.push_back(k);
    }
  });
  FirstUse entries;
  entries.count = firstOfPair.size();
  if (entries.count > kMaxVertices) {
    return entries;
  }
  // The pairs numbered in the order of their first corners.
  std::vector<std::uint32_t> byFirstUse(entries.count);
  std::iota(byFirstUse.begin(), byFirstUse.end(), 0u);
  std::sort(byFirstUse.begin(), byFirstUse.end(), [&firstOfPair](std::uint32_t a, std::uint32_t b) {
    return firstOfPair[a] < firstOfPair[b];
  });
  std::vector<std::uint16_t> entryOfPair(entries.count);
  for (std::size_t entry = 0; entry < byFirstUse.size(); ++entry) {
    entryOfPair[byFirstUse[entry]] = static_cast<std::uint16_t>(entry);
    entries.firstCorner.push_back(firstOfPair[byFirstUse[entry]]);
  }
  entries.entryOf.resize(data.corners.size());
  groups.walk([&](std::uint32_t k, std::uint32_t pair) { entries.entryOf[k] = entryOfPair[pair]; });
  return entries;
}

// The entries by first use, filled: a corner without a normal takes its
// position's smooth normal.
AttributeLayout entriesByFirstUse(const ObjData& data, FirstUse& entries,
                                  const TriangleCorners& triangles) {
  AttributeLayout layout;
  std::vector<float> smooth;
  if (std::any_of(data.corners.begin(), data.corners.end(),
                  [](const ObjCorner& c) { return c.normal == 0; })) {
    smooth = smoothNormals(data, triangles);
  }
  for (const std::uint32_t first : entries.firstCorner) {
    const ObjCorner& c = data.corners[first];
    if (c.texture != 0) {
      layout.texCoords.push_back(data.texCoords[2 * (c.texture - 1)]);
      layout.texCoords.push_back(data.texCoords[2 * (c.texture - 1) + 1]);
    } else {
      layout.texCoords.insert(layout.texCoords.end(), {0.0f, 0.0f});
    }
    const std::vector<float>& source = c.normal != 0 ? data.normals : smooth;
    const std::size_t from = 3 * ((c.normal != 0 ? c.normal : c.position) - 1);
    layout.normals.insert(layout.normals.end(), source.begin() + static_cast<std::ptrdiff_t>(from),
                          source.begin() + static_cast<std::ptrdiff_t>(from + 3));
  }
  if (triangles.fileOwn()) {
    layout.entryOfCorner = std::move(entries.entryOf);
    return layout;
  }
  layout.entryOfCorner.resize(triangles.size());
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    layout.entryOfCorner[k] = entries.entryOf[triangles.number(k)];
  }
  return layout;
}

// Fills `mesh` from the positions, the entries and the triangles, once they
// are known to fit a model file set.
void fillMesh(const ObjData& data, const AttributeLayout& layout, const TriangleCorners& triangles,
              std::size_t vertices, Mesh& mesh) {
  const std::size_t faces = triangles.size() / 3;
  mesh.vertexCount = static_cast<std::uint32_t>(vertices);
  mesh.faceCount = static_cast<std::uint32_t>(faces);
  mesh.positions.reset(new float[3 * vertices]());
  mesh.texCoords.reset(new float[2 * vertices]());
  mesh.normals.reset(new float[3 * vertices]());
  std::copy(data.positions.begin(), data.positions.end(), mesh.positions.get());
  std::copy(layout.texCoords.begin(), layout.texCoords.end(), mesh.texCoords.get());
  std::copy(layout.normals.begin(), layout.normals.end(), mesh.normals.get());

  mesh.positionIndices.reset(new std::uint16_t[3 * faces]);
  mesh.attributeIndices.reset(new std::uint16_t[3 * faces]);
  mesh.faceValues.reset(new std::uint32_t[faces]());
  // OBJ triangle a, b, c is stored a, c, b (the corner order is its own
  // inverse).
  for (std::size_t f = 0; f < faces; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::size_t corner = 3 * f + kCornerOrder[k];
      mesh.positionIndices[3 * f + k] = static_cast<std::uint16_t>(triangles[corner].position - 1);
      mesh.attributeIndices[3 * f + k] = layout.entryOfCorner[corner];
    }
  }
}

}  // namespace

bool meshFromObj(const ObjData& data, Mesh& mesh, FannedFaces& fanned, std::string& what) {
  // The size is known before any face is cut into triangles.
  const bool shared = attributesShareNumbers(data);
  FirstUse entries = shared ? FirstUse{} : entriesInOrderOfFirstUse(data);
  const std::size_t vertices =
      std::max(data.positionCount(),
               shared ? std::max(data.texCoordCount(), data.normalCount()) : entries.count);
  if (vertices > kMaxVertices) {
    what = "the model needs " + std::to_string(vertices) +
           " vertices; a model file set holds at most " + std::to_string(kMaxVertices);
    return false;
  }
  // A file of triangles alone is its own list of triangles.
  const bool allTriangles = data.corners.size() == 3 * data.faceStarts.size();
  const TriangleCorners triangles(
      data, allTriangles ? std::vector<std::uint32_t>() : triangulate(data, fanned), allTriangles);
  if (triangles.size() / 3 > 0xFFFFFFFFu) {
    what = "the model has more triangles than a model file set can count";
    return false;
  }
  const AttributeLayout layout =
      shared ? sharedNumbering(data, triangles) : entriesByFirstUse(data, entries, triangles);
  fillMesh(data, layout, triangles, vertices, mesh);
  return true;
}
