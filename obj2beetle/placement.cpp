// The triangles no key or order decided, placed by where they lie once
// aligned: on a template triangle (a subdivision, a cut, a quad turned on
// its other diagonal, a twin told apart by its place), inside one template
// triangle's texture coordinates (a part moved in a way no fit undoes), or
// nowhere, as new geometry that takes the nearest template triangle's value
// (as editors carry face attributes onto an extrusion). Whatever rests on a
// fit that is not sure, on twins that neither order nor place tells apart,
// or on a search that was cut short, is in doubt.
#include <algorithm>
#include <cmath>
#include <limits>

#include "obj2beetle/nearest_triangle.h"
#include "obj2beetle/value_stages.h"

namespace {

// What makes two triangles alike for the search: their positions in their
// orientation and their texture coordinates, all by number (below 2^16
// each), from the corner of the least position on, packed into 96 bits.
// (Their positions give their part, and so the fit they are aligned by.)
struct Likeness {
  std::uint64_t high;
  std::uint32_t low;
  std::uint32_t triangle;
  bool operator<(const Likeness& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool same(const Likeness& other) const { return high == other.high && low == other.low; }
};

Likeness likenessOf(const ValueIndex& index, std::uint32_t f) {
  std::uint64_t position[3];
  std::uint64_t texture[3];
  for (int k = 0; k < 3; ++k) {
    position[k] = index.ownPosition[index.mesh.positionIndices[3 * f + k]];
    texture[k] = index.ownTexture[index.mesh.attributeIndices[3 * f + k]];
  }
  int first = 0;
  for (int k = 1; k < 3; ++k) {
    if (position[k] < position[first] ||
        (position[k] == position[first] && texture[k] < texture[first])) {
      first = k;
    }
  }
  const auto at = [first](const std::uint64_t* values, int k) { return values[(first + k) % 3]; };
  return {
      (at(position, 0) << 48) | (at(position, 1) << 32) | (at(position, 2) << 16) | at(texture, 0),
      static_cast<std::uint32_t>((at(texture, 1) << 16) | at(texture, 2)), f};
}

// A triangle as aligned by its part's fit: its corners, its centre, and the
// way it faces.
struct Aligned {
  const ConsensusFit* fit;  // null when its part has none
  double corner[3][3];
  double centre[3];
  double facing[3];
};

// The rest, triangle by triangle, over the searches that the rest shares.
class Placement {
 public:
  Placement(const ValueIndex& index, const PartFits& fits, ValueDecisions& decisions,
            std::size_t distinct)
      : index_(index),
        fits_(fits),
        decisions_(decisions),
        textured_(texturedTriangles(index)),
        nearest_(index.from.positions.get(), 3, index.from.positionIndices.get(), index.usable,
                 distinct),
        onTexture_(index.from.texCoords.get(), 2, index.from.attributeIndices.get(), textured_,
                   distinct),
        // Work in proportion to the input: beyond it, a search is cut short.
        budget_{8 * index.usable.size() + 2 * distinct + (std::size_t{1} << 20)},
        lastFound_(index.usable.front()) {}

  void place(std::uint32_t f) {
    const Aligned aligned = alignedTriangle(f);
    // Twins: template triangles that show the same texture coordinates.
    const std::pair<std::size_t, std::size_t> shown = index_.sharing(index_.newTextureKey[f]);
    const std::size_t sharing = shown.second - shown.first;
    if (sharing >= 2 && sharing <= kMostSharing) {
      placeAmongTwins(f, aligned, shown);
    } else if (budget_.nodes == 0) {
      // With the budget spent, nothing more is searched: the triangle takes
      // the value the last search found, in doubt.
      decisions_.decide(f, lastFound_, Evidence::kInDoubt);
    } else {
      placeBySearch(f, aligned);
    }
  }

 private:
  // The usable template triangles that have three different texture
  // coordinates.
  static std::vector<std::uint32_t> texturedTriangles(const ValueIndex& index) {
    std::vector<std::uint32_t> textured;
    for (const std::uint32_t t : index.usable) {
      if (index.templateTextureKey[t] != kNoKey) {
        textured.push_back(t);
      }
    }
    return textured;
  }

  Aligned alignedTriangle(std::uint32_t f) const {
    const std::uint32_t use = fits_.useOf[index_.partOf[f]];
    Aligned a{use != kNone ? &fits_.fits[use] : nullptr, {}, {0, 0, 0}, {}};
    const Alignment alignment = a.fit != nullptr ? a.fit->alignment : Alignment();
    for (int k = 0; k < 3; ++k) {
      double raw[3];
      index_.newCorner(f, k, raw);
      alignment.apply(raw, a.corner[k]);
      for (int axis = 0; axis < 3; ++axis) {
        a.centre[axis] += a.corner[k][axis] / 3;
      }
    }
    // The way it faces, aligned: a mirroring fit turns its corners the
    // other way, which the editor that mirrored it turned back.
    double u[3];
    double v[3];
    for (int axis = 0; axis < 3; ++axis) {
      u[axis] = a.corner[1][axis] - a.corner[0][axis];
      v[axis] = a.corner[2][axis] - a.corner[0][axis];
    }
    const double sense = alignment.mirrors() ? -1 : 1;
    a.facing[0] = sense * (u[1] * v[2] - u[2] * v[1]);
    a.facing[1] = sense * (u[2] * v[0] - u[0] * v[2]);
    a.facing[2] = sense * (u[0] * v[1] - u[1] * v[0]);
    return a;
  }

