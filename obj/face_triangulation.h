// Triangles that cover a face of three or more corners exactly, as it was
// drawn.
//
// The face is projected on the plane of its Newell normal (the normal that
// the sum over its edges gives, which a bent face has too). A convex face is
// a fan from its first corner; any other simple face (a concave one, or one
// with a corner on the line between its neighbours) is cut into ears, one
// after another, each a triangle of three neighbouring corners with no other
// corner in it. Every triangle keeps the face's winding, so all of them face
// the way the face does.
//
// A face that crosses or touches itself, or that has no area, cannot be
// covered that way: it becomes the fan from its first corner, and the call
// says so.
#pragma once

#include <cstddef>
#include <vector>

#include "obj/obj_reader.h"

// Appends the face's triangles to `triangles`, three corners each. False when
// the face was fanned because it could not be triangulated as drawn.
// `positions` holds x, y, z per position, numbered from 1 by the corners.
bool triangulateFace(const std::vector<float>& positions, const ObjCorner* corners,
                     std::size_t count, std::vector<ObjCorner>& triangles);
