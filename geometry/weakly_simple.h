// Triangles that cover a weakly simple polygon exactly: one whose boundary
// comes back to points it has passed (a corner repeated, a hole joined to
// its outline by an edge drawn there and back, a spike out and back) but
// never crosses itself, so that every point of the plane is inside it once
// or not at all.
//
// The boundary is cut into loops where it comes back to a point: walking
// round it, a corner at a point already on the walk closes the loop since
// that point's visit. Loops without area (a repeated corner's, a joining
// edge's, a spike's) cover nothing; the others must bound a region as a
// polygon with holes does (see boundRegion: an outline and the holes the
// joining edges led to), and are triangulated together. The triangles that
// join where the boundary met itself have two corners at one point and no
// area, so that the polygon of n corners still becomes n - 2 triangles.
//
// Loops may touch where the boundary was cut (two parts that meet at a
// corner, a hole that touches its outline): there the region round the
// point falls into sectors, each made a corner of its own and moved a
// little into its sector for the sweep. A corner may also lie on another
// edge without being one of its corners (a part's corner touching another
// part's side, a notch reaching the side across): the sweep that checks
// the region finds such a corner, and it is moved a little off the edge,
// to the side its own edges go, one at a time, for a few of them (each
// costs a sweep). The triangles are then checked on the corners as they
// are (each turning left, or without area where the boundary touches
// itself); where a moved corner lay a rounding's width past the line of
// two others, so that a triangle turns the other way as it is, diagonals
// are flipped until none does (a few of them; each costs a search through
// the triangles), and a move that changed anything else is refused. Not
// covered (the caller fans them): more corners on edges or more wrong
// triangles than that, and a loop all of whose points are other loops'
// too.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/plane_point.h"

// `corners` go round counter-clockwise (a positive area), three or more,
// all finite. Appends n - 2 triangles of corner numbers, each
// counter-clockwise or without area; false, having appended nothing, when
// the polygon is not weakly simple as above.
bool triangulateWeaklySimple(const std::vector<PlanePoint>& corners,
                             std::vector<std::uint32_t>& triangles);
