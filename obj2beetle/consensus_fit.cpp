#include "obj2beetle/consensus_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Hypotheses fitted from samples, beside those from all pairs.
constexpr int kSamples = 24;
constexpr int kPairsPerSample = 3;
// Hypotheses are ranked on at most this many pairs, drawn evenly.
constexpr std::size_t kRankedPairs = 1024;

// The six ways three corners can go onto three.
constexpr std::uint8_t kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0},
                                        {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Knuth's MMIX generator: the same numbers on every platform.
struct Sequence {
  std::uint64_t state;
  std::size_t below(std::size_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state >> 33) % n);
  }
};

// Which template corner each of f's corners goes to, under `alignment`,
// within `threshold`: the first order of kOrders that fits, and its
// largest squared distance; false when none does, or when f, aligned, faces
// against t (a mirroring alignment turns f's corners the other way, which
// the editor that mirrored it turned back).
bool matchCorners(const ValueIndex& index, const Alignment& alignment, std::uint32_t f,
                  std::uint32_t t, double threshold, std::uint8_t corner[3], double& worst) {
  double aligned[3][3];
  double there[3][3];
  for (int k = 0; k < 3; ++k) {
    double raw[3];
    index.newCorner(f, k, raw);
    alignment.apply(raw, aligned[k]);
    index.templateCorner(t, k, there[k]);
  }
  // Facing the same way, once a mirror is turned back.
  const auto normal = [](const double(&c)[3][3], double n[3]) {
    const double u[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
    const double v[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
  };
  double mine[3];
  double theirs[3];
  normal(aligned, mine);
  normal(there, theirs);
  const double facing = mine[0] * theirs[0] + mine[1] * theirs[1] + mine[2] * theirs[2];
  if ((alignment.mirrors() ? -facing : facing) < 0) {
    return false;
  }
  const double limit = threshold * threshold;
  for (const auto& order : kOrders) {
    double largest = 0;
    for (int k = 0; k < 3 && largest <= limit; ++k) {
      largest = std::max(largest, squaredDistance(aligned[k], there[order[k]]));
    }
    if (largest <= limit) {
      std::copy(order, order + 3, corner);
      worst = largest;
      return true;
    }
  }
  return false;
}

void addPair(const ValueIndex& index, const TrianglePair& pair, const std::uint8_t corner[3],
             AlignmentFit& fit) {
  for (int k = 0; k < 3; ++k) {
    double from[3];
    double to[3];
    index.newCorner(pair.f, k, from);
    index.templateCorner(pair.t, corner[k], to);
    fit.add(from, to);
  }
}

// The corners of a pair as a hypothesis takes them: known, or as they
// stand (variant 0) or mirrored (variant 1).
const std::uint8_t* cornersOf(const TrianglePair& pair, int variant) {
  return pair.known ? pair.corner : kOrders[variant];
}

// The eigenvalues of a symmetric 3 × 3 matrix, largest first, and the
// eigenvector of the smallest, by Jacobi's rotations.
void eigen(double a[3][3], double values[3], double smallest[3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (!(off > 0)) {
      break;
    }
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0) {
          continue;
        }
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1);
        const double s = t * c;
        for (int k = 0; k < 3; ++k) {
          const double kp = a[k][p];
          const double kq = a[k][q];
          a[k][p] = c * kp - s * kq;
          a[k][q] = s * kp + c * kq;
        }
        for (int k = 0; k < 3; ++k) {
          const double pk = a[p][k];
          const double qk = a[q][k];
          a[p][k] = c * pk - s * qk;
          a[q][k] = s * pk + c * qk;
        }
        for (int k = 0; k < 3; ++k) {
          const double kp = v[k][p];
          const double kq = v[k][q];
          v[k][p] = c * kp - s * kq;
          v[k][q] = s * kp + c * kq;
        }
      }
    }
  }
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&a](int x, int y) { return a[x][x] > a[y][y]; });
  for (int k = 0; k < 3; ++k) {
    values[k] = a[order[k]][order[k]];
    smallest[k] = v[k][order[2]];
  }
}

