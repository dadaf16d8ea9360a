// The move that brings an edited model back onto the one it was made from:
// an affine map (any turn, scale, mirror, shear and shift) fitted by least
// squares to pairs of points, each a point of the edited model and the point
// of the template it was, known without doubt.
//
// Where the pairs leave a direction open (all of them in one plane, or on
// one line), the map keeps that direction as it is: the fit is pulled very
// gently towards the identity, by a millionth of a millionth of the pairs'
// spread, which decides nothing else.
#pragma once

#include <cstddef>

struct Alignment {
  double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double shift[3] = {0, 0, 0};

  // `to` = matrix × `from` + shift.
  void apply(const double from[3], double to[3]) const;
  // Whether it mirrors (its matrix's determinant is below 0).
  bool mirrors() const;
};

// The squared distance between two points, as the fits measure how far off
// a point is.
inline double squaredDistance(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The sums a least-squares fit needs, gathered pair by pair.
class AlignmentFit {
 public:
  void add(const double from[3], const double to[3]);
  std::size_t pairs() const { return pairs_; }
  // The identity without pairs; a shift alone with pairs at one point.
  Alignment fit() const;

 private:
  std::size_t pairs_ = 0;
  // The sums are taken from the first pair's points, for precision.
  double originFrom_[3] = {0, 0, 0};
  double originTo_[3] = {0, 0, 0};
  double sumFrom_[3] = {0, 0, 0};
  double sumTo_[3] = {0, 0, 0};
  double fromFrom_[3][3] = {};  // sums of from_i from_j
  double fromTo_[3][3] = {};    // sums of from_i to_j
};
