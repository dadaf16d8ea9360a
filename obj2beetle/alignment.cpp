/*
 * Fits an affine map to pairs of points and applies it. Each added pair only updates running sums,
 * so no points are stored and a fit can be taken at any time without disturbing them. The fit
 * moves those sums to the means, solves a 3 by 3 system for the matrix, and then derives the shift
 * from the means.
 */
#include "obj2beetle/alignment.h"

#include <cmath>
#include <utility>

void Alignment::apply(const double from[3], double to[3]) const {
  for (int row = 0; row < 3; ++row) {
    to[row] =
        shift[row] + matrix[row][0] * from[0] + matrix[row][1] * from[1] + matrix[row][2] * from[2];
  }
}

bool Alignment::mirrors() const {
  const double(&m)[3][3] = matrix;
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]) <
         0;
}

void AlignmentFit::add(const double from[3], const double to[3]) {
  // The first pair becomes the origin, so it adds zeros to the sums but still counts in pairs_.
  if (pairs_++ == 0) {
    for (int i = 0; i < 3; ++i) {
      originFrom_[i] = from[i];
      originTo_[i] = to[i];
    }
  }
  double f[3];
  double t[3];
  for (int i = 0; i < 3; ++i) {
    f[i] = from[i] - originFrom_[i];
    t[i] = to[i] - originTo_[i];
  }
  for (int i = 0; i < 3; ++i) {
    sumFrom_[i] += f[i];
    sumTo_[i] += t[i];
    for (int j = 0; j < 3; ++j) {
      fromFrom_[i][j] += f[i] * f[j];
      fromTo_[i][j] += f[i] * t[j];
    }
  }
}

namespace {

// Solves a x = b for the three columns of b at once, by elimination with
// the largest pivot; false when a is singular.
bool solve(double a[3][3], double b[3][3]) {
  for (int column = 0; column < 3; ++column) {
    int pivot = column;
    for (int row = column + 1; row < 3; ++row) {
      if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) {
        pivot = row;
      }
    }
    // Negated so that a NaN pivot is refused as well as a zero one.
    if (!(std::fabs(a[pivot][column]) > 0)) {
      return false;
    }
    std::swap(a[pivot], a[column]);
    std::swap(b[pivot], b[column]);
    // Rows above the pivot are cleared too, which leaves a diagonal and makes one division per row
    // enough.
    for (int row = 0; row < 3; ++row) {
      if (row == column) {
        continue;
      }
      const double factor = a[row][column] / a[column][column];
      for (int k = 0; k < 3; ++k) {
        a[row][k] -= factor * a[column][k];
        b[row][k] -= factor * b[column][k];
      }
    }
  }
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 3; ++k) {
      b[row][k] /= a[row][row];
    }
  }
  return true;
}

}  // namespace

Alignment AlignmentFit::fit() const {
  Alignment alignment;
  if (pairs_ == 0) {
    return alignment;
  }
  const double n = static_cast<double>(pairs_);
  double meanFrom[3];
  double meanTo[3];
  for (int i = 0; i < 3; ++i) {
    meanFrom[i] = sumFrom_[i] / n;
    meanTo[i] = sumTo_[i] / n;
  }
  // About the means: the spread of the points, and how they go together.
  double spread[3][3];
  double together[3][3];
  double size = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // For 0, 2 and 4 on one axis: 20 - 3 * 2 * 2 = 8, the sum of squares about the mean.
      spread[i][j] = fromFrom_[i][j] - n * meanFrom[i] * meanFrom[j];
      together[i][j] = fromTo_[i][j] - n * meanFrom[i] * meanTo[j];
    }
    size += spread[i][i];
  }
  // With all points in one place the matrix stays the identity and only the shift is fitted.
  if (size > 0 && std::isfinite(size)) {
    const double pull = 1e-12 * size;
    for (int i = 0; i < 3; ++i) {
      // Added to both sides: if every z is equal, the z row reads pull * x = pull, which gives 1.
      spread[i][i] += pull;
      together[i][i] += pull;
    }
    // spread × matrixᵀ = together.
    if (solve(spread, together)) {
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          // Solved rows go by source axis, matrix rows by target axis, hence the swapped indices.
          alignment.matrix[j][i] = together[i][j];
        }
      }
    }
  }
  // The means, from the first pair's points back to the model's own frame.
  for (int row = 0; row < 3; ++row) {
    double moved = 0;
    for (int k = 0; k < 3; ++k) {
      moved += alignment.matrix[row][k] * (meanFrom[k] + originFrom_[k]);
    }
    // A single pair from 1 to 5 on an axis gives 0 + 5 - 1 = 4.
    alignment.shift[row] = meanTo[row] + originTo_[row] - moved;
  }
  return alignment;
}
