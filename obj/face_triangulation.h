// Triangles that cover a face of three or more corners exactly, as it was
// drawn.
//
// The face is seen along the axis that its Newell normal (the normal that
// the sum over its edges gives, which a bent face has too) leans on most:
// that axis is dropped, so the corners keep the file's own coordinates on
// the other two, and every decision after it is exact (see plane_point.h).
// A strictly convex face is a fan from its first corner; any other simple
// face (a concave one, or one with corners on the line of others) is cut
// into triangles by a sweep (see polygon_triangulation.h), and a face whose
// boundary comes back to points it passed without crossing itself (a hole
// joined to its outline by an edge drawn twice, a corner repeated, a corner
// on another edge) is cut as the region it bounds, with triangles of no
// area where it met itself
// (see weakly_simple.h). Every triangle keeps the face's winding, so all of
// them face the way the face does, and a face of n corners is n - 2
// triangles.
//
// A face that crosses itself, winds round a point twice, touches itself
// where weakly_simple.h does not cover it, or has no area, cannot be
// covered that way: it becomes the fan from its first corner, and the call
// says so. So does one with a coordinate that is not finite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "obj/obj_reader.h"

// Appends the face's triangles to `triangles`, three corners each, as the
// corners' places in the face (from 0). False when the face was fanned
// because it could not be triangulated as drawn. `positions` holds x, y, z
// per position, numbered from 1 by the corners.
bool triangulateFace(const std::vector<float>& positions, const ObjCorner* corners,
                     std::size_t count, std::vector<std::uint32_t>& triangles);
