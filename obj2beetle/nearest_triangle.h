// The triangle of a fixed set nearest to a point, found through a tree of
// boxes (each node's box holds its triangles; a node splits them at the
// middle of the longest side of their centres' box), in about log n steps
// for n triangles.
//
// The search takes the nodes nearest first and stops when no node left can
// hold a nearer triangle, or an equally near one of a lower number. Some
// sets leave many nodes that might (a point equally far from many
// triangles, as at the centre of a sphere, or inside the boxes of many, as
// by the centre of a fan of slivers): there it stops after a bounded number
// of nodes, with the nearest triangle of those it looked into (first the
// leaf it reaches straight down, then nodes by their boxes' distance and
// then by the middle of their triangles' centres), so that no point costs
// more than a few thousand triangles' distances. A triangle within a given
// distance ends it at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NearestTriangle {
 public:
  // `corners` holds nine coordinates per triangle: x, y, z of its three
  // corners; the triangles are numbered from 0 in that order. Triangles
  // with a coordinate that is not finite are never found.
  // `searches` is about how many searches will follow: for a few, no tree
  // is built, and each search looks at every triangle (and finds the
  // nearest, unbounded).
  NearestTriangle(std::vector<double> corners, std::size_t searches);

  // The triangle nearest to `point` (the lowest numbered of those equally
  // near; within the bound above), or the first found within `enough` of
  // it, and its distance from it. With a `facing` direction, a triangle
  // that faces against it (its corners turn the other way seen along it)
  // counts as farther by 2 `enough` when they are compared: of a face and
  // the one it lies against (a wheel against the body), the one facing the
  // same way is taken; the distance given is its own all the same. False
  // when there is none: no triangle, or a point that is not finite.
  bool find(const double point[3], const double* facing, double enough, std::size_t& triangle,
            double& distance) const;

 private:
  struct Node {
    double low[3];
    double high[3];
    double centresMiddle[3];     // the middle of the box of the triangles' centres
    std::uint32_t lowestNumber;  // of the node's triangles
    // A leaf holds `count` triangles of `order` from `first`; another node
    // has count 0 and its children at `first` and `first` + 1 of `nodes_`.
    std::uint32_t first;
    std::uint32_t count;
  };

  // Makes nodes_[at] the node of order_[first] to order_[last - 1].
  void build(std::size_t at, std::size_t first, std::size_t last,
             const std::vector<double>& centres);

  std::vector<double> corners_;
  std::vector<std::uint32_t> order_;
  std::vector<Node> nodes_;
};
