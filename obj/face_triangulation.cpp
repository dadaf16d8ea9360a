#include "obj/face_triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geometry/plane_point.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/simple_polygon.h"
#include "geometry/weakly_simple.h"

namespace {

void fan(std::size_t count, std::vector<std::uint32_t>& triangles) {
  for (std::uint32_t k = 1; k + 1 < count; ++k) {
    triangles.insert(triangles.end(), {0, k, k + 1});
  }
}

// The axes in the order the face leans on them, most first, by its Newell
// normal (in doubles, from the first corner, for precision: which axis is
// taken only needs to be one the face is not edge-on to, and that is
// checked exactly after). False when a coordinate is not finite.
bool axesByNormal(const std::vector<float>& positions, const ObjCorner* corners, std::size_t count,
                  int axes[3]) {
  const float* origin = &positions[3 * (corners[0].position - 1)];
  double normal[3] = {0, 0, 0};
  for (std::size_t k = 0; k < count; ++k) {
    const float* p = &positions[3 * (corners[k].position - 1)];
    const float* q = &positions[3 * (corners[k + 1 == count ? 0 : k + 1].position - 1)];
    double a[3];
    double b[3];
    for (int axis = 0; axis < 3; ++axis) {
      if (!std::isfinite(p[axis])) {
        return false;
      }
      a[axis] = static_cast<double>(p[axis]) - origin[axis];
      b[axis] = static_cast<double>(q[axis]) - origin[axis];
    }
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  axes[0] = 2;
  axes[1] = 0;
  axes[2] = 1;
  std::stable_sort(axes, axes + 3,
                   [&normal](int a, int b) { return std::fabs(normal[a]) > std::fabs(normal[b]); });
  return true;
}

// Whether every corner turns left and the edges go round once: the
// directions of the edges turn one way, so they pass from the lower half of
// the circle into the upper one as often as they go round.
bool isStrictlyConvex(const std::vector<PlanePoint>& p) {
  const std::size_t n = p.size();
  const auto upper = [&p, n](std::size_t k) {
    const PlanePoint& a = p[k];
    const PlanePoint& b = p[(k + 1) % n];
    return b.y > a.y || (b.y == a.y && b.x > a.x);
  };
  std::size_t rounds = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (orientation(p[k], p[(k + 1) % n], p[(k + 2) % n]) <= 0) {
      return false;
    }
    rounds += !upper(k) && upper((k + 1) % n) ? 1 : 0;
  }
  return rounds == 1;
}

}  // namespace

bool triangulateFace(const std::vector<float>& positions, const ObjCorner* corners,
                     std::size_t count, std::vector<std::uint32_t>& triangles) {
  if (count == 3) {
    triangles.insert(triangles.end(), {0, 1, 2});
    return true;
  }
  int axes[3];
  if (!axesByNormal(positions, corners, count, axes)) {
    fan(count, triangles);
    return false;
  }
  // Seen along the first axis the face is not edge-on to; with the axis
  // that goes towards the viewer dropped, (x, y) is a turn left.
  std::vector<PlanePoint> projected(count);
  int turn = 0;
  for (const int dropped : axes) {
    const int u = (dropped + 1) % 3;
    const int v = (dropped + 2) % 3;
    for (std::size_t k = 0; k < count; ++k) {
      const float* p = &positions[3 * (corners[k].position - 1)];
      projected[k] = {p[u], p[v]};
    }
    turn = areaSign(projected.data(), count);
    if (turn != 0) {
      break;
    }
  }
  if (turn == 0) {  // no area seen along any axis: on one line, or less
    fan(count, triangles);
    return false;
  }
  // Counter-clockwise seen this way: drawn the other way round, the corners
  // are taken backwards, and each triangle is turned back at the end.
  if (turn < 0) {
    std::reverse(projected.begin(), projected.end());
  }
  const auto cornerOf = [&](std::uint32_t k) {
    return turn > 0 ? k : static_cast<std::uint32_t>(count - 1) - k;
  };
  if (isStrictlyConvex(projected)) {
    fan(count, triangles);
    return true;
  }
  std::vector<std::uint32_t> cut;
  const bool covered = isSimplePolygon(projected) ? triangulateSimplePolygon(projected, cut)
                                                  : triangulateWeaklySimple(projected, cut);
  if (!covered) {
    fan(count, triangles);
    return false;
  }
  for (std::size_t t = 0; t < cut.size(); t += 3) {
    // Counter-clockwise as seen; backwards for a face drawn clockwise.
    const std::uint32_t second = turn > 0 ? cut[t + 1] : cut[t + 2];
    const std::uint32_t third = turn > 0 ? cut[t + 2] : cut[t + 1];
    triangles.insert(triangles.end(), {cornerOf(cut[t]), cornerOf(second), cornerOf(third)});
  }
  return true;
}
