// The move of a part of an edited model back onto the template, fitted from
// the triangles thought to be template triangles moved, so that no few
// wrong ones can drag it: random sample consensus (RANSAC; Fischler and
// Bolles, "Random sample consensus", Communications of the ACM 24(6), 1981).
// Maps fitted from a few pairs each, and from all pairs, are scored by how
// many pairs they carry onto their template triangle or point; the best is
// fitted again by least squares from the pairs that agree with it.
//
// Invariants: the samples are drawn from a fixed sequence (a 64-bit linear
// congruential generator, seeded by the caller), never from the library's
// distributions, so every build takes the same samples and gives the same
// map; a triangle pair agrees only when each of its three corners, aligned,
// lies within its threshold of a different corner of its template triangle,
// a point pair when its point does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "obj2beetle/alignment.h"
#include "obj2beetle/value_index.h"

// A new triangle and the template triangle it is thought to be. `corner`
// gives, for each of the new triangle's corners, the template corner it is,
// where that is known (by shared positions or texture coordinates);
// otherwise `known` is false and the fit tries the corners as they stand
// and as a mirror turned right side out has them.
struct TrianglePair {
  std::uint32_t f;
  std::uint32_t t;
  bool known = false;
  std::uint8_t corner[3] = {0, 1, 2};
};

// A point of the new model and the template point it is thought to be: a
// corner that shows a texture coordinate the template shows at one place
// only, with the threshold it agrees within.
struct PointPair {
  double from[3];
  double to[3];
  double threshold;
};

struct ConsensusFit {
  Alignment alignment;
  // Whether enough pairs agree (at least two, and half of those given).
  bool found = false;
  // Every agreeing pair in place, within the rounding: the identity.
  bool unmoved = false;
  // How many independent directions the agreeing pairs span, on both
  // sides (a map that takes them onto fewer collapses them): 3 pins a map
  // down everywhere; 2 only within their plane.
  int rank = 0;
  double normal[3] = {0, 0, 1};  // of that plane, for rank 2
  double offset = 0;             // normal · a point of it
  double misfit = 0;             // the most an agreeing corner is off
  std::vector<bool> agrees;      // by triangle pair given
};

// The threshold of a pair: the rounding, and a tenth of the template
// triangle's shortest side (a triangle taken for its neighbour is off by
// about a side).
double pairThreshold(const ValueIndex& index, std::uint32_t t);

// Whether triangle f, aligned, is triangle t within `threshold`, corner for
// corner in some order.
bool alignedOnto(const ValueIndex& index, const Alignment& alignment, std::uint32_t f,
                 std::uint32_t t, double threshold);

ConsensusFit fitByConsensus(const ValueIndex& index, const std::vector<TrianglePair>& pairs,
                            const std::vector<PointPair>& points, std::uint64_t seed);

// Whether `fit` pins down where points lie that are at most `offPlane` from
// its plane (the most any corner of the part it is used for is off it).
bool isSure(const ConsensusFit& fit, double offPlane, double tolerance);
