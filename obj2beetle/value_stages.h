// The stages that give a written-back model's triangles their values, each
// over the shared index, strongest evidence first (face_values.cpp runs
// them in turn). A stage decides only triangles still undecided, and never
// changes a decision made before it.
#pragma once

#include <cstddef>
#include <vector>

#include "obj2beetle/consensus_fit.h"
#include "obj2beetle/value_index.h"

// 1. The same corners: a triangle with the three positions of a template
// triangle (in any rotation, the same orientation) is that triangle, unless
// it shows texture coordinates that another template triangle shows (a
// symmetric model mirrored lies on itself). Template triangles with the same
// corners are taken in their order. Invariant: equal keys, so exact. Those
// showing other texture coordinates than the triangle where they lie come
// back, to be settled by settleSameCorners once textures are indexed: that
// triangle's, unless a template triangle shows theirs.
std::vector<TrianglePair> takeSameCorners(const ValueIndex& index, ValueDecisions& decisions);
void settleSameCorners(const ValueIndex& index, const std::vector<TrianglePair>& doubts,
                       ValueDecisions& decisions);

// 2. The same texture coordinates: a triangle that shows the three of one
// template triangle, and of no other, is that triangle, moved. Invariant:
// the key is shown by exactly one usable template triangle.
void takeOneTexture(const ValueIndex& index, ValueDecisions& decisions);

// 3. The faces' order (face_order.cpp): the undecided triangles paired
// with the template triangles at their places in the order, between the
// triangles decided so far. Only candidates: the part fits check them.
std::vector<TrianglePair> alignFaceOrder(const ValueIndex& index, const ValueDecisions& decisions);

// The alignment of each part of the new model, and the whole model's for
// the parts that have none of their own that is sure.
struct PartFits {
  std::vector<ConsensusFit> fits;    // fits[0] the whole model's, fits[1 + p] part p's
  std::vector<std::uint32_t> useOf;  // by part: the fit it uses, or kNone for none sure
};

// 4. The fits (part_fits.cpp), from the pairs decided so far and the order's
// candidates; a candidate that its part's sure fit carries onto its template
// triangle is decided by the order. Invariant: a fit is used only where it
// is sure (see isSure).
PartFits fitParts(const ValueIndex& index, const std::vector<TrianglePair>& candidates,
                  ValueDecisions& decisions);

// 5. The place (placement.cpp): each triangle left is, aligned, lying on a
// template triangle, or a part of one by its texture coordinates, or new
// geometry that takes the nearest's value; or else in doubt. Identical
// triangles are looked up once, and the searches share a bounded budget:
// one that it cuts short is in doubt.
void placeTheRest(const ValueIndex& index, const PartFits& fits, ValueDecisions& decisions);
