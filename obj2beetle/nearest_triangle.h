// The triangles of a fixed set near a point, found through a tree of boxes
// (a bounding volume hierarchy: each node's box holds its triangles; a node
// splits them at the middle of the longest side of their centres' box), in
// about log n steps for n triangles where the point is clear of most boxes.
//
// Two searches: the nearest triangle (best-first branch and bound, as in
// Hjaltason and Samet, "Distance browsing in spatial databases", ACM TODS
// 24(2), 1999: the nodes nearest first, until no node left can hold a
// nearer triangle, or an equally near one of a lower number), and the
// triangles lying within a
// distance (every node whose box is that near, depth first; the lowest
// numbered of those facing the way asked, else of all, so that the answer
// is exact). Some sets leave many nodes that might hold the answer (a point
// equally far from many triangles, as at the centre of a sphere, or inside
// the boxes of many, as by the centre of a fan of slivers): each search
// takes at most a bounded number of nodes, out of a budget that all the
// searches of a run share, and says when it was cut short, so that what it
// found is known to be in doubt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <queue>
#include <vector>

// The nodes the searches of a run may still take.
struct SearchBudget {
  std::size_t nodes;
};

class NearestTriangle {
 public:
  // The triangles are those of `triangles`, numbered from 0 in that order:
  // triangle record r has its three corners' point numbers at indices[3 r],
  // indices[3 r + 1] and indices[3 r + 2], and point p its coordinates at
  // points[dimensions p] on (2 or 3 of them; z is 0 for 2). The arrays are
  // the caller's and must outlive the search. Triangles with a coordinate
  // that is not finite are never found.
  // `searches` is about how many searches will follow: for a few, no tree
  // is built, and each search looks at every triangle (and finds the
  // nearest, unbounded).
  NearestTriangle(const float* points, int dimensions, const std::uint16_t* indices,
                  const std::vector<std::uint32_t>& triangles, std::size_t searches);

  // The triangle nearest to `point` (the lowest numbered of those equally
  // near), or the first found within `enough` of it, and its distance from
  // it. With a `facing` direction, a triangle that faces against it (its
  // corners turn the other way seen along it) counts as farther by 2
  // `enough` when they are compared: of a face and the one it lies against
  // (a wheel against the body), the one facing the same way is taken; the
  // distance given is its own all the same. `cut` says whether the search
  // ended for want of nodes before it was sure. False when there is none:
  // no triangle, or a point that is not finite.
  bool find(const double point[3], const double* facing, double enough, std::size_t& triangle,
            double& distance, SearchBudget& budget, bool& cut) const;

  // The lowest numbered triangle within `within` of `point` that does not
  // face against `facing` (when given), or else the lowest numbered within
  // it; false when there is none, or when the search was cut short (`cut`).
  // With `others`, whether another triangle lies within it too.
  bool lyingOn(const double point[3], const double* facing, double within, std::size_t& triangle,
               SearchBudget& budget, bool& cut, bool* others = nullptr) const;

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

  // The corners of triangle t (numbered as above): x, y, z of each.
  void cornersOf(std::uint32_t t, double c[9]) const;

  // One search of find: its point, and the nearest triangle so far.
  struct Nearest;
  // A node waiting to be looked into, and the queue of them, nearest first.
  struct Pending;
  using Queue = std::priority_queue<Pending, std::vector<Pending>>;

  // The node nodes_[at] as it waits, seen from the search's point.
  Pending pendingOf(const Nearest& nearest, std::uint32_t at) const;
  // Looks at order_[first] to order_[first + count - 1] for a nearer one.
  void searchLeaf(Nearest& nearest, std::size_t first, std::size_t count) const;
  // Straight down to the leaf that comes first, for a nearest so far, the
  // nodes passed by put in `waiting` (unless it is null).
  void descend(Nearest& nearest, Queue* waiting) const;
  // The nodes that wait, nearest first, until none can hold a nearer
  // triangle, one is near `enough`, or `most` were looked into (then `cut`
  // is set): how many were.
  std::size_t browse(Nearest& nearest, Queue& waiting, std::size_t most, bool& cut) const;

  const float* points_;
  int dimensions_;
  const std::uint16_t* indices_;
  const std::vector<std::uint32_t>& triangles_;
  std::vector<std::uint32_t> order_;
  std::vector<Node> nodes_;
};
