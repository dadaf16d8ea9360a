#include "geometry/simple_polygon.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <numeric>
#include <set>
#include <utility>

#include "geometry/sweep_edges.h"

namespace {

// Whether `p` lies on the segment ab between its ends.
bool inside(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p) {
  return orientation(a, b, p) == 0 && comesBefore(a, p) != comesBefore(b, p) && !samePoint(a, p) &&
         !samePoint(b, p);
}

// Where edges e and f meet at an end of one that lies inside the other.
CornerOnEdge endOnEdge(const SweepEdges& edges, std::uint32_t e, std::uint32_t f) {
  for (const auto& [edge, other] : {std::pair{e, f}, std::pair{f, e}}) {
    for (const std::uint32_t end : {other, edges.next(other)}) {
      if (inside(edges.corner(edge), edges.corner(edges.next(edge)), edges.corner(end))) {
        return {true, end, edge};
      }
    }
  }
  return {};
}

// A line sweeps the corners in their order (comesBefore) and keeps the edges
// it crosses, from left to right. Two edges that meet are neighbours in that
// order at some time before the first point where any two meet, so it is
// enough to test each pair of edges that become neighbours: when an edge
// joins, and when one leaves and closes the gap. A corner that lies on an
// edge crossing the line there is found when the corner's edges join.
//
// With `winding`, each edge in the sweep also carries how many times the
// boundary winds round the points just right of it: one more than left of
// it for an edge that runs down (a counter-clockwise outline's left side),
// one less for one that runs up; every such number must be 0 or 1.
//
// Where it stops at a corner that lies inside an edge, `onEdge` (if given)
// says which.
class Sweep {
 public:
  Sweep(const SweepEdges& edges, bool winding, CornerOnEdge* onEdge)
      : edges_(edges),
        onEdge_(onEdge),
        winding_(winding),
        status_(EdgeOrder{&edges}),
        where_(edges.size(), status_.end()),
        rightOf_(winding ? edges.size() : 0, 0) {}

  // The line moves past corner `k`: the edges that end there leave, those
  // that begin there join. False when two edges meet, or a winding is not
  // 0 or 1.
  bool pass(std::uint32_t k) { return leave(k) && join(k); }

  // Whether no edge is left in the sweep, as after the last corner.
  bool empty() const { return status_.empty(); }

 private:
  using Status = std::set<std::uint32_t, EdgeOrder>;

  // Edges that follow each other round the polygon share a corner and
  // nothing else (as checked before the sweep); any other two must not
  // meet.
  bool meet(Status::iterator a, Status::iterator b) const {
    const std::uint32_t e = *a;
    const std::uint32_t f = *b;
    if (edges_.next(e) == f || edges_.next(f) == e) {
      return false;
    }
    if (!segmentsMeet(edges_.corner(e), edges_.corner(edges_.next(e)), edges_.corner(f),
                      edges_.corner(edges_.next(f)))) {
      return false;
    }
    if (onEdge_ != nullptr) {
      *onEdge_ = endOnEdge(edges_, e, f);
    }
    return true;
  }

  // The edges at `k`: the one that ends there and the one that begins there,
  // round the polygon.
  std::array<std::uint32_t, 2> edgesAt(std::uint32_t k) const { return {edges_.previous(k), k}; }

  // The edges whose bottom is `k` leave; their neighbours close the gap.
  bool leave(std::uint32_t k) {
    for (const std::uint32_t edge : edgesAt(k)) {
      if (edges_.bottom(edge) != k) {
        continue;
      }
      const Status::iterator after = status_.erase(where_[edge]);
      if (after != status_.begin() && after != status_.end() && meet(std::prev(after), after)) {
        return false;
      }
    }
    return true;
  }

  // The edges that begin at `k` join where the corner is, which must not be
  // on an edge the line crosses.
  bool join(std::uint32_t k) {
    const Status::iterator at = status_.lower_bound(CornerKey{k});
    if (at != status_.end() && edges_.side(*at, k) == 0) {
      if (onEdge_ != nullptr) {
        *onEdge_ = {true, k, *at};
      }
      return false;
    }
    Status::iterator leftmost = status_.end();
    for (const std::uint32_t edge : edgesAt(k)) {
      if (edges_.top(edge) != k) {
        continue;
      }
      const Status::iterator joined = status_.insert(at, edge);
      if (*joined != edge) {  // one edge over another from this corner
        return false;
      }
      where_[edge] = joined;
      if (joined != status_.begin() && meet(std::prev(joined), joined)) {
        return false;
      }
      if (std::next(joined) != status_.end() && meet(joined, std::next(joined))) {
        return false;
      }
      if (leftmost == status_.end() || std::next(joined) == leftmost) {
        leftmost = joined;
      }
    }
    return !winding_ || windingsRightOf(leftmost, k);
  }

  // The edges that began at `k` follow each other in the sweep from
  // `leftmost`: the windings right of them, from the left.
  bool windingsRightOf(Status::iterator leftmost, std::uint32_t k) {
    for (Status::iterator e = leftmost; e != status_.end() && edges_.top(*e) == k; ++e) {
      const int left = e == status_.begin() ? 0 : rightOf_[*std::prev(e)];
      rightOf_[*e] = left + (edges_.top(*e) == *e ? 1 : -1);
      if (rightOf_[*e] != 0 && rightOf_[*e] != 1) {
        return false;
      }
    }
    return true;
  }

  const SweepEdges& edges_;
  CornerOnEdge* const onEdge_;
  const bool winding_;
  Status status_;
  std::vector<Status::iterator> where_;
  std::vector<int> rightOf_;
};

// The corners in the sweep's order (comesBefore); false when two are one
// point.
bool sweepOrder(const SweepEdges& edges, std::vector<std::uint32_t>& order) {
  order.resize(edges.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&edges](std::uint32_t a, std::uint32_t b) {
    return comesBefore(edges.corner(a), edges.corner(b));
  });
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (samePoint(edges.corner(order[k - 1]), edges.corner(order[k]))) {
      return false;
    }
  }
  return true;
}

// Whether no edge goes back along the one before it: both ends of the two
// on one line on the same side of the corner between them.
bool noEdgeGoesBack(const SweepEdges& edges) {
  for (std::uint32_t k = 0; k < edges.size(); ++k) {
    const PlanePoint& a = edges.corner(edges.previous(k));
    const PlanePoint& b = edges.corner(k);
    const PlanePoint& c = edges.corner(edges.next(k));
    if (orientation(a, b, c) == 0 && comesBefore(a, b) == comesBefore(c, b)) {
      return false;
    }
  }
  return true;
}

bool sweepIsClear(const SweepEdges& edges, bool winding, CornerOnEdge* onEdge) {
  std::vector<std::uint32_t> order;
  if (!sweepOrder(edges, order) || !noEdgeGoesBack(edges)) {
    return false;
  }
  Sweep sweep(edges, winding, onEdge);
  for (const std::uint32_t k : order) {
    if (!sweep.pass(k)) {
      return false;
    }
  }
  assert(sweep.empty());  // every edge that joined has left
  return true;
}

}  // namespace

bool isSimplePolygon(const std::vector<PlanePoint>& corners) {
  return sweepIsClear(SweepEdges(corners), false, nullptr);
}

bool boundRegion(const SweepEdges& loops, CornerOnEdge* onEdge) {
  return sweepIsClear(loops, true, onEdge);
}