// How many independent directions points (x, y, z each) span beyond the
// rounding, and the plane they lie in when they span two: its normal and
// the normal's product with a point of it.
int rankOf(const std::vector<double>& points, double tolerance, double normal[3], double& offset) {
  const double n = static_cast<double>(points.size() / 3);
  double mean[3] = {0, 0, 0};
  for (std::size_t at = 0; at < points.size(); at += 3) {
    for (int axis = 0; axis < 3; ++axis) {
      mean[axis] += points[at + axis] / n;
    }
  }
  double spread[3][3] = {};
  for (std::size_t at = 0; at < points.size(); at += 3) {
    const double d[3] = {points[at] - mean[0], points[at + 1] - mean[1], points[at + 2] - mean[2]};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        spread[i][j] += d[i] * d[j] / n;
      }
    }
  }
  double values[3];
  eigen(spread, values, normal);
  offset = normal[0] * mean[0] + normal[1] * mean[1] + normal[2] * mean[2];
  const double floor = std::max(1e-10 * values[0], tolerance * tolerance);
  int rank = 0;
  for (const double value : values) {
    rank += std::isfinite(value) && value > floor ? 1 : 0;
  }
  return rank;
}

struct Score {
  std::size_t agreeing = 0;
  double worst = std::numeric_limits<double>::infinity();  // the sum of squared offs
  bool operator<(const Score& other) const {
    return agreeing != other.agreeing ? agreeing < other.agreeing : worst > other.worst;
  }
};

}  // namespace

double pairThreshold(const ValueIndex& index, std::uint32_t t) {
  double corner[3][3];
  for (int k = 0; k < 3; ++k) {
    index.templateCorner(t, k, corner[k]);
  }
  const double shortest = std::sqrt(
      std::min({squaredDistance(corner[0], corner[1]), squaredDistance(corner[1], corner[2]),
                squaredDistance(corner[2], corner[0])}));
  return index.tolerance + (std::isfinite(shortest) ? shortest / 10 : 0);
}

bool alignedOnto(const ValueIndex& index, const Alignment& alignment, std::uint32_t f,
                 std::uint32_t t, double threshold) {
  std::uint8_t corner[3];
  double worst;
  return matchCorners(index, alignment, f, t, threshold, corner, worst);
}

