#include "geometry/polygon_triangulation.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <numeric>
#include <set>

#include "geometry/sweep_edges.h"

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

struct Diagonal {
  std::uint32_t a;
  std::uint32_t b;
};

// What a corner is to the sweep, by where its neighbours lie and how it
// turns (a counter-clockwise polygon's inside is left of each edge).
enum class Kind {
  kStart,   // both neighbours later, turning left: a piece begins
  kSplit,   // both later, turning right: the inside splits around it
  kEnd,     // both earlier, turning left: a piece ends
  kMerge,   // both earlier, turning right: two parts of the inside meet
  kOnLeft,  // on a left side (the one before is earlier): inside to its right
  kOnRight  // on a right side: inside to its left
};

Kind kindOf(const SweepEdges& edges, std::uint32_t k) {
  const PlanePoint& before = edges.corner(edges.previous(k));
  const PlanePoint& at = edges.corner(k);
  const PlanePoint& after = edges.corner(edges.next(k));
  const bool beforeIsEarlier = comesBefore(before, at);
  const bool afterIsEarlier = comesBefore(after, at);
  const bool left = orientation(before, at, after) > 0;
  if (!beforeIsEarlier && !afterIsEarlier) {
    return left ? Kind::kStart : Kind::kSplit;
  }
  if (beforeIsEarlier && afterIsEarlier) {
    return left ? Kind::kEnd : Kind::kMerge;
  }
  return beforeIsEarlier ? Kind::kOnLeft : Kind::kOnRight;
}

// The diagonals that cut the polygon into monotone pieces. The sweep keeps
// the edges with the inside to their right, and for each the last corner
// seen between it and the next edge right of it (its helper); a split
// corner is joined to the helper of the edge left of it, and a merge corner
// to the next corner that takes over as a helper from it.
bool monotoneDiagonals(const SweepEdges& edges, const std::vector<std::uint32_t>& order,
                       std::vector<Diagonal>& diagonals) {
  const std::size_t n = edges.size();
  std::vector<Kind> kinds(n);
  for (std::uint32_t k = 0; k < n; ++k) {
    kinds[k] = kindOf(edges, k);
  }
  using Status = std::set<std::uint32_t, EdgeOrder>;
  Status status(EdgeOrder{&edges});
  std::vector<Status::iterator> where(n, status.end());
  std::vector<std::uint32_t> helper(n, kNone);
  const auto joinMerge = [&](std::uint32_t k, std::uint32_t edge) {
    if (kinds[helper[edge]] == Kind::kMerge) {
      diagonals.push_back({k, helper[edge]});
    }
  };
  const auto begin = [&](std::uint32_t k) {
    where[k] = status.insert(k).first;
    helper[k] = k;
  };
  // The edge of the status directly left of corner k.
  const auto leftOf = [&](std::uint32_t k, std::uint32_t& edge) {
    const Status::iterator at = status.lower_bound(CornerKey{k});
    if (at == status.begin()) {
      return false;
    }
    edge = *std::prev(at);
    return true;
  };
  for (const std::uint32_t k : order) {
    const std::uint32_t arriving = edges.previous(k);  // the edge into k
    std::uint32_t left = kNone;
    switch (kinds[k]) {
      case Kind::kStart:
        begin(k);
        break;
      case Kind::kEnd:
        joinMerge(k, arriving);
        status.erase(where[arriving]);
        break;
      case Kind::kSplit:
        if (!leftOf(k, left)) {
          return false;
        }
        diagonals.push_back({k, helper[left]});
        helper[left] = k;
        begin(k);
        break;
      case Kind::kMerge:
        joinMerge(k, arriving);
        status.erase(where[arriving]);
        if (!leftOf(k, left)) {
          return false;
        }
        joinMerge(k, left);
        helper[left] = k;
        break;
      case Kind::kOnLeft:
        joinMerge(k, arriving);
        status.erase(where[arriving]);
        begin(k);
        break;
      case Kind::kOnRight:
        if (!leftOf(k, left)) {
          return false;
        }
        joinMerge(k, left);
        helper[left] = k;
        break;
    }
  }
  return true;
}

// The polygon with its diagonals as a graph: for each corner its
// neighbours counter-clockwise, from the next corner round the polygon
// (slot first[k]) to the one before it (slot first[k + 1] - 1), the
// diagonals between them, all inside the corner's angle.
struct CutPolygon {
  std::vector<std::uint32_t> first;      // n + 1
  std::vector<std::uint32_t> neighbour;  // per slot
  std::vector<std::uint32_t> twin;       // the slot of the way back
};

