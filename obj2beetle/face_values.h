// The triangles' 32-bit values of a model written back, taken from the model
// file set it was made from (the template) by where each triangle lies and
// what texture it shows, not by its number, since an editor may reorder,
// delete, split and add faces, and move, scale, turn and mirror the model or
// a part of it. In this order:
//
// - A triangle with the same three positions as a template triangle (as the
//   converter writes positions, to six decimals; its corners in any rotation
//   but the same orientation) takes that triangle's value. Template
//   triangles with the same corners are taken in their order.
// - A triangle with the same three texture coordinates as a template
//   triangle (as the converter writes them; in any order) is that triangle,
//   moved: texture coordinates ride along with every move. Where several
//   template triangles have them (mirrored or overlapping parts), the one
//   nearest to where the triangle lies once its part is aligned with the
//   template decides (the lowest numbered of those equally near).
// - The alignment: each connected part of the new model (triangles that
//   share positions) is mapped onto the template by the affine map that
//   fits, by least squares, the corners of its triangles found without doubt
//   by the two rules above; a part with too few of them takes the map of
//   the whole model (see alignment.h).
// - Any other triangle takes the value of the template triangle nearest to
//   its centre, aligned (its corners' mean; the lowest numbered of those
//   equally near). When that centre lies on a template triangle (within what
//   six decimals and the alignment round away), or its texture coordinates'
//   centre lies in one template triangle's, the triangle is a part of it (a
//   subdivision, a cut, a quad turned on its other diagonal), and the first
//   such triangle found gives the value; otherwise it is new geometry, which
//   takes the value of the part it came from, as editors carry face
//   attributes onto an extrusion. (Where many template triangles are about
//   equally near, the search is bounded; see nearest_triangle.h.)
// - Without a template triangle to take from, the value is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/mesh.h"
#include "model/report.h"

// Sets every mesh.faceValues[f] from the template `from`: its positions,
// texture coordinates, triangles and values, where they were read.
ValueOrigins takeValues(const Mesh& from, Mesh& mesh);
