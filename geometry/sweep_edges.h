// The edges of a polygon as a line sweeping the plane (in the order of
// comesBefore) meets them: edge e runs from corner e to the corner after it
// round its boundary, from its top (the end met first) to its bottom. The
// boundary is one loop of all the corners in their order, or several loops
// (an outline and its holes), each corner's next and previous given.
//
// The edges that the line crosses at a time, none crossing another, stand in
// an order from left to right, which EdgeOrder gives to a std::set: between
// two edges, and between an edge and a corner, so that a set can be searched
// for the edges left of a corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/plane_point.h"

class SweepEdges {
 public:
  // One loop: the corners in their order.
  explicit SweepEdges(const std::vector<PlanePoint>& corners) : corners_(corners) {}
  // Loops: `next` and `previous` give each corner's neighbours round its own.
  SweepEdges(const std::vector<PlanePoint>& corners, std::vector<std::uint32_t> next,
             std::vector<std::uint32_t> previous)
      : corners_(corners), next_(std::move(next)), previous_(std::move(previous)) {}

  std::size_t size() const { return corners_.size(); }
  bool oneLoop() const { return next_.empty(); }
  const PlanePoint& corner(std::uint32_t k) const { return corners_[k]; }
  std::uint32_t next(std::uint32_t k) const {
    return !next_.empty() ? next_[k] : k + 1 == corners_.size() ? 0 : k + 1;
  }
  std::uint32_t previous(std::uint32_t k) const {
    return !previous_.empty() ? previous_[k]
           : k == 0           ? static_cast<std::uint32_t>(corners_.size() - 1)
                              : k - 1;
  }
  std::uint32_t top(std::uint32_t edge) const {
    return comesBefore(corners_[edge], corners_[next(edge)]) ? edge : next(edge);
  }
  std::uint32_t bottom(std::uint32_t edge) const {
    return comesBefore(corners_[edge], corners_[next(edge)]) ? next(edge) : edge;
  }
  // The orientation of the edge, from its top to its bottom, and `k`: 1
  // when the corner lies right of the edge (the sweep goes down, so its
  // right is the side of greater x), -1 when left, 0 on its line.
  int side(std::uint32_t edge, std::uint32_t k) const {
    return orientation(corners_[top(edge)], corners_[bottom(edge)], corners_[k]);
  }

 private:
  const std::vector<PlanePoint>& corners_;
  std::vector<std::uint32_t> next_;  // empty for one loop
  std::vector<std::uint32_t> previous_;
};

// A corner, as a key that the edges are compared with.
struct CornerKey {
  std::uint32_t corner;
};

// Edges from left to right where the sweep line crosses them. Two edges are
// compared where the later top is: by the side of the other edge it lies
// on, or, for edges from one top, by the side their bottoms lie on.
struct EdgeOrder {
  using is_transparent = void;

  const SweepEdges* edges;

  bool operator()(std::uint32_t a, std::uint32_t b) const {
    const std::uint32_t topA = edges->top(a);
    const std::uint32_t topB = edges->top(b);
    if (topA == topB) {
      return edges->side(a, edges->bottom(b)) > 0;
    }
    if (comesBefore(edges->corner(topB), edges->corner(topA))) {
      return edges->side(b, topA) < 0;
    }
    return edges->side(a, topB) > 0;
  }
  // Whether the edge lies left of the corner, or the corner left of it.
  bool operator()(std::uint32_t edge, CornerKey k) const { return edges->side(edge, k.corner) > 0; }
  bool operator()(CornerKey k, std::uint32_t edge) const { return edges->side(edge, k.corner) < 0; }
};
