// Whether a polygon is simple: its edges meet only where neighbours share
// their corner, no two corners are one point, and no edge doubles back over
// the one before it. In n log n steps for n corners, exactly.
#pragma once

#include <vector>

#include "obj/plane_point.h"

// `corners` in their order round the polygon, three or more, all finite.
bool isSimplePolygon(const std::vector<PlanePoint>& corners);

class SweepEdges;

// Whether loops (an outline or several, and holes; see SweepEdges) bound a
// region as a polygon with holes does: each loop simple, no two meeting, no
// two corners one point, and every point of the plane inside them once or
// not at all, their inside on the left of each edge (outlines round
// counter-clockwise, holes clockwise, each hole inside an outline).
bool boundRegion(const SweepEdges& loops);
