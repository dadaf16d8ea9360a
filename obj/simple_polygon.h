// Whether a polygon is simple: its edges meet only where neighbours share
// their corner, no two corners are one point, and no edge doubles back over
// the one before it. In n log n steps for n corners, exactly.
#pragma once

#include <vector>

#include "obj/plane_point.h"

// `corners` in their order round the polygon, three or more, all finite.
bool isSimplePolygon(const std::vector<PlanePoint>& corners);
