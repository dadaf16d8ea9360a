// A corner of a face on a plane of two axes, its coordinates the file's own
// floats, and the exact tests that triangulation decides by.
//
// Every test is exact: a product of two floats is exact in a double (24 by
// 24 bits of significand, and far inside a double's exponents), so an
// orientation is a sum of six exact products, whose sign is found exactly,
// by adding them up without rounding (an expansion of doubles) whenever the
// plain sum in doubles is too near zero to trust: the adaptive exact sums
// of Shewchuk, "Adaptive precision floating-point arithmetic and fast
// robust geometric predicates", Discrete & Computational Geometry 18(3),
// 1997 (its Two-Sum and expansion growth, here only a sum's sign). The
// expansion's invariant: its components do not overlap and grow in size,
// so that its sign is its largest component's.
#pragma once

#include <cstddef>

struct PlanePoint {
  float x;
  float y;
};

// Whether `a` comes before `b` when a line sweeps the plane from greater y
// to smaller, and from smaller x to greater along a line of equal y: a
// strict order of distinct points, as if the plane were turned a little.
inline bool comesBefore(const PlanePoint& a, const PlanePoint& b) {
  return a.y > b.y || (a.y == b.y && a.x < b.x);
}

inline bool samePoint(const PlanePoint& a, const PlanePoint& b) {
  return a.x == b.x && a.y == b.y;
}

// 1 when a, b, c turn left (counter-clockwise), -1 when they turn right, 0
// when they lie on one line: exactly, for finite coordinates.
int orientation(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c);

// The sign of the area of the polygon of `count` corners (1 when its corners
// go round counter-clockwise), exactly, for finite coordinates.
int areaSign(const PlanePoint* corners, std::size_t count);

// Whether the segments ab and cd have a point in common, exactly.
bool segmentsMeet(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c,
                  const PlanePoint& d);
