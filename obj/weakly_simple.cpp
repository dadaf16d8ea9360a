#include "obj/weakly_simple.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "obj/polygon_triangulation.h"
#include "obj/simple_polygon.h"
#include "obj/sweep_edges.h"

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Each corner's point, numbered: corners at one point share a number. The
// points are sorted by their coordinates' bits (-0 taken as 0, as the
// comparisons take it), which tells the same points as comparing them.
std::vector<std::uint32_t> pointNumbers(const std::vector<PlanePoint>& corners) {
  const auto bitsOf = [](float value) {
    std::uint32_t bits;
    const float plain = value == 0 ? 0.0f : value;
    std::memcpy(&bits, &plain, sizeof bits);
    return std::uint64_t{bits};
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(corners.size());
  for (std::uint32_t k = 0; k < corners.size(); ++k) {
    keyed[k] = {bitsOf(corners[k].x) << 32 | bitsOf(corners[k].y), k};
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> number(corners.size());
  std::uint32_t next = 0;
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    if (k > 0 && keyed[k - 1].first != keyed[k].first) {
      ++next;
    }
    number[keyed[k].second] = next;
  }
  return number;
}

// The loops of the boundary, each closed where the walk came back to its
// first point, every corner in one of them, in their order round it: loop
// l is corner[start[l]] to corner[start[l + 1] - 1].
struct Loops {
  std::vector<std::uint32_t> corner;
  std::vector<std::uint32_t> start;
};

Loops loopsOf(const std::vector<std::uint32_t>& point) {
  Loops loops;
  loops.corner.reserve(point.size());
  loops.start.push_back(0);
  std::vector<std::uint32_t> walk;
  std::vector<std::uint32_t> onWalk(point.size(), kNone);  // by point: where on the walk
  for (std::uint32_t k = 0; k < point.size(); ++k) {
    const std::uint32_t at = onWalk[point[k]];
    if (at != kNone) {
      for (auto c = walk.begin() + at; c != walk.end(); ++c) {
        onWalk[point[*c]] = kNone;
        loops.corner.push_back(*c);
      }
      loops.start.push_back(static_cast<std::uint32_t>(loops.corner.size()));
      walk.resize(at);
    }
    onWalk[point[k]] = static_cast<std::uint32_t>(walk.size());
    walk.push_back(k);
  }
  loops.corner.insert(loops.corner.end(), walk.begin(), walk.end());
  loops.start.push_back(static_cast<std::uint32_t>(loops.corner.size()));
  return loops;
}

}  // namespace

bool triangulateWeaklySimple(const std::vector<PlanePoint>& corners,
                             std::vector<std::uint32_t>& triangles) {
  const std::size_t n = corners.size();
  const std::vector<std::uint32_t> point = pointNumbers(corners);
  const Loops loops = loopsOf(point);
  if (loops.start.size() < 3) {
    return false;  // it comes back to no point: not simple for another reason
  }
  // The loops with area, their corners one after the other.
  std::vector<PlanePoint> kept;
  std::vector<std::uint32_t> original;
  std::vector<std::uint32_t> next;
  std::vector<std::uint32_t> previous;
  std::vector<PlanePoint> loop;
  // Loops that share a point are refused (boundRegion takes no two corners
  // at one point), before anything costs more.
  std::vector<bool> taken(n, false);  // by point
  for (std::size_t l = 0; l + 1 < loops.start.size(); ++l) {
    const std::uint32_t* corner = &loops.corner[loops.start[l]];
    const std::uint32_t count = loops.start[l + 1] - loops.start[l];
    loop.clear();
    for (std::uint32_t k = 0; k < count; ++k) {
      loop.push_back(corners[corner[k]]);
    }
    if (count < 3 || areaSign(loop.data(), loop.size()) == 0) {
      continue;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
      if (taken[point[corner[k]]]) {
        return false;
      }
      taken[point[corner[k]]] = true;
    }
    const auto first = static_cast<std::uint32_t>(kept.size());
    for (std::uint32_t k = 0; k < count; ++k) {
      kept.push_back(loop[k]);
      original.push_back(corner[k]);
      next.push_back(first + (k + 1) % count);
      previous.push_back(first + (k + count - 1) % count);
    }
  }
  if (kept.empty()) {
    return false;
  }
  const SweepEdges region(kept, std::move(next), std::move(previous));
  if (!boundRegion(region)) {
    return false;
  }
  const std::size_t start = triangles.size();
  if (!triangulateRegion(region, triangles)) {
    return false;
  }
  const std::size_t made = (triangles.size() - start) / 3;
  if (made > n - 2) {
    triangles.resize(start);
    return false;
  }
  for (std::size_t k = start; k < triangles.size(); ++k) {
    triangles[k] = original[triangles[k]];
  }
  // The rest join where the boundary met itself: two corners at one point.
  std::uint32_t a = kNone;
  std::uint32_t b = kNone;
  std::vector<std::uint32_t> firstAt(n, kNone);  // by point: its first corner
  for (std::uint32_t k = 0; k < n && b == kNone; ++k) {
    if (firstAt[point[k]] != kNone) {
      a = firstAt[point[k]];
      b = k;
    }
    firstAt[point[k]] = k;
  }
  const std::uint32_t third = a + 1 == b ? (b + 1) % static_cast<std::uint32_t>(n) : a + 1;
  for (std::size_t k = made; k < n - 2; ++k) {
    triangles.insert(triangles.end(), {a, b, third});
  }
  return true;
}