ConsensusFit fitByConsensus(const ValueIndex& index, const std::vector<TrianglePair>& pairs,
                            const std::vector<PointPair>& points, std::uint64_t seed) {
  ConsensusFit result;
  result.agrees.assign(pairs.size(), false);
  const std::size_t groups = pairs.size() + points.size();
  if (groups == 0) {
    return result;
  }
  std::vector<double> threshold(pairs.size());
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    threshold[k] = pairThreshold(index, pairs[k].t);
  }
  // Whether pair g (a triangle pair, then a point pair) agrees with an
  // alignment, and by which corners, and how far off at worst.
  const auto agrees = [&](const Alignment& alignment, std::size_t g, std::uint8_t corner[3],
                          double& worst) {
    if (g < pairs.size()) {
      return matchCorners(index, alignment, pairs[g].f, pairs[g].t, threshold[g], corner, worst);
    }
    const PointPair& point = points[g - pairs.size()];
    double aligned[3];
    alignment.apply(point.from, aligned);
    worst = squaredDistance(aligned, point.to);
    return worst <= point.threshold * point.threshold;
  };
  const auto add = [&](std::size_t g, const std::uint8_t corner[3], AlignmentFit& fit) {
    if (g < pairs.size()) {
      addPair(index, pairs[g], corner, fit);
    } else {
      fit.add(points[g - pairs.size()].from, points[g - pairs.size()].to);
    }
  };
  // The pairs a hypothesis is ranked on.
  std::vector<std::size_t> ranked;
  const std::size_t step = groups / std::min(groups, kRankedPairs);
  for (std::size_t g = 0; g < groups && ranked.size() < kRankedPairs; g += step) {
    ranked.push_back(g);
  }
  const auto score = [&](const Alignment& alignment) {
    Score s;
    s.worst = 0;
    for (const std::size_t g : ranked) {
      std::uint8_t corner[3];
      double worst;
      if (agrees(alignment, g, corner, worst)) {
        ++s.agreeing;
        s.worst += worst;
      }
    }
    return s;
  };

  Alignment best;
  Score bestScore;
  bool any = false;
  const auto consider = [&](const AlignmentFit& fit) {
    if (fit.pairs() == 0) {
      return;
    }
    const Alignment alignment = fit.fit();
    const Score s = score(alignment);
    if (!any || bestScore < s) {
      best = alignment;
      bestScore = s;
      any = true;
    }
  };
  // From all pairs whose corners are known, then from all pairs each way.
  {
    AlignmentFit known;
    for (std::size_t g = 0; g < groups; ++g) {
      if (g >= pairs.size() || pairs[g].known) {
        add(g, g < pairs.size() ? pairs[g].corner : kOrders[0], known);
      }
    }
    consider(known);
  }
  for (int variant = 0; variant < 2; ++variant) {
    AlignmentFit all;
    for (std::size_t g = 0; g < groups; ++g) {
      add(g, g < pairs.size() ? cornersOf(pairs[g], variant) : kOrders[0], all);
    }
    consider(all);
  }
  if (groups > kPairsPerSample) {
    Sequence sequence{seed};
    for (int sample = 0; sample < kSamples; ++sample) {
      std::size_t drawn[kPairsPerSample];
      for (std::size_t& d : drawn) {
        d = sequence.below(groups);
      }
      for (int variant = 0; variant < 2; ++variant) {
        AlignmentFit fit;
        for (const std::size_t d : drawn) {
          add(d, d < pairs.size() ? cornersOf(pairs[d], variant) : kOrders[0], fit);
        }
        consider(fit);
      }
    }
  }

  // Fitted again from the pairs that agree, each by the corners it agrees
  // by; then those that agree with that.
  for (int round = 0; round < 2; ++round) {
    AlignmentFit refit;
    for (std::size_t g = 0; g < groups; ++g) {
      std::uint8_t corner[3];
      double worst;
      if (agrees(best, g, corner, worst)) {
        add(g, corner, refit);
      }
    }
    if (refit.pairs() == 0) {
      break;
    }
    best = refit.fit();
  }
  // What agrees in the end: its points on both sides, and how far off.
  std::size_t agreeing = 0;
  std::vector<double> fromPoints;
  std::vector<double> toPoints;
  bool unmoved = true;
  const auto take = [&](const double from[3], const double to[3]) {
    double aligned[3];
    best.apply(from, aligned);
    result.misfit = std::max(result.misfit, std::sqrt(squaredDistance(aligned, to)));
    unmoved = unmoved && squaredDistance(from, to) <= index.tolerance * index.tolerance;
    fromPoints.insert(fromPoints.end(), from, from + 3);
    toPoints.insert(toPoints.end(), to, to + 3);
  };
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint8_t corner[3];
    double worst;
    if (!agrees(best, g, corner, worst)) {
      continue;
    }
    ++agreeing;
    if (g >= pairs.size()) {
      take(points[g - pairs.size()].from, points[g - pairs.size()].to);
      continue;
    }
    result.agrees[g] = true;
    for (int c = 0; c < 3; ++c) {
      double from[3];
      double to[3];
      index.newCorner(pairs[g].f, c, from);
      index.templateCorner(pairs[g].t, corner[c], to);
      take(from, to);
    }
  }
  result.alignment = best;
  result.found = agreeing >= 2 && 2 * agreeing >= groups;
  if (agreeing == 0) {
    return result;
  }
  result.unmoved = unmoved;
  if (unmoved) {
    result.alignment = Alignment();
    result.misfit = index.tolerance;
  }
  double normal[3];
  double offset;
  const int fromRank = rankOf(fromPoints, index.tolerance, result.normal, result.offset);
  const int toRank = rankOf(toPoints, index.tolerance, normal, offset);
  result.rank = std::min(fromRank, toRank);
  return result;
}

bool isSure(const ConsensusFit& fit, double offPlane, double tolerance) {
  if (!fit.found) {
    return false;
  }
  return fit.unmoved || fit.rank == 3 || (fit.rank == 2 && offPlane <= 4 * tolerance);
}
