#include "geometry/simple_polygon.h"

#include <algorithm>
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
bool sweepIsClear(const SweepEdges& edges, bool winding, CornerOnEdge* onEdge) {
  const std::size_t n = edges.size();
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&edges](std::uint32_t a, std::uint32_t b) {
    return comesBefore(edges.corner(a), edges.corner(b));
  });
  for (std::size_t k = 1; k < n; ++k) {
    if (samePoint(edges.corner(order[k - 1]), edges.corner(order[k]))) {
      return false;
    }
  }
  // An edge that goes back along the one before it: both ends of the two
  // lie on one line on the same side of the corner between them.
  for (std::uint32_t k = 0; k < n; ++k) {
    const PlanePoint& a = edges.corner(edges.previous(k));
    const PlanePoint& b = edges.corner(k);
    const PlanePoint& c = edges.corner(edges.next(k));
    if (orientation(a, b, c) == 0 && comesBefore(a, b) == comesBefore(c, b)) {
      return false;
    }
  }

  using Status = std::set<std::uint32_t, EdgeOrder>;
  Status status(EdgeOrder{&edges});
  std::vector<Status::iterator> where(n, status.end());
  // Edges that follow each other round the polygon share a corner and
  // nothing else (as checked above); any other two must not meet.
  const auto meet = [&](Status::iterator a, Status::iterator b) {
    const std::uint32_t e = *a;
    const std::uint32_t f = *b;
    if (edges.next(e) == f || edges.next(f) == e) {
      return false;
    }
    if (!segmentsMeet(edges.corner(e), edges.corner(edges.next(e)), edges.corner(f),
                      edges.corner(edges.next(f)))) {
      return false;
    }
    if (onEdge != nullptr) {
      *onEdge = endOnEdge(edges, e, f);
    }
    return true;
  };
  std::vector<int> rightOf(winding ? n : 0, 0);
  for (const std::uint32_t k : order) {
    const std::uint32_t atK[2] = {edges.previous(k), k};
    for (const std::uint32_t edge : atK) {
      if (edges.bottom(edge) != k) {
        continue;
      }
      const Status::iterator after = status.erase(where[edge]);
      if (after != status.begin() && after != status.end() && meet(std::prev(after), after)) {
        return false;
      }
    }
    // The edges that begin here join where the corner is, which must not be
    // on an edge the line crosses.
    const Status::iterator at = status.lower_bound(CornerKey{k});
    if (at != status.end() && edges.side(*at, k) == 0) {
      if (onEdge != nullptr) {
        *onEdge = {true, k, *at};
      }
      return false;
    }
    Status::iterator leftmost = status.end();
    for (const std::uint32_t edge : atK) {
      if (edges.top(edge) != k) {
        continue;
      }
      const Status::iterator joined = status.insert(at, edge);
      if (*joined != edge) {  // one edge over another from this corner
        return false;
      }
      where[edge] = joined;
      if (joined != status.begin() && meet(std::prev(joined), joined)) {
        return false;
      }
      if (std::next(joined) != status.end() && meet(joined, std::next(joined))) {
        return false;
      }
      if (leftmost == status.end() || std::next(joined) == leftmost) {
        leftmost = joined;
      }
    }
    // The edges that began here follow each other in the sweep: the
    // windings right of them, from the left.
    for (Status::iterator e = leftmost; winding && e != status.end() && edges.top(*e) == k; ++e) {
      const int left = e == status.begin() ? 0 : rightOf[*std::prev(e)];
      rightOf[*e] = left + (edges.top(*e) == *e ? 1 : -1);
      if (rightOf[*e] != 0 && rightOf[*e] != 1) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool isSimplePolygon(const std::vector<PlanePoint>& corners) {
  return sweepIsClear(SweepEdges(corners), false, nullptr);
}

bool boundRegion(const SweepEdges& loops, CornerOnEdge* onEdge) {
  return sweepIsClear(loops, true, onEdge);
}
