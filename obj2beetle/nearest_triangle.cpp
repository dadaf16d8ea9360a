#include "obj2beetle/nearest_triangle.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <queue>

namespace {

constexpr std::size_t kLeafSize = 4;
constexpr std::size_t kSearchesForATree = 32;
// The most nodes a nearest search takes from its queue after its first
// leaf: in a tree of a million triangles a search with a clear nearest needs
// about 50.
constexpr std::size_t kNodeBudget = 256;
// The most nodes one search for the triangles within a distance takes: a
// fan of 16,000 slivers round the point.
constexpr std::size_t kWithinBudget = 8192;

double dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The squared distance from p to the segment ab.
double squaredToSegment(const double p[3], const double a[3], const double b[3]) {
  const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double length = dot(ab, ab);
  const double t = length > 0 ? std::clamp(dot(ap, ab) / length, 0.0, 1.0) : 0.0;
  const double d[3] = {ap[0] - t * ab[0], ap[1] - t * ab[1], ap[2] - t * ab[2]};
  return dot(d, d);
}

// The squared distance from p to the triangle abc: to the nearest point of
// its face, edges or corners, found by the region of the triangle's plane
// that p lies over (Ericson, "Real-Time Collision Detection", 2005,
// section 5.1.5).
double squaredToTriangle(const double p[3], const double* a, const double* b, const double* c) {
  const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double ap[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
  const double bp[3] = {p[0] - b[0], p[1] - b[1], p[2] - b[2]};
  const double cp[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const double d1 = dot(ab, ap);
  const double d2 = dot(ac, ap);
  const double d3 = dot(ab, bp);
  const double d4 = dot(ac, bp);
  const double d5 = dot(ab, cp);
  const double d6 = dot(ac, cp);
  const double va = d3 * d6 - d5 * d4;
  const double vb = d5 * d2 - d1 * d6;
  const double vc = d1 * d4 - d3 * d2;
  const bool overFace = va > 0 && vb > 0 && vc > 0;
  if (!overFace) {
    // Over an edge's or a corner's region, or a triangle without area: the
    // nearest point lies on an edge.
    return std::min(
        {squaredToSegment(p, a, b), squaredToSegment(p, b, c), squaredToSegment(p, c, a)});
  }
  const double sum = va + vb + vc;
  const double v = vb / sum;
  const double w = vc / sum;
  const double d[3] = {ap[0] - v * ab[0] - w * ac[0], ap[1] - v * ab[1] - w * ac[1],
                       ap[2] - v * ab[2] - w * ac[2]};
  return dot(d, d);
}

// Whether the triangle's corners turn the other way seen along `facing`.
bool facesAgainst(const double* c, const double facing[3]) {
  const double u[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
  const double v[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  return dot(n, facing) < 0;
}

// The squared distance from p to the box, 0 inside it.
double squaredToBox(const double p[3], const double low[3], const double high[3]) {
  double sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const double below = low[axis] - p[axis];
    const double above = p[axis] - high[axis];
    const double d = std::max({below, above, 0.0});
    sum += d * d;
  }
  return sum;
}

}  // namespace

NearestTriangle::NearestTriangle(const float* points, int dimensions, const std::uint16_t* indices,
                                 const std::vector<std::uint32_t>& triangles, std::size_t searches)
    : points_(points), dimensions_(dimensions), indices_(indices), triangles_(triangles) {
  const std::size_t count = triangles_.size();
  std::vector<double> centres;
  const bool tree = searches > kSearchesForATree;
  if (tree) {
    centres.resize(3 * count);
  }
  for (std::size_t t = 0; t < count; ++t) {
    double c[9];
    cornersOf(static_cast<std::uint32_t>(t), c);
    if (std::all_of(c, c + 9, [](double x) { return std::isfinite(x); })) {
      order_.push_back(static_cast<std::uint32_t>(t));
      for (int axis = 0; tree && axis < 3; ++axis) {
        centres[3 * t + axis] = (c[axis] + c[3 + axis] + c[6 + axis]) / 3;
      }
    }
  }
  // A few searches look at every triangle, in less time than a tree takes.
  if (!order_.empty() && tree) {
    nodes_.resize(1);
    build(0, 0, order_.size(), centres);
  }
}

void NearestTriangle::cornersOf(std::uint32_t t, double c[9]) const {
  const std::uint16_t* corner = &indices_[3 * std::size_t{triangles_[t]}];
  for (int k = 0; k < 3; ++k) {
    const float* p = &points_[static_cast<std::size_t>(dimensions_) * corner[k]];
    for (int axis = 0; axis < 3; ++axis) {
      c[3 * k + axis] = axis < dimensions_ ? static_cast<double>(p[axis]) : 0.0;
    }
  }
}

void NearestTriangle::build(std::size_t at, std::size_t first, std::size_t last,
                            const std::vector<double>& centres) {
  Node node;
  double centreLow[3];
  double centreHigh[3];
  for (int axis = 0; axis < 3; ++axis) {
    node.low[axis] = centreLow[axis] = std::numeric_limits<double>::infinity();
    node.high[axis] = centreHigh[axis] = -std::numeric_limits<double>::infinity();
  }
  for (std::size_t k = first; k < last; ++k) {
    double c[9];
    cornersOf(order_[k], c);
    const double* centre = &centres[3 * order_[k]];
    for (int axis = 0; axis < 3; ++axis) {
      node.low[axis] = std::min({node.low[axis], c[axis], c[3 + axis], c[6 + axis]});
      node.high[axis] = std::max({node.high[axis], c[axis], c[3 + axis], c[6 + axis]});
      centreLow[axis] = std::min(centreLow[axis], centre[axis]);
      centreHigh[axis] = std::max(centreHigh[axis], centre[axis]);
    }
  }
  node.lowestNumber = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t k = first; k < last; ++k) {
    node.lowestNumber = std::min(node.lowestNumber, order_[k]);
  }
  for (int axis = 0; axis < 3; ++axis) {
    node.centresMiddle[axis] = (centreLow[axis] + centreHigh[axis]) / 2;
  }
  if (last - first <= kLeafSize) {
    node.first = static_cast<std::uint32_t>(first);
    node.count = static_cast<std::uint32_t>(last - first);
    nodes_[at] = node;
    return;
  }
  int longest = 0;
  for (int axis = 1; axis < 3; ++axis) {
    if (centreHigh[axis] - centreLow[axis] > centreHigh[longest] - centreLow[longest]) {
      longest = axis;
    }
  }
  const std::size_t middle = first + (last - first) / 2;
  std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(first),
                   order_.begin() + static_cast<std::ptrdiff_t>(middle),
                   order_.begin() + static_cast<std::ptrdiff_t>(last),
                   [&centres, longest](std::uint32_t a, std::uint32_t b) {
                     const double ca = centres[3 * a + longest];
                     const double cb = centres[3 * b + longest];
                     return ca < cb || (ca == cb && a < b);
                   });
  // The children lie side by side, so that one number finds both.
  const std::size_t children = nodes_.size();
  node.first = static_cast<std::uint32_t>(children);
  node.count = 0;
  nodes_[at] = node;
  nodes_.resize(children + 2);
  build(children, first, middle, centres);
  build(children + 1, middle, last, centres);
}

struct NearestTriangle::Nearest {
  const double* point;
  const double* facing;
  double enough;
  double best = std::numeric_limits<double>::infinity();  // counted as farther when facing against
  double bestTrue = best;                                 // the distance it has
  std::uint32_t found = 0;
};

// Nodes still to look into, the nearest box first; of boxes equally near
// (as all boxes that hold the point are), the one whose triangles' centres
// lie around the point most nearly, by the middle of their box, then the
// one with the lowest number.
struct NearestTriangle::Pending {
  double box;
  double centres;
  std::uint32_t lowestNumber;
  std::uint32_t node;
  bool operator<(const Pending& other) const {  // later in the queue
    if (box != other.box) {
      return box > other.box;
    }
    if (centres != other.centres) {
      return centres > other.centres;
    }
    return lowestNumber > other.lowestNumber;
  }
};

NearestTriangle::Pending NearestTriangle::pendingOf(const Nearest& nearest,
                                                    std::uint32_t at) const {
  const Node& node = nodes_[at];
  double middle = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const double d = nearest.point[axis] - node.centresMiddle[axis];
    middle += d * d;
  }
  return Pending{squaredToBox(nearest.point, node.low, node.high), middle, node.lowestNumber, at};
}

