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

}  // namespace

void placeTheRest(const ValueIndex& index, const PartFits& fits, ValueDecisions& decisions) {
  const Mesh& from = index.from;
  const Mesh& mesh = index.mesh;
  std::vector<std::uint32_t> rest;
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    if (!decisions.decided(f)) {
      rest.push_back(f);
    }
  }
  if (rest.empty() || index.usable.empty()) {
    return;
  }
  // Identical triangles are looked up once: the rest sorted by likeness.
  std::vector<Likeness> alike;
  alike.reserve(rest.size());
  for (const std::uint32_t f : rest) {
    alike.push_back(likenessOf(index, f));
  }
  std::sort(alike.begin(), alike.end());
  std::size_t distinct = 0;
  for (std::size_t k = 0; k < alike.size(); ++k) {
    distinct += k == 0 || !alike[k].same(alike[k - 1]) ? 1 : 0;
  }

  // The usable template triangles, and those of them that have three
  // different texture coordinates, by their texture coordinates.
  std::vector<std::uint32_t> textured;
  for (const std::uint32_t t : index.usable) {
    if (index.templateTextureKey[t] != kNoKey) {
      textured.push_back(t);
    }
  }
  const NearestTriangle nearest(from.positions.get(), 3, from.positionIndices.get(), index.usable,
                                distinct);
  const NearestTriangle onTexture(from.texCoords.get(), 2, from.attributeIndices.get(), textured,
                                  distinct);
  // Work in proportion to the input: beyond it, a search is cut short.
  SearchBudget budget{8 * index.usable.size() + 2 * distinct + (std::size_t{1} << 20)};
  std::uint32_t lastFound = index.usable.front();

  const auto place = [&](std::uint32_t f) {
    const std::uint32_t use = fits.useOf[index.partOf[f]];
    const ConsensusFit* fit = use != kNone ? &fits.fits[use] : nullptr;
    const Alignment alignment = fit != nullptr ? fit->alignment : Alignment();
    double corner[3][3];
    double centre[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      double raw[3];
      index.newCorner(f, k, raw);
      alignment.apply(raw, corner[k]);
      for (int axis = 0; axis < 3; ++axis) {
        centre[axis] += corner[k][axis] / 3;
      }
    }
    // The way it faces, aligned: a mirroring fit turns its corners the
    // other way, which the editor that mirrored it turned back.
    const double u[3] = {corner[1][0] - corner[0][0], corner[1][1] - corner[0][1],
                         corner[1][2] - corner[0][2]};
    const double v[3] = {corner[2][0] - corner[0][0], corner[2][1] - corner[0][1],
                         corner[2][2] - corner[0][2]};
    const double sense = alignment.mirrors() ? -1 : 1;
    const double facing[3] = {sense * (u[1] * v[2] - u[2] * v[1]),
                              sense * (u[2] * v[0] - u[0] * v[2]),
                              sense * (u[0] * v[1] - u[1] * v[0])};

    // Twins: template triangles that show the same texture coordinates.
    const std::pair<std::size_t, std::size_t> shown = index.sharing(index.newTextureKey[f]);
    const std::size_t sharing = shown.second - shown.first;
    if (sharing >= 2 && sharing <= kMostSharing) {
      if (fit != nullptr) {
        for (std::size_t k = shown.first; k < shown.second; ++k) {
          const std::uint32_t t = index.byTexture[k].second;
          if (alignedOnto(index, alignment, f, t, pairThreshold(index, t))) {
            decisions.decide(f, t, Evidence::kLyingOn);
            return;
          }
        }
      }
      double best = std::numeric_limits<double>::infinity();
      std::uint32_t chosen = index.byTexture[shown.first].second;
      for (std::size_t k = shown.first; k < shown.second; ++k) {
        const std::uint32_t t = index.byTexture[k].second;
        double there[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
          double p[3];
          index.templateCorner(t, c, p);
          for (int axis = 0; axis < 3; ++axis) {
            there[axis] += p[axis] / 3;
          }
        }
        const double d = squaredDistance(centre, there);
        if (d < best) {
          best = d;
          chosen = t;
        }
      }
      decisions.decide(f, chosen, Evidence::kInDoubt);
      return;
    }

    // With the budget spent, nothing more is searched: the triangle takes
    // the value the last search found, in doubt.
    if (budget.nodes == 0) {
      decisions.decide(f, lastFound, Evidence::kInDoubt);
      return;
    }
    const double allowed = index.tolerance + (fit != nullptr ? fit->misfit : 0);
    bool cut = false;
    std::size_t triangle;
    if (fit != nullptr) {
      if (nearest.lyingOn(centre, facing, allowed, triangle, budget, cut)) {
        decisions.decide(f, index.usable[triangle], Evidence::kLyingOn);
        return;
      }
    }
    // A part of a template triangle moved in a way no fit undoes (bent, or
    // in a part too small to fit) still has its texture coordinates within
    // that triangle's.
    std::uint32_t texture[3];
    double uv[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t entry = mesh.attributeIndices[3 * f + k];
      texture[k] = index.ownTexture[entry];
      uv[0] += static_cast<double>(mesh.texCoords[2 * entry]) / 3;
      uv[1] += static_cast<double>(mesh.texCoords[2 * entry + 1]) / 3;
    }
    // Where several template triangles show those texture coordinates
    // (mirrored parts), nothing here tells them apart.
    bool textureCut = false;
    bool others = false;
    if (texture[0] != texture[1] && texture[1] != texture[2] && texture[0] != texture[2] &&
        onTexture.lyingOn(uv, nullptr, index.textureTolerance, triangle, budget, textureCut,
                          &others)) {
      decisions.decide(f, textured[triangle], others ? Evidence::kInDoubt : Evidence::kLyingOn);
      return;
    }
    bool nearestCut = false;
    double distance;
    if (!nearest.find(centre, facing, allowed, triangle, distance, budget, nearestCut)) {
      decisions.evidence[f] = Evidence::kNone;
      return;
    }
    const bool sure = fit != nullptr && !cut && !textureCut && !nearestCut;
    lastFound = index.usable[triangle];
    decisions.decide(f, lastFound, sure ? Evidence::kNew : Evidence::kInDoubt);
  };

  for (std::size_t k = 0; k < alike.size(); ++k) {
    const std::uint32_t f = alike[k].triangle;
    if (k > 0 && alike[k].same(alike[k - 1])) {
      const std::uint32_t same = alike[k - 1].triangle;
      decisions.match[f] = decisions.match[same];
      decisions.evidence[f] = decisions.evidence[same];
    } else {
      place(f);
    }
  }
}
