// Each part of the new model aligned with the template by consensus over
// the pairs known for it (decided by a key, or a candidate of the faces'
// order), and the whole model so aligned for parts without a sure fit of
// their own; then the order's candidates that the geometry agrees with.
#include <algorithm>
#include <cmath>
#include <limits>

#include "obj2beetle/value_stages.h"

namespace {

// The most any corner of each part's triangles is off the plane of the fit
// `fitOf` gives for that part.
template <typename FitOf>
std::vector<double> offPlane(const ValueIndex& index, FitOf fitOf) {
  std::vector<double> off(index.partCount, 0);
  for (std::uint32_t f = 0; f < index.mesh.faceCount; ++f) {
    const ConsensusFit& fit = fitOf(index.partOf[f]);
    if (!fit.found || fit.rank != 2) {  // only a plane's fit needs it
      continue;
    }
    double& most = off[index.partOf[f]];
    for (int k = 0; k < 3; ++k) {
      double p[3];
      index.newCorner(f, k, p);
      const double d = std::fabs(fit.normal[0] * p[0] + fit.normal[1] * p[1] +
                                 fit.normal[2] * p[2] - fit.offset);
      most = std::max(most, std::isfinite(d) ? d : std::numeric_limits<double>::infinity());
    }
  }
  return off;
}

struct PartPoint {
  std::uint32_t part;
  PointPair pair;
};

// A texture coordinate shown at many positions.
constexpr std::uint32_t kMany = kNone - 1;

// Where the template shows each texture coordinate: one template vertex,
// kMany for several positions, kNone for none; and, by template vertex,
// the shortest template side that meets there.
std::vector<std::uint32_t> templateShownAt(const ValueIndex& index, std::size_t textureCount,
                                           std::vector<double>& shortest) {
  const Mesh& from = index.from;
  std::vector<std::uint32_t> shownAt(textureCount, kNone);
  shortest.assign(index.templateVertices, std::numeric_limits<double>::infinity());
  for (const std::uint32_t t : index.usable) {
    double corner[3][3];
    for (int k = 0; k < 3; ++k) {
      index.templateCorner(t, k, corner[k]);
    }
    for (int k = 0; k < 3; ++k) {
      const std::uint16_t vertex = from.positionIndices[3 * t + k];
      const double side = std::sqrt(std::min(squaredDistance(corner[k], corner[(k + 1) % 3]),
                                             squaredDistance(corner[k], corner[(k + 2) % 3])));
      shortest[vertex] = std::min(shortest[vertex], side);
      const std::uint16_t entry = from.attributeIndices[3 * t + k];
      if (entry >= index.textures.ofTemplate.size()) {
        continue;
      }
      std::uint32_t& at = shownAt[index.textures.ofTemplate[entry]];
      if (at == kNone) {
        at = vertex;
      } else if (at != kMany &&
                 index.positions.ofTemplate[at] != index.positions.ofTemplate[vertex]) {
        at = kMany;
      }
    }
  }
  return shownAt;
}

// Where the new model shows each texture coordinate that the template shows
// at one position: one new vertex (and its part, in `partAt`), kMany for
// several positions, kNone for none.
std::vector<std::uint32_t> newShownAt(const ValueIndex& index,
                                      const std::vector<std::uint32_t>& shownAt,
                                      std::vector<std::uint32_t>& partAt) {
  const Mesh& mesh = index.mesh;
  std::vector<std::uint32_t> newAt(shownAt.size(), kNone);
  partAt.assign(shownAt.size(), kNone);
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t texture = index.textures.ofNew[mesh.attributeIndices[3 * f + k]];
      if (texture == kNone || shownAt[texture] >= kMany) {
        continue;
      }
      const std::uint16_t vertex = mesh.positionIndices[3 * f + k];
      std::uint32_t& at = newAt[texture];
      if (at == kNone) {
        at = vertex;
        partAt[texture] = index.partOf[f];
      } else if (at != kMany && index.ownPosition[at] != index.ownPosition[vertex]) {
        at = kMany;
      }
    }
  }
  return newAt;
}

// The corners that show a texture coordinate which the template shows at
// one position only, and the new model at one position only: that position
// and the template's, once each. Its threshold is the rounding and a tenth
// of the shortest template side that meets there.
std::vector<PartPoint> cornerPairs(const ValueIndex& index) {
  const std::vector<std::uint32_t>& textures = index.textures.ofTemplate;
  const std::size_t textureCount =
      textures.empty() ? 0 : 1 + *std::max_element(textures.begin(), textures.end());
  std::vector<double> shortest;
  const std::vector<std::uint32_t> shownAt = templateShownAt(index, textureCount, shortest);
  std::vector<std::uint32_t> partAt;
  const std::vector<std::uint32_t> newAt = newShownAt(index, shownAt, partAt);
  std::vector<PartPoint> points;
  for (std::size_t texture = 0; texture < textureCount; ++texture) {
    if (newAt[texture] >= kMany) {
      continue;
    }
    PartPoint point;
    point.part = partAt[texture];
    const float* mine = &index.mesh.positions[3 * newAt[texture]];
    const float* theirs = &index.from.positions[3 * shownAt[texture]];
    for (int axis = 0; axis < 3; ++axis) {
      point.pair.from[axis] = static_cast<double>(mine[axis]);
      point.pair.to[axis] = static_cast<double>(theirs[axis]);
    }
    const double side = shortest[shownAt[texture]];
    point.pair.threshold = index.tolerance + (std::isfinite(side) ? side / 10 : 0);
    points.push_back(point);
  }
  return points;
}

}  // namespace

