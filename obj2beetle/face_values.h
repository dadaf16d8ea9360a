// The triangles' 32-bit values of a model written back, taken from the model
// file set it was made from (the template). An editor may reorder, delete,
// split and add faces, and move, scale, turn and mirror the model or a part
// of it, so a triangle is found by what it is, not by its number. The
// evidence, strongest first, each a stage of its own (value_stages.h):
//
// 1. the same three positions as a template triangle;
// 2. the same three texture coordinates as one template triangle;
// 3. its place in the faces' order, between triangles found so, where the
//    fit of its part agrees (twins on shared texture coordinates are told
//    apart so, and models written without texture coordinates);
// 4. lying on a template triangle once its part is aligned with the
//    template by a fit its pairs pin down, or its texture coordinates
//    lying within one template triangle's;
// 5. new geometry under such a fit: the nearest template triangle's value.
//
// Whatever rests on less is in doubt: twins that neither order nor place
// tells apart, a place found without a sure fit, a search cut short. Without
// a template triangle to take from, the value is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/mesh.h"
#include "model/report.h"

// Sets every mesh.faceValues[f] from the template `from` (its positions,
// texture coordinates, triangles and values, where they were read), and
// says what decided each.
ValueOrigins takeValues(const Mesh& from, Mesh& mesh);