// The slots laid out, each corner's two edges first and last, and the
// diagonals' ends put in their corners' slots in between, unsorted. Gives,
// for each slot of a diagonal, its end (2 d at a, 2 d + 1 at b), kNone for
// an edge's.
std::vector<std::uint32_t> layOutSlots(const SweepEdges& edges,
                                       const std::vector<Diagonal>& diagonals, CutPolygon& cut) {
  const std::size_t n = edges.size();
  cut.first.assign(n + 1, 0);
  for (const Diagonal& d : diagonals) {
    ++cut.first[d.a + 1];
    ++cut.first[d.b + 1];
  }
  for (std::size_t k = 0; k < n; ++k) {
    cut.first[k + 1] += cut.first[k] + 2;
  }
  const std::size_t slots = cut.first[n];
  cut.neighbour.assign(slots, 0);
  cut.twin.assign(slots, 0);
  std::vector<std::uint32_t> endOf(slots, kNone);
  std::vector<std::uint32_t> filled(n, 1);
  for (std::uint32_t d = 0; d < diagonals.size(); ++d) {
    const std::uint32_t a = diagonals[d].a;
    const std::uint32_t b = diagonals[d].b;
    const std::uint32_t atA = cut.first[a] + filled[a]++;
    const std::uint32_t atB = cut.first[b] + filled[b]++;
    cut.neighbour[atA] = b;
    cut.neighbour[atB] = a;
    endOf[atA] = 2 * d;
    endOf[atB] = 2 * d + 1;
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    cut.neighbour[cut.first[k]] = edges.next(k);
    cut.neighbour[cut.first[k + 1] - 1] = edges.previous(k);
  }
  return endOf;
}

// Sorts the diagonals' slots of corner `k` counter-clockwise from the next
// corner: first the half turn left of it, then the rest, and within each by
// orientation. Says in `slotOfEnd` where each diagonal's end now is.
void sortAroundCorner(const SweepEdges& edges, std::uint32_t k,
                      const std::vector<std::uint32_t>& endOf, CutPolygon& cut,
                      std::vector<std::uint32_t>& slotOfEnd) {
  const std::uint32_t from = cut.first[k];
  const std::uint32_t to = cut.first[k + 1];
  if (to - from == 2) {
    return;  // no diagonal
  }
  const PlanePoint& at = edges.corner(k);
  const PlanePoint& reference = edges.corner(edges.next(k));
  const auto half = [&](std::uint32_t slot) {
    const int side = orientation(at, reference, edges.corner(cut.neighbour[slot]));
    return side > 0                                                                           ? 0
           : side < 0                                                                         ? 1
           : comesBefore(at, reference) == comesBefore(at, edges.corner(cut.neighbour[slot])) ? 0
                                                                                              : 1;
  };
  std::vector<std::uint32_t> sorted(to - from - 2);
  std::iota(sorted.begin(), sorted.end(), from + 1);
  std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t s, std::uint32_t t) {
    const int hs = half(s);
    const int ht = half(t);
    if (hs != ht) {
      return hs < ht;
    }
    return orientation(at, edges.corner(cut.neighbour[s]), edges.corner(cut.neighbour[t])) > 0;
  });
  std::vector<std::uint32_t> neighbours(sorted.size());
  for (std::size_t s = 0; s < sorted.size(); ++s) {
    neighbours[s] = cut.neighbour[sorted[s]];
    slotOfEnd[endOf[sorted[s]]] = from + 1 + static_cast<std::uint32_t>(s);
  }
  std::copy(neighbours.begin(), neighbours.end(), cut.neighbour.begin() + from + 1);
}

CutPolygon cutPolygon(const SweepEdges& edges, const std::vector<Diagonal>& diagonals) {
  const std::uint32_t n = static_cast<std::uint32_t>(edges.size());
  CutPolygon cut;
  const std::vector<std::uint32_t> endOf = layOutSlots(edges, diagonals, cut);
  std::vector<std::uint32_t> slotOfEnd(2 * diagonals.size());
  for (std::uint32_t k = 0; k < n; ++k) {
    sortAroundCorner(edges, k, endOf, cut, slotOfEnd);
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    // The edge to the next corner comes back as that corner's last slot.
    cut.twin[cut.first[k]] = cut.first[edges.next(k) + 1] - 1;
    cut.twin[cut.first[k + 1] - 1] = cut.first[edges.previous(k)];
  }
  for (std::size_t d = 0; d < diagonals.size(); ++d) {
    cut.twin[slotOfEnd[2 * d]] = slotOfEnd[2 * d + 1];
    cut.twin[slotOfEnd[2 * d + 1]] = slotOfEnd[2 * d];
  }
  return cut;
}

// Appends triangle a, b, c, turned counter-clockwise; false if it has no area.
bool emit(const SweepEdges& edges, std::uint32_t a, std::uint32_t b, std::uint32_t c,
          std::vector<std::uint32_t>& triangles) {
  const int turn = orientation(edges.corner(a), edges.corner(b), edges.corner(c));
  if (turn == 0) {
    return false;
  }
  triangles.insert(triangles.end(), {a, turn > 0 ? b : c, turn > 0 ? c : b});
  return true;
}