void NearestTriangle::searchLeaf(Nearest& nearest, std::size_t first, std::size_t count) const {
  for (std::size_t k = first; k < first + count; ++k) {
    const std::uint32_t t = order_[k];
    double c[9];
    cornersOf(t, c);
    const double plain = squaredToTriangle(nearest.point, c, c + 3, c + 6);
    double d = plain;
    if (nearest.facing != nullptr && facesAgainst(c, nearest.facing)) {
      d = (std::sqrt(plain) + 2 * nearest.enough) * (std::sqrt(plain) + 2 * nearest.enough);
    }
    if (d < nearest.best || (d == nearest.best && t < nearest.found)) {
      nearest.best = d;
      nearest.bestTrue = plain;
      nearest.found = t;
    }
  }
}

void NearestTriangle::descend(Nearest& nearest, Queue* waiting) const {
  std::uint32_t at = 0;
  while (nodes_[at].count == 0) {
    const Pending left = pendingOf(nearest, nodes_[at].first);
    const Pending right = pendingOf(nearest, nodes_[at].first + 1);
    const bool leftFirst = right < left;
    if (waiting != nullptr) {
      waiting->push(leftFirst ? right : left);
    }
    at = leftFirst ? left.node : right.node;
  }
  searchLeaf(nearest, nodes_[at].first, nodes_[at].count);
}