PartFits fitParts(const ValueIndex& index, const std::vector<TrianglePair>& candidates,
                  ValueDecisions& decisions) {
  std::vector<TrianglePair> pairs;
  for (std::uint32_t f = 0; f < index.mesh.faceCount; ++f) {
    if (decisions.decided(f)) {
      TrianglePair pair{f, decisions.match[f]};
      pair.known = index.matchingCorners(f, pair.t, pair.corner);
      pairs.push_back(pair);
    }
  }
  const std::size_t decided = pairs.size();  // then the order's candidates
  pairs.insert(pairs.end(), candidates.begin(), candidates.end());

  const std::vector<PartPoint> points = cornerPairs(index);
  std::vector<PointPair> allPoints;
  std::vector<std::vector<PointPair>> pointsOf(index.partCount);
  for (const PartPoint& point : points) {
    allPoints.push_back(point.pair);
    pointsOf[point.part].push_back(point.pair);
  }

  PartFits result;
  result.fits.resize(1 + index.partCount);
  result.fits[0] = fitByConsensus(index, pairs, allPoints, 0);
  // The pairs part by part, in the order they came.
  std::vector<std::vector<TrianglePair>> pairsOf(index.partCount);
  for (const TrianglePair& pair : pairs) {
    pairsOf[index.partOf[pair.f]].push_back(pair);
  }
  for (std::size_t p = 0; p < index.partCount; ++p) {
    if (!pairsOf[p].empty() || !pointsOf[p].empty()) {
      result.fits[1 + p] = fitByConsensus(index, pairsOf[p], pointsOf[p], 1 + p);
    }
  }

  // Each part's own fit where it is sure, else the whole model's where that
  // is sure for it.
  const std::vector<double> offWhole =
      offPlane(index, [&result](std::size_t) -> const ConsensusFit& { return result.fits[0]; });
  const std::vector<double> offOwn = offPlane(
      index, [&result](std::size_t p) -> const ConsensusFit& { return result.fits[1 + p]; });
  result.useOf.assign(index.partCount, kNone);
  for (std::size_t p = 0; p < index.partCount; ++p) {
    if (isSure(result.fits[1 + p], offOwn[p], index.tolerance)) {
      result.useOf[p] = static_cast<std::uint32_t>(1 + p);
    } else if (isSure(result.fits[0], offWhole[p], index.tolerance)) {
      result.useOf[p] = 0;
    }
  }

  // The order's candidates that their part's fit carries onto their
  // template triangle are decided by the order. A part may be pieces moved
  // apart that touch (a wheel moved against another): the pairs its fit
  // refused are fitted again by themselves below, while a sure fit takes
  // some.
  std::vector<std::vector<TrianglePair>> refused(index.partCount);
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const TrianglePair& pair = pairs[k];
    const std::uint32_t use = result.useOf[index.partOf[pair.f]];
    if (use == kNone || !alignedOnto(index, result.fits[use].alignment, pair.f, pair.t,
                                     pairThreshold(index, pair.t))) {
      refused[index.partOf[pair.f]].push_back(pair);
    } else if (k >= decided) {
      decisions.decide(pair.f, pair.t, Evidence::kOrder);
    }
  }
  for (std::size_t p = 0; p < index.partCount; ++p) {
    std::vector<TrianglePair>& left = refused[p];
    for (int round = 0; round < 3; ++round) {
      const bool open = std::any_of(left.begin(), left.end(), [&](const TrianglePair& pair) {
        return !decisions.decided(pair.f);
      });
      if (left.size() < 2 || !open) {
        break;
      }
      const ConsensusFit fit = fitByConsensus(index, left, {}, 1 + index.partCount + p);
      if (!isSure(fit, 0, index.tolerance) || fit.rank < 3) {
        break;
      }
      std::vector<TrianglePair> still;
      for (std::size_t k = 0; k < left.size(); ++k) {
        if (!fit.agrees[k]) {
          still.push_back(left[k]);
        } else if (!decisions.decided(left[k].f)) {
          decisions.decide(left[k].f, left[k].t, Evidence::kOrder);
        }
      }
      left = std::move(still);
    }
  }
  return result;
}