// Cuts a monotone piece, its corners counter-clockwise, into triangles: its
// corners are taken in the sweep's order, merged from its two sides, and
// each is joined to the corners still waiting above it that it can see.
bool triangulateMonotone(const SweepEdges& edges, const std::vector<std::uint32_t>& piece,
                         std::vector<std::uint32_t>& triangles) {
  const std::size_t m = piece.size();
  const auto earlier = [&](std::size_t i, std::size_t j) {
    return comesBefore(edges.corner(piece[i]), edges.corner(piece[j]));
  };
  std::size_t top = 0;
  std::size_t bottom = 0;
  for (std::size_t i = 1; i < m; ++i) {
    top = earlier(i, top) ? i : top;
    bottom = earlier(bottom, i) ? i : bottom;
  }
  // Counter-clockwise from the top runs down the left side to the bottom,
  // and on up the right side.
  struct Waiting {
    std::uint32_t corner;
    bool onLeft;
  };
  std::vector<Waiting> sequence;
  sequence.reserve(m);
  sequence.push_back({piece[top], true});
  std::size_t down = (top + 1) % m;    // down the left side
  std::size_t up = (top + m - 1) % m;  // down the right side, backwards
  while (sequence.size() < m) {
    if (down != bottom && (up == bottom || earlier(down, up))) {
      sequence.push_back({piece[down], true});
      down = (down + 1) % m;
    } else if (up != bottom) {
      sequence.push_back({piece[up], false});
      up = (up + m - 1) % m;
    } else {
      sequence.push_back({piece[bottom], true});
    }
  }
  std::vector<Waiting> stack = {sequence[0], sequence[1]};
  for (std::size_t j = 2; j + 1 < m; ++j) {
    const Waiting u = sequence[j];
    if (u.onLeft != stack.back().onLeft) {
      for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
        if (!emit(edges, u.corner, stack[i].corner, stack[i + 1].corner, triangles)) {
          return false;
        }
      }
      stack = {stack.back(), u};
      continue;
    }
    Waiting last = stack.back();
    stack.pop_back();
    while (!stack.empty()) {
      const PlanePoint& candidate = edges.corner(stack.back().corner);
      const PlanePoint& between = edges.corner(last.corner);
      const PlanePoint& at = edges.corner(u.corner);
      const bool inside = u.onLeft ? orientation(candidate, between, at) > 0
                                   : orientation(at, between, candidate) > 0;
      if (!inside) {
        break;
      }
      if (!emit(edges, u.corner, last.corner, stack.back().corner, triangles)) {
        return false;
      }
      last = stack.back();
      stack.pop_back();
    }
    stack.push_back(last);
    stack.push_back(u);
  }
  for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
    if (!emit(edges, sequence[m - 1].corner, stack[i].corner, stack[i + 1].corner, triangles)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool triangulateSimplePolygon(const std::vector<PlanePoint>& corners,
                              std::vector<std::uint32_t>& triangles) {
  return triangulateRegion(SweepEdges(corners), triangles);
}

bool triangulateRegion(const SweepEdges& edges, std::vector<std::uint32_t>& triangles) {
  const std::size_t n = edges.size();
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&edges](std::uint32_t a, std::uint32_t b) {
    return comesBefore(edges.corner(a), edges.corner(b));
  });
  std::vector<Diagonal> diagonals;
  if (!monotoneDiagonals(edges, order, diagonals)) {
    return false;
  }
  const CutPolygon cut = cutPolygon(edges, diagonals);
  // Each piece is walked with its inside on the left: from a slot, on
  // along the slot that comes just before the way back (clockwise from it)
  // at the corner reached. The last slot of each corner, the polygon's
  // edge walked backwards, has the outside on its left and is never taken.
  const std::size_t start = triangles.size();
  std::vector<bool> walked(cut.neighbour.size(), false);
  std::vector<std::uint32_t> piece;
  for (std::uint32_t k = 0; k < n; ++k) {
    for (std::uint32_t slot = cut.first[k]; slot + 1 < cut.first[k + 1]; ++slot) {
      if (walked[slot]) {
        continue;
      }
      piece.clear();
      std::uint32_t at = k;
      std::uint32_t s = slot;
      while (!walked[s]) {
        walked[s] = true;
        piece.push_back(at);
        const std::uint32_t back = cut.twin[s];
        at = cut.neighbour[s];
        if (back == cut.first[at] || piece.size() > n) {
          triangles.resize(start);
          return false;
        }
        s = back - 1;
      }
      if (piece.size() < 3 || !triangulateMonotone(edges, piece, triangles)) {
        triangles.resize(start);
        return false;
      }
    }
  }
  // A triangle for each corner but two, and two more for each hole (for
  // one loop: n - 2).
  assert(!edges.oneLoop() || triangles.size() - start == 3 * (n - 2));
  return true;
}