std::size_t NearestTriangle::browse(Nearest& nearest, Queue& waiting, std::size_t most,
                                    bool& cut) const {
  const double near = nearest.enough * nearest.enough;
  std::size_t taken = 0;
  [[maybe_unused]] double last = 0;
  for (; !waiting.empty() && !(nearest.best <= near); ++taken) {
    if (taken == most) {
      cut = true;
      break;
    }
    const Pending next = waiting.top();
    waiting.pop();
    // Nearest first: a node's box holds its children's, so none that waits
    // is nearer than one taken before it.
    assert(next.box >= last);
    last = next.box;
    // No box left is nearer than the best so far: none holds a nearer
    // triangle. One as near may hold an equally near one of a lower number.
    if (next.box > nearest.best) {
      break;
    }
    if (next.box == nearest.best && next.lowestNumber > nearest.found) {
      continue;
    }
    const Node& node = nodes_[next.node];
    if (node.count == 0) {
      waiting.push(pendingOf(nearest, node.first));
      waiting.push(pendingOf(nearest, node.first + 1));
    } else {
      searchLeaf(nearest, node.first, node.count);
    }
  }
  return taken;
}

bool NearestTriangle::find(const double point[3], const double* facing, double enough,
                           std::size_t& triangle, double& distance, SearchBudget& budget,
                           bool& cut) const {
  cut = false;
  if (order_.empty() || !std::all_of(point, point + 3, [](double x) { return std::isfinite(x); })) {
    return false;
  }
  Nearest nearest{point, facing, enough};
  if (nodes_.empty()) {
    searchLeaf(nearest, 0, order_.size());
    triangle = nearest.found;
    distance = std::sqrt(nearest.bestTrue);
    return true;
  }
  // A nearest so far first; the nodes passed by on the way wait in the
  // queue, unless the budget is spent.
  Queue waiting;
  const bool spent = budget.nodes == 0;
  descend(nearest, spent ? nullptr : &waiting);
  cut = spent;
  budget.nodes -= browse(nearest, waiting, std::min(kNodeBudget, budget.nodes), cut);
  if (!(nearest.best < std::numeric_limits<double>::infinity())) {
    return false;
  }
  triangle = nearest.found;
  distance = std::sqrt(nearest.bestTrue);
  return true;
}

bool NearestTriangle::lyingOn(const double point[3], const double* facing, double within,
                              std::size_t& triangle, SearchBudget& budget, bool& cut,
                              bool* others) const {
  cut = false;
  std::size_t inside = 0;
  if (order_.empty() || !std::all_of(point, point + 3, [](double x) { return std::isfinite(x); })) {
    return false;
  }
  const double limit = within * within;
  std::uint32_t facingWay = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t any = facingWay;
  const auto search = [&](std::size_t first, std::size_t count) {
    for (std::size_t k = first; k < first + count; ++k) {
      const std::uint32_t t = order_[k];
      if (t > facingWay && others == nullptr) {
        continue;
      }
      double c[9];
      cornersOf(t, c);
      if (squaredToTriangle(point, c, c + 3, c + 6) <= limit) {
        ++inside;
        any = std::min(any, t);
        if (facing == nullptr || !facesAgainst(c, facing)) {
          facingWay = std::min(facingWay, t);
        }
      }
    }
  };
  if (nodes_.empty()) {
    search(0, order_.size());
  } else {
    const std::size_t most = std::min(kWithinBudget, budget.nodes);
    std::size_t taken = 0;
    std::vector<std::uint32_t> stack{0};
    while (!stack.empty()) {
      if (taken == most) {
        cut = true;
        break;
      }
      ++taken;
      const Node& node = nodes_[stack.back()];
      stack.pop_back();
      // A node of higher numbers only than one found facing the way asked
      // holds no better (but may hold another, when that is asked).
      if ((node.lowestNumber > facingWay && (others == nullptr || inside > 1)) ||
          squaredToBox(point, node.low, node.high) > limit) {
        continue;
      }
      if (node.count == 0) {
        stack.push_back(node.first + 1);
        stack.push_back(node.first);
      } else {
        search(node.first, node.count);
      }
    }
    budget.nodes -= taken;
  }
  if (cut) {
    return false;
  }
  const std::uint32_t found =
      facingWay != std::numeric_limits<std::uint32_t>::max() ? facingWay : any;
  if (found == std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  triangle = found;
  if (others != nullptr) {
    *others = inside > 1;
  }
  return true;
}
