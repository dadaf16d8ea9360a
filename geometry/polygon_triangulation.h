// Triangles that cover a simple polygon exactly, in n log n steps for n
// corners, whatever its shape: a sweep cuts it, by diagonals, into pieces
// that no line of the sweep crosses twice (monotone pieces), and each piece
// is cut into triangles in one pass down its two sides. (The method of
// Garey, Johnson, Preparata and Tarjan, "Triangulating a simple polygon",
// Information Processing Letters 7(4), 1978, as de Berg, Cheong, van
// Kreveld and Overmars give it in "Computational Geometry", chapter 3.)
// Invariant: a region of n corners and h holes in all becomes n + 2 h - 2
// triangles per outline; a simple polygon n - 2. Every decision is
// an exact orientation of the corners' own coordinates, so a corner on the
// line of its neighbours, or on the line of any others, is no problem.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/plane_point.h"

// `corners` go round counter-clockwise and make a simple polygon (see
// isSimplePolygon). Appends three corner numbers per triangle, each
// triangle counter-clockwise, none without area. False, having appended
// nothing, when the polygon was not simple after all.
bool triangulateSimplePolygon(const std::vector<PlanePoint>& corners,
                              std::vector<std::uint32_t>& triangles);

class SweepEdges;

// The same for loops that bound a region (see boundRegion): an outline or
// several, and holes, the inside on the left of each edge. A region of n
// corners and h holes in all becomes n + 2 h - 2 triangles per outline.
bool triangulateRegion(const SweepEdges& loops, std::vector<std::uint32_t>& triangles);