  // Among twins, the one it lies on under its fit; else, in doubt, the one
  // whose centre is nearest.
  void placeAmongTwins(std::uint32_t f, const Aligned& a,
                       std::pair<std::size_t, std::size_t> shown) {
    if (a.fit != nullptr) {
      for (std::size_t k = shown.first; k < shown.second; ++k) {
        const std::uint32_t t = index_.byTexture[k].second;
        if (alignedOnto(index_, a.fit->alignment, f, t, pairThreshold(index_, t))) {
          decisions_.decide(f, t, Evidence::kLyingOn);
          return;
        }
      }
    }
    double best = std::numeric_limits<double>::infinity();
    std::uint32_t chosen = index_.byTexture[shown.first].second;
    for (std::size_t k = shown.first; k < shown.second; ++k) {
      const std::uint32_t t = index_.byTexture[k].second;
      double there[3] = {0, 0, 0};
      for (int c = 0; c < 3; ++c) {
        double p[3];
        index_.templateCorner(t, c, p);
        for (int axis = 0; axis < 3; ++axis) {
          there[axis] += p[axis] / 3;
        }
      }
      const double d = squaredDistance(a.centre, there);
      if (d < best) {
        best = d;
        chosen = t;
      }
    }
    decisions_.decide(f, chosen, Evidence::kInDoubt);
  }

  // Lying on a template triangle under its fit; else inside one template
  // triangle's texture coordinates; else new, with its nearest's value.
  void placeBySearch(std::uint32_t f, const Aligned& a) {
    const double allowed = index_.tolerance + (a.fit != nullptr ? a.fit->misfit : 0);
    bool cut = false;
    std::size_t triangle;
    if (a.fit != nullptr && nearest_.lyingOn(a.centre, a.facing, allowed, triangle, budget_, cut)) {
      decisions_.decide(f, index_.usable[triangle], Evidence::kLyingOn);
      return;
    }
    bool textureCut = false;
    if (placeByTexture(f, textureCut)) {
      return;
    }
    bool nearestCut = false;
    double distance;
    if (!nearest_.find(a.centre, a.facing, allowed, triangle, distance, budget_, nearestCut)) {
      decisions_.evidence[f] = Evidence::kNone;
      return;
    }
    const bool sure = a.fit != nullptr && !cut && !textureCut && !nearestCut;
    lastFound_ = index_.usable[triangle];
    decisions_.decide(f, lastFound_, sure ? Evidence::kNew : Evidence::kInDoubt);
  }

  // A part of a template triangle moved in a way no fit undoes (bent, or in
  // a part too small to fit) still has its texture coordinates within that
  // triangle's. Where several template triangles show those texture
  // coordinates (mirrored parts), nothing here tells them apart: in doubt.
  // `cut` says whether the search was cut short.
  bool placeByTexture(std::uint32_t f, bool& cut) {
    const Mesh& mesh = index_.mesh;
    std::uint32_t texture[3];
    double uv[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t entry = mesh.attributeIndices[3 * f + k];
      texture[k] = index_.ownTexture[entry];
      uv[0] += static_cast<double>(mesh.texCoords[2 * entry]) / 3;
      uv[1] += static_cast<double>(mesh.texCoords[2 * entry + 1]) / 3;
    }
    bool others = false;
    std::size_t triangle;
    if (texture[0] != texture[1] && texture[1] != texture[2] && texture[0] != texture[2] &&
        onTexture_.lyingOn(uv, nullptr, index_.textureTolerance, triangle, budget_, cut, &others)) {
      decisions_.decide(f, textured_[triangle], others ? Evidence::kInDoubt : Evidence::kLyingOn);
      return true;
    }
    return false;
  }

  const ValueIndex& index_;
  const PartFits& fits_;
  ValueDecisions& decisions_;
  const std::vector<std::uint32_t> textured_;
  const NearestTriangle nearest_;
  const NearestTriangle onTexture_;
  SearchBudget budget_;
  std::uint32_t lastFound_;
};

// The undecided triangles by likeness, so that identical ones follow each
// other.
std::vector<Likeness> restByLikeness(const ValueIndex& index, const ValueDecisions& decisions) {
  std::vector<Likeness> alike;
  for (std::uint32_t f = 0; f < index.mesh.faceCount; ++f) {
    if (!decisions.decided(f)) {
      alike.push_back(likenessOf(index, f));
    }
  }
  std::sort(alike.begin(), alike.end());
  return alike;
}

}  // namespace

void placeTheRest(const ValueIndex& index, const PartFits& fits, ValueDecisions& decisions) {
  const std::vector<Likeness> alike = restByLikeness(index, decisions);
  if (alike.empty() || index.usable.empty()) {
    return;
  }
  std::size_t distinct = 0;
  for (std::size_t k = 0; k < alike.size(); ++k) {
    distinct += k == 0 || !alike[k].same(alike[k - 1]) ? 1 : 0;
  }
  // Identical triangles are looked up once.
  Placement placement(index, fits, decisions, distinct);
  for (std::size_t k = 0; k < alike.size(); ++k) {
    const std::uint32_t f = alike[k].triangle;
    if (k > 0 && alike[k].same(alike[k - 1])) {
      const std::uint32_t same = alike[k - 1].triangle;
      decisions.match[f] = decisions.match[same];
      decisions.evidence[f] = decisions.evidence[same];
    } else {
      placement.place(f);
    }
  }
}
