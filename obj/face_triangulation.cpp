#include "obj/face_triangulation.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A corner projected on the face's plane.
struct Point {
  double u;
  double v;
};

// Twice the signed area of o, a, b: above 0 when they turn left.
double turn(const Point& o, const Point& a, const Point& b) {
  return (a.u - o.u) * (b.v - o.v) - (a.v - o.v) * (b.u - o.u);
}

// Whether `p`, known to lie on the line through a and b, lies on the segment.
bool withinSegment(const Point& a, const Point& b, const Point& p) {
  return std::fmin(a.u, b.u) <= p.u && p.u <= std::fmax(a.u, b.u) && std::fmin(a.v, b.v) <= p.v &&
         p.v <= std::fmax(a.v, b.v);
}

// Whether the segments ab and cd have a point in common.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double abc = turn(a, b, c);
  const double abd = turn(a, b, d);
  const double cda = turn(c, d, a);
  const double cdb = turn(c, d, b);
  if (((abc > 0 && abd < 0) || (abc < 0 && abd > 0)) &&
      ((cda > 0 && cdb < 0) || (cda < 0 && cdb > 0))) {
    return true;
  }
  return (abc == 0 && withinSegment(a, b, c)) || (abd == 0 && withinSegment(a, b, d)) ||
         (cda == 0 && withinSegment(c, d, a)) || (cdb == 0 && withinSegment(c, d, b));
}

// Whether the polygon's edges meet only where neighbours share their corner,
// and no edge has zero length or doubles back over the one before it.
bool isSimple(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % n];
    const Point& c = p[(i + 2) % n];
    if (a.u == b.u && a.v == b.v) {
      return false;
    }
    // The next edge goes back along this one.
    if (turn(a, b, c) == 0 && (b.u - a.u) * (c.u - b.u) + (b.v - a.v) * (c.v - b.v) < 0) {
      return false;
    }
    // Edges that are no neighbours: i + 2 up to the one before i.
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) {
        continue;
      }
      if (segmentsMeet(a, b, p[j], p[(j + 1) % n])) {
        return false;
      }
    }
  }
  return true;
}

// Whether every corner turns left and the turns add up to one turn around.
// (A corner on the line of its neighbours does not count: a fan from the
// wrong corner would give a triangle without area.)
bool isStrictlyConvex(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  double angles = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = p[(i + n - 1) % n];
    const Point& b = p[i];
    const Point& c = p[(i + 1) % n];
    const double t = turn(a, b, c);
    if (t <= 0) {
      return false;
    }
    angles += std::atan2(t, (b.u - a.u) * (c.u - b.u) + (b.v - a.v) * (c.v - b.v));
  }
  return std::fabs(angles - 2 * kPi) < 1e-6;
}

// Whether `p` lies in the triangle a, b, c (which turns left) or on its edges.
bool inTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
  return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// Cuts ears off the simple polygon `p` (which turns left) until one triangle
// is left: each ear is three neighbouring corners that turn left with no
// other corner in their triangle or on its edges. False when no ear is found
// (which in exact arithmetic cannot happen).
bool clipEars(const std::vector<Point>& p, const ObjCorner* corners,
              std::vector<ObjCorner>& triangles) {
  const std::size_t n = p.size();
  std::vector<std::size_t> prev(n);
  std::vector<std::size_t> next(n);
  for (std::size_t i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  const auto isEar = [&](std::size_t b) {
    const std::size_t a = prev[b];
    const std::size_t c = next[b];
    if (turn(p[a], p[b], p[c]) <= 0) {
      return false;
    }
    for (std::size_t k = next[c]; k != a; k = next[k]) {
      if (inTriangle(p[k], p[a], p[b], p[c])) {
        return false;
      }
    }
    return true;
  };
  std::size_t left = n;
  std::size_t at = 0;
  std::size_t triedSinceCut = 0;
  std::vector<ObjCorner> cut;
  while (left > 3) {
    if (triedSinceCut == left) {
      return false;
    }
    if (!isEar(at)) {
      at = next[at];
      ++triedSinceCut;
      continue;
    }
    cut.insert(cut.end(), {corners[prev[at]], corners[at], corners[next[at]]});
    next[prev[at]] = next[at];
    prev[next[at]] = prev[at];
    at = next[at];
    --left;
    triedSinceCut = 0;
  }
  cut.insert(cut.end(), {corners[prev[at]], corners[at], corners[next[at]]});
  triangles.insert(triangles.end(), cut.begin(), cut.end());
  return true;
}

void fan(const ObjCorner* corners, std::size_t count, std::vector<ObjCorner>& triangles) {
  for (std::size_t k = 1; k + 1 < count; ++k) {
    triangles.insert(triangles.end(), {corners[0], corners[k], corners[k + 1]});
  }
}

}  // namespace

bool triangulateFace(const std::vector<float>& positions, const ObjCorner* corners,
                     std::size_t count, std::vector<ObjCorner>& triangles) {
  if (count == 3) {
    triangles.insert(triangles.end(), corners, corners + 3);
    return true;
  }
  // The corners' positions, taken from the first one's for precision.
  std::vector<double> xyz(3 * count);
  const float* origin = &positions[3 * (corners[0].position - 1)];
  for (std::size_t k = 0; k < count; ++k) {
    const float* at = &positions[3 * (corners[k].position - 1)];
    for (int axis = 0; axis < 3; ++axis) {
      xyz[3 * k + axis] = static_cast<double>(at[axis]) - static_cast<double>(origin[axis]);
    }
  }
  // The Newell normal, and the perimeter as a measure of the face's size.
  double normal[3] = {0, 0, 0};
  double perimeter = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double* a = &xyz[3 * k];
    const double* b = &xyz[3 * ((k + 1) % count)];
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    perimeter += std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                           (a[2] - b[2]) * (a[2] - b[2]));
  }
  const double length =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  // No area, beyond what rounding leaves of collinear corners; or not finite.
  if (!(length > 1e-12 * perimeter * perimeter) || !std::isfinite(length)) {
    fan(corners, count, triangles);
    return false;
  }
  const double n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
  // An axis u across n, and v = n × u: the face turns left in (u, v).
  double u[3];
  if (std::fabs(n[0]) < 0.9) {  // n × (1, 0, 0)
    u[0] = 0;
    u[1] = n[2];
    u[2] = -n[1];
  } else {  // n × (0, 1, 0)
    u[0] = -n[2];
    u[1] = 0;
    u[2] = n[0];
  }
  const double uLength = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& axis : u) {
    axis /= uLength;
  }
  const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                       n[0] * u[1] - n[1] * u[0]};
  std::vector<Point> projected(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double* p = &xyz[3 * k];
    projected[k] = {p[0] * u[0] + p[1] * u[1] + p[2] * u[2],
                    p[0] * v[0] + p[1] * v[1] + p[2] * v[2]};
  }
  if (isStrictlyConvex(projected)) {
    fan(corners, count, triangles);
    return true;
  }
  if (isSimple(projected) && clipEars(projected, corners, triangles)) {
    return true;
  }
  fan(corners, count, triangles);
  return false;
}
