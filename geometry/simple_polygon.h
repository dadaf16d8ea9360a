// Whether a polygon is simple: its edges meet only where neighbours share
// their corner, no two corners are one point, and no edge doubles back over
// the one before it. In n log n steps for n corners, exactly: a sweep that
// tests only the edges that become neighbours in its order (Shamos and
// Hoey, "Geometric intersection problems", FOCS 1976). Invariant of the
// sweep: the edges it holds are in their order along its line, none
// crossing another, up to the first place where two meet.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/plane_point.h"

// `corners` in their order round the polygon, three or more, all finite.
bool isSimplePolygon(const std::vector<PlanePoint>& corners);

class SweepEdges;

// A corner that lies on an edge between the edge's ends without being one
// of them, where loops touch themselves or each other without crossing.
struct CornerOnEdge {
  bool found = false;
  std::uint32_t corner = 0;
  std::uint32_t edge = 0;  // from corner `edge` to the one after it
};

// Whether loops (an outline or several, and holes; see SweepEdges) bound a
// region as a polygon with holes does: each loop simple, no two meeting, no
// two corners one point, and every point of the plane inside them once or
// not at all, their inside on the left of each edge (outlines round
// counter-clockwise, holes clockwise, each hole inside an outline).
// When they do not because a corner lies on an edge, `onEdge`, if given,
// names the first such corner the sweep met.
bool boundRegion(const SweepEdges& loops, CornerOnEdge* onEdge = nullptr);
