#include "obj/obj_mapping.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "model/model_format.h"
#include "obj/face_triangulation.h"

namespace {

// The triangles of the faces, as OBJ corners, each face as it was drawn.
std::vector<ObjCorner> triangulate(const ObjData& data, FannedFaces& fanned) {
  std::vector<ObjCorner> triangles;
  for (std::size_t face = 0; face < data.faceStarts.size(); ++face) {
    const std::size_t first = data.faceStarts[face];
    const std::size_t end =
        face + 1 < data.faceStarts.size() ? data.faceStarts[face + 1] : data.corners.size();
    if (!triangulateFace(data.positions, &data.corners[first], end - first, triangles)) {
      if (fanned.count++ == 0) {
        fanned.firstLine = data.faceLines[face];
      }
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
std::vector<float> smoothNormals(const ObjData& data, const std::vector<ObjCorner>& triangles) {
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
AttributeLayout sharedNumbering(const ObjData& data, const std::vector<ObjCorner>& triangles) {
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

// Keyed by the texture number (0 for none), then the normal number, or,
// for a corner without a normal, its position (told apart by the flag).
using EntryKey = std::tuple<std::uint32_t, bool, std::uint32_t>;

EntryKey entryKeyOf(const ObjCorner& c) {
  return c.normal != 0 ? EntryKey{c.texture, true, c.normal}
                       : EntryKey{c.texture, false, c.position};
}

// One entry per distinct pair of texture and normal, in the order the
// corners of the file, as written, first use it: the entry of each key, and
// the first corner of each entry.
struct FirstUse {
  std::map<EntryKey, std::size_t> entryOf;
  std::vector<ObjCorner> firstCorner;
};

FirstUse entriesInOrderOfFirstUse(const ObjData& data) {
  FirstUse entries;
  for (const ObjCorner& c : data.corners) {
    if (entries.entryOf.emplace(entryKeyOf(c), entries.firstCorner.size()).second) {
      entries.firstCorner.push_back(c);
    }
  }
  return entries;
}

// The entries by first use, filled: a corner without a normal takes its
// position's smooth normal.
AttributeLayout entriesByFirstUse(const ObjData& data, const FirstUse& entries,
                                  const std::vector<ObjCorner>& triangles) {
  AttributeLayout layout;
  std::vector<float> smooth;
  if (std::any_of(data.corners.begin(), data.corners.end(),
                  [](const ObjCorner& c) { return c.normal == 0; })) {
    smooth = smoothNormals(data, triangles);
  }
  for (const ObjCorner& c : entries.firstCorner) {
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
  layout.entryOfCorner.resize(triangles.size());
  for (std::size_t k = 0; k < triangles.size(); ++k) {
    layout.entryOfCorner[k] =
        static_cast<std::uint16_t>(entries.entryOf.at(entryKeyOf(triangles[k])));
  }
  return layout;
}

// Fills `mesh` from the positions, the entries and the triangles, once they
// are known to fit a model file set.
void fillMesh(const ObjData& data, const AttributeLayout& layout,
              const std::vector<ObjCorner>& triangles, std::size_t vertices, Mesh& mesh) {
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
  const FirstUse entries = shared ? FirstUse{} : entriesInOrderOfFirstUse(data);
  const std::size_t vertices =
      std::max(data.positionCount(), shared ? std::max(data.texCoordCount(), data.normalCount())
                                            : entries.firstCorner.size());
  if (vertices > kMaxVertices) {
    what = "the model needs " + std::to_string(vertices) +
           " vertices; a model file set holds at most " + std::to_string(kMaxVertices);
    return false;
  }
  // A file of triangles alone is its own list of triangles.
  const bool allTriangles = data.corners.size() == 3 * data.faceStarts.size();
  std::vector<ObjCorner> cut;
  if (!allTriangles) {
    cut = triangulate(data, fanned);
  }
  const std::vector<ObjCorner>& triangles = allTriangles ? data.corners : cut;
  if (triangles.size() / 3 > 0xFFFFFFFFu) {
    what = "the model has more triangles than a model file set can count";
    return false;
  }
  const AttributeLayout layout =
      shared ? sharedNumbering(data, triangles) : entriesByFirstUse(data, entries, triangles);
  fillMesh(data, layout, triangles, vertices, mesh);
  return true;
}
