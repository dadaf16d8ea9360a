#include "geometry/plane_point.h"

#include <cassert>
#include <cmath>
#include <vector>

namespace {

// The sum of a growing list of doubles, kept without rounding as an
// expansion: components that do not overlap, from the smallest up, whose
// exact sum is the sum of everything added (each addition split into its
// rounded sum and the error of that rounding, which a double holds exactly).
class ExactSum {
 public:
  void add(double term) {
    double carry = term;
    std::size_t kept = 0;
    for (const double component : components_) {
      const double sum = carry + component;
      const double virtualCarry = sum - component;
      const double error = (carry - virtualCarry) + (component - (sum - virtualCarry));
      if (error != 0) {
        components_[kept++] = error;
      }
      carry = sum;
    }
    components_.resize(kept);
    if (carry != 0) {
      components_.push_back(carry);
    }
    assert(grows());
  }

  // The sign of the sum: that of its largest component.
  int sign() const {
    if (components_.empty()) {
      return 0;
    }
    return components_.back() > 0 ? 1 : -1;
  }

 private:
  // The expansion's invariant, as far as a cheap check sees it: each
  // component smaller in magnitude than the next (and so, not overlapping
  // it, the sign the largest's).
  bool grows() const {
    for (std::size_t k = 1; k < components_.size(); ++k) {
      if (!(std::fabs(components_[k - 1]) < std::fabs(components_[k]))) {
        return false;
      }
    }
    return true;
  }

  std::vector<double> components_;
};

int signOf(double value) {
  return value > 0 ? 1 : value < 0 ? -1 : 0;
}

double product(float a, float b) {
  return static_cast<double>(a) * static_cast<double>(b);
}

}  // namespace

int orientation(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  const double left = (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y);
  const double right = (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
  const double determinant = left - right;
  // What rounding can have moved the determinant by, with room to spare:
  // three roundings of about 1.1e-16 of the terms each.
  const double bound = 1e-15 * (std::fabs(left) + std::fabs(right));
  if (determinant > bound || -determinant > bound) {
    return signOf(determinant);
  }
  // (b - a) × (c - a), multiplied out: a.x a.y cancels.
  ExactSum sum;
  sum.add(product(b.x, c.y));
  sum.add(-product(b.x, a.y));
  sum.add(-product(a.x, c.y));
  sum.add(-product(b.y, c.x));
  sum.add(product(b.y, a.x));
  sum.add(product(a.y, c.x));
  return sum.sign();
}

int areaSign(const PlanePoint* corners, std::size_t count) {
  // The shoelace sum, first in doubles with a bound on its rounding.
  double approximate = 0;
  double magnitude = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const PlanePoint& a = corners[k];
    const PlanePoint& b = corners[k + 1 == count ? 0 : k + 1];
    const double forward = product(a.x, b.y);
    const double backward = product(b.x, a.y);
    approximate += forward - backward;
    magnitude += std::fabs(forward) + std::fabs(backward);
  }
  const double bound = 4e-16 * static_cast<double>(2 * count + 2) * magnitude;
  if (approximate > bound || -approximate > bound) {
    return signOf(approximate);
  }
  ExactSum sum;
  for (std::size_t k = 0; k < count; ++k) {
    const PlanePoint& a = corners[k];
    const PlanePoint& b = corners[k + 1 == count ? 0 : k + 1];
    sum.add(product(a.x, b.y));
    sum.add(-product(b.x, a.y));
  }
  return sum.sign();
}

namespace {

// Whether `p`, on the line through a and b, lies on the segment ab: between
// them in the sweep's order, which along a line is the order of its points.
bool withinSegment(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p) {
  const bool afterA = !comesBefore(p, a);
  const bool afterB = !comesBefore(p, b);
  const bool beforeA = !comesBefore(a, p);
  const bool beforeB = !comesBefore(b, p);
  return (afterA && beforeB) || (afterB && beforeA);
}

}  // namespace

bool segmentsMeet(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c,
                  const PlanePoint& d) {
  const int abc = orientation(a, b, c);
  const int abd = orientation(a, b, d);
  const int cda = orientation(c, d, a);
  const int cdb = orientation(c, d, b);
  if (abc * abd < 0 && cda * cdb < 0) {
    return true;
  }
  return (abc == 0 && withinSegment(a, b, c)) || (abd == 0 && withinSegment(a, b, d)) ||
         (cda == 0 && withinSegment(c, d, a)) || (cdb == 0 && withinSegment(c, d, b));
}
