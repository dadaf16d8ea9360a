#include "geometry/weakly_simple.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "geometry/polygon_triangulation.h"
#include "geometry/simple_polygon.h"
#include "geometry/sweep_edges.h"

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Each corner's point, numbered: corners at one point share a number. The
// points are sorted by their coordinates' bits (-0 taken as 0, as the
// comparisons take it), which tells the same points as comparing them.
std::vector<std::uint32_t> pointNumbers(const std::vector<PlanePoint>& corners) {
  const auto bitsOf = [](float value) {
    std::uint32_t bits;
    const float plain = value == 0 ? 0.0f : value;
    std::memcpy(&bits, &plain, sizeof bits);
    return std::uint64_t{bits};
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(corners.size());
  for (std::uint32_t k = 0; k < corners.size(); ++k) {
    keyed[k] = {bitsOf(corners[k].x) << 32 | bitsOf(corners[k].y), k};
  }
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::uint32_t> number(corners.size());
  std::uint32_t next = 0;
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    if (k > 0 && keyed[k - 1].first != keyed[k].first) {
      ++next;
    }
    number[keyed[k].second] = next;
  }
  return number;
}

// The loops of the boundary, each closed where the walk came back to its
// first point, every corner in one of them, in their order round it: loop
// l is corner[start[l]] to corner[start[l + 1] - 1].
struct Loops {
  std::vector<std::uint32_t> corner;
  std::vector<std::uint32_t> start;
};

Loops loopsOf(const std::vector<std::uint32_t>& point) {
  Loops loops;
  loops.corner.reserve(point.size());
  loops.start.push_back(0);
  std::vector<std::uint32_t> walk;
  std::vector<std::uint32_t> onWalk(point.size(), kNone);  // by point: where on the walk
  for (std::uint32_t k = 0; k < point.size(); ++k) {
    const std::uint32_t at = onWalk[point[k]];
    if (at != kNone) {
      for (auto c = walk.begin() + at; c != walk.end(); ++c) {
        onWalk[point[*c]] = kNone;
        loops.corner.push_back(*c);
      }
      loops.start.push_back(static_cast<std::uint32_t>(loops.corner.size()));
      walk.resize(at);
    }
    onWalk[point[k]] = static_cast<std::uint32_t>(walk.size());
    walk.push_back(k);
  }
  loops.corner.insert(loops.corner.end(), walk.begin(), walk.end());
  loops.start.push_back(static_cast<std::uint32_t>(loops.corner.size()));
  return loops;
}

// The larger of the steps from a point's coordinates to the next floats.
double floatStepAt(const PlanePoint& p) {
  const auto floatStep = [](float x) {
    return static_cast<double>(std::nextafter(std::fabs(x), INFINITY) - std::fabs(x));
  };
  return std::max(floatStep(p.x), floatStep(p.y));
}

// A point a little way from `at` into the sector that turns
// counter-clockwise from the direction to `out` to the direction to `in`:
// `steps` of the floats' own steps there along its bisector (or across the
// line, for a straight one), rounded to floats.
PlanePoint intoSector(const PlanePoint& out, const PlanePoint& at, const PlanePoint& in,
                      double steps) {
  const double u[2] = {static_cast<double>(out.x) - at.x, static_cast<double>(out.y) - at.y};
  const double v[2] = {static_cast<double>(in.x) - at.x, static_cast<double>(in.y) - at.y};
  // (Square roots, which every platform rounds alike, so that every build
  // moves the point to the same float.)
  const auto length = [](const double(&w)[2]) { return std::sqrt(w[0] * w[0] + w[1] * w[1]); };
  const double lu = length(u);
  const double lv = length(v);
  double d[2] = {u[0] / lu + v[0] / lv, u[1] / lu + v[1] / lv};
  const int turn = orientation(at, out, in);
  if (turn == 0) {  // a straight sector: across, left of the way out
    d[0] = -u[1] / lu;
    d[1] = u[0] / lu;
  } else if (turn < 0) {  // wider than a half turn
    d[0] = -d[0];
    d[1] = -d[1];
  }
  // At least a few of the floats' own steps there, so that the point moves.
  const double least = steps * floatStepAt(at);
  const double step = least / length(d);
  return {static_cast<float>(at.x + d[0] * step), static_cast<float>(at.y + d[1] * step)};
}

// Moves the corner `k` of `moved`, which lies inside the edge from `a` to
// `b`, off that edge's line to the side its own neighbours are on, by a few
// of the floats' steps there (more, up to a few thousand, if rounding left
// it on the line). False when its neighbours are on both sides or on the
// line: then the edge does not just touch the corner.
bool moveOffEdge(std::vector<PlanePoint>& moved, std::uint32_t k, std::uint32_t a, std::uint32_t b,
                 std::uint32_t before, std::uint32_t after) {
  const PlanePoint& from = moved[a];
  const PlanePoint& to = moved[b];
  const int sides[2] = {orientation(from, to, moved[before]), orientation(from, to, moved[after])};
  if (sides[0] * sides[1] < 0 || (sides[0] == 0 && sides[1] == 0)) {
    return false;
  }
  const int side = sides[0] != 0 ? sides[0] : sides[1];
  // Across the edge, to its left for side 1, to its right for -1.
  const double along[2] = {static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y};
  const double length = std::sqrt(along[0] * along[0] + along[1] * along[1]);
  const double across[2] = {-along[1] / length * side, along[0] / length * side};
  const PlanePoint at = moved[k];
  const double step = floatStepAt(at);
  for (double steps = 1; steps <= 4096; steps *= 4) {
    const PlanePoint off = {static_cast<float>(at.x + across[0] * step * steps),
                            static_cast<float>(at.y + across[1] * step * steps)};
    if (orientation(from, to, off) == side) {
      moved[k] = off;
      return true;
    }
  }
  return false;
}

// Where the corners' moves turned a triangle, which is right on the moved
// corners, the other way on the corners as they are (edge flips, as in
// Lawson, "Software for C1 surface interpolation", 1977, here to right
// the triangles' turns rather than their angles) (a moved corner lay a
// rounding's width past the line of the triangle's other two), the diagonal
// opposite that corner is flipped: the triangle and the one across it, a
// quadrilateral, are cut along its other diagonal instead, which keeps what
// they cover. A flip is taken only when fewer of the two new triangles than
// of the old are wrong (not `right`), so that each one rights one. False
// when, after at most `most` flips, a triangle is wrong.
template <typename Right>
bool flipUntilRight(std::vector<std::uint32_t>& triangles, std::size_t start, std::size_t most,
                    const Right& right) {
  for (std::size_t flips = 0;; ++flips) {
    std::size_t wrong = start;
    while (wrong < triangles.size() && right(&triangles[wrong])) {
      wrong += 3;
    }
    if (wrong == triangles.size()) {
      return true;
    }
    if (flips == most) {
      return false;
    }
    bool flipped = false;
    for (int e = 0; e < 3 && !flipped; ++e) {
      // The triangle r, p, q, and q, p, s across its edge p q.
      const std::uint32_t r = triangles[wrong + e];
      const std::uint32_t p = triangles[wrong + (e + 1) % 3];
      const std::uint32_t q = triangles[wrong + (e + 2) % 3];
      for (std::size_t t = start; t < triangles.size() && !flipped; t += 3) {
        for (int f = 0; f < 3; ++f) {
          if (t == wrong || triangles[t + f] != q || triangles[t + (f + 1) % 3] != p) {
            continue;
          }
          const std::uint32_t one[3] = {r, p, triangles[t + (f + 2) % 3]};
          const std::uint32_t other[3] = {r, one[2], q};
          const int before = right(&triangles[t]) ? 1 : 2;
          if ((right(one) ? 0 : 1) + (right(other) ? 0 : 1) <= before) {
            std::copy(one, one + 3, &triangles[wrong]);
            std::copy(other, other + 3, &triangles[t]);
            flipped = true;
          }
          break;
        }
      }
    }
    if (!flipped) {
      return false;
    }
  }
}

// A sector where loops touch: the corner made of it, and the corners its
// edges lead to, out of it and into it.
struct Sector {
  std::uint32_t corner;
  std::uint32_t out;
  std::uint32_t in;
};

// At a point the loops share (its corners `visits`), the edges that leave
// and come into it, counter-clockwise round it, must take turns, none two
// along one line the same way; each sector, from an edge that leaves to the
// edge that comes in next, becomes a corner (the one whose edge comes in,
// linked on to the edge that leaves).
bool separateSectors(const std::vector<PlanePoint>& kept, const std::vector<std::uint32_t>& visits,
                     std::vector<std::uint32_t>& next, std::vector<std::uint32_t>& previous,
                     std::vector<Sector>& sectors) {
  const PlanePoint& at = kept[visits[0]];
  struct End {
    PlanePoint far;        // the other end of the edge
    std::uint32_t corner;  // the visit whose edge it is
    bool leaves;
  };
  std::vector<End> ends;
  for (const std::uint32_t v : visits) {
    ends.push_back({kept[next[v]], v, true});
    ends.push_back({kept[previous[v]], v, false});
  }
  // Counter-clockwise from the direction of +x: first the half turn above
  // (and +x itself), then the rest, each by orientation.
  const auto half = [&at](const PlanePoint& p) {
    return p.y > at.y || (p.y == at.y && p.x > at.x) ? 0 : 1;
  };
  std::sort(ends.begin(), ends.end(), [&](const End& a, const End& b) {
    const int ha = half(a.far);
    const int hb = half(b.far);
    return ha != hb ? ha < hb : orientation(at, a.far, b.far) > 0;
  });
  const std::size_t count = ends.size();
  for (std::size_t k = 0; k < count; ++k) {
    const End& a = ends[k];
    const End& b = ends[(k + 1) % count];
    if (a.leaves == b.leaves ||
        (half(a.far) == half(b.far) && orientation(at, a.far, b.far) == 0)) {
      return false;
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> found;  // (leaving, coming in) visits
  for (std::size_t k = 0; k < count; ++k) {
    if (ends[k].leaves) {
      found.emplace_back(ends[k].corner, ends[(k + 1) % count].corner);
    }
  }
  std::vector<std::uint32_t> onward(found.size());
  for (std::size_t s = 0; s < found.size(); ++s) {
    onward[s] = next[found[s].first];
  }
  for (std::size_t s = 0; s < found.size(); ++s) {
    const std::uint32_t corner = found[s].second;
    next[corner] = onward[s];
    previous[onward[s]] = corner;
    sectors.push_back({corner, onward[s], previous[corner]});
  }
  return true;
}

// The region a weakly simple face bounds, made of its loops with area (see
// the header): their corners one after the other, each with its face
// corner and its neighbours round its loop, and the sectors where loops
// touch.
class Region {
 public:
  Region(const std::vector<PlanePoint>& corners, const std::vector<std::uint32_t>& point)
      : corners_(corners),
        point_(point),
        taken_(corners.size(), 0),
        movedOffEdge_(corners.size(), false) {}

  // Keeps the loops with area; false when a loop shares all its points with
  // others (the boundary goes round its corners again), or none has area.
  bool keepLoops(const Loops& loops);
  // Where loops touch (a part meeting another at a corner, a hole touching
  // its outline), the region round the point falls into sectors, each
  // between an edge that leaves the point and, turning counter-clockwise,
  // the next edge, which must come into it. Each sector is a corner of its
  // own: its edges are linked (and its point moved a little into it before
  // a sweep, so that no two corners are one point). False when the edges
  // round a point do not take turns.
  bool separateSectors();
  bool touches() const { return !sectors_.empty(); }
  // Appends the region's triangles, as face corners, on the corners moved
  // by `steps` of the floats' steps into their sectors; false, having
  // appended nothing, when they do not cover the face as it is.
  bool coveredWith(double steps, std::vector<std::uint32_t>& triangles);

 private:
  // The corners moved into their sectors, and then off the edges they lie
  // on as the region's sweep finds them; false when one cannot be.
  bool moveApart(double steps, std::vector<PlanePoint>& moved);
  // Whether a triangle, on the corners as they are, turns left, or has no
  // area at a point where loops touch or a corner lies on an edge.
  bool right(const std::uint32_t* c) const;

  const std::vector<PlanePoint>& corners_;
  const std::vector<std::uint32_t>& point_;
  std::vector<std::uint32_t> taken_;  // by point: by how many kept loops
  std::vector<PlanePoint> kept_;
  std::vector<std::uint32_t> original_;  // each kept corner's face corner
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> previous_;
  std::vector<Sector> sectors_;
  std::vector<bool> movedOffEdge_;  // by the face's corner
};

bool Region::keepLoops(const Loops& loops) {
  std::vector<PlanePoint> loop;
  for (std::size_t l = 0; l + 1 < loops.start.size(); ++l) {
    const std::uint32_t* corner = &loops.corner[loops.start[l]];
    const std::uint32_t count = loops.start[l + 1] - loops.start[l];
    loop.clear();
    for (std::uint32_t k = 0; k < count; ++k) {
      loop.push_back(corners_[corner[k]]);
    }
    if (count < 3 || areaSign(loop.data(), loop.size()) == 0) {
      continue;
    }
    std::uint32_t shared = 0;
    for (std::uint32_t k = 0; k < count; ++k) {
      shared += taken_[point_[corner[k]]]++ != 0 ? 1 : 0;
    }
    // Refused at once, before anything costs more.
    if (shared == count) {
      return false;
    }
    const auto first = static_cast<std::uint32_t>(kept_.size());
    for (std::uint32_t k = 0; k < count; ++k) {
      kept_.push_back(loop[k]);
      original_.push_back(corner[k]);
      next_.push_back(first + (k + 1) % count);
      previous_.push_back(first + (k + count - 1) % count);
    }
  }
  return !kept_.empty();
}

bool Region::separateSectors() {
  std::vector<std::vector<std::uint32_t>> visitsAt;         // the kept corners at each shared point
  std::vector<std::uint32_t> slot(corners_.size(), kNone);  // by point
  for (std::uint32_t k = 0; k < kept_.size(); ++k) {
    const std::uint32_t p = point_[original_[k]];
    if (taken_[p] < 2) {
      continue;
    }
    if (slot[p] == kNone) {
      slot[p] = static_cast<std::uint32_t>(visitsAt.size());
      visitsAt.emplace_back();
    }
    visitsAt[slot[p]].push_back(k);
  }
  for (const std::vector<std::uint32_t>& visits : visitsAt) {
    if (!::separateSectors(kept_, visits, next_, previous_, sectors_)) {
      return false;
    }
  }
  return true;
}

bool Region::moveApart(double steps, std::vector<PlanePoint>& moved) {
  const std::size_t n = corners_.size();
  // Corners that lie on an edge (a corner of one part touching another
  // part's side, a hole's corner touching its outline's side) are found by
  // the sweep that checks the region, one at a time, each moved off the
  // edge to where its own edges go; every sweep costs as much as the
  // first, so a face may have only so many (more in a small face).
  const std::size_t mostOnEdges = std::min<std::size_t>(64, 1 + (std::size_t{1} << 16) / n);
  moved = kept_;
  for (const Sector& sector : sectors_) {
    moved[sector.corner] =
        intoSector(kept_[sector.out], kept_[sector.corner], kept_[sector.in], steps);
  }
  const SweepEdges region(moved, next_, previous_);
  std::fill(movedOffEdge_.begin(), movedOffEdge_.end(), false);
  for (std::size_t onEdges = 0;; ++onEdges) {
    CornerOnEdge onEdge;
    if (boundRegion(region, &onEdge)) {
      return true;
    }
    const std::uint32_t k = onEdge.corner;
    if (!onEdge.found || onEdges == mostOnEdges ||
        !moveOffEdge(moved, k, onEdge.edge, next_[onEdge.edge], previous_[k], next_[k])) {
      return false;
    }
    movedOffEdge_[original_[k]] = true;
  }
}

bool Region::right(const std::uint32_t* c) const {
  const int turn = orientation(corners_[c[0]], corners_[c[1]], corners_[c[2]]);
  const auto touching = [&](std::uint32_t k) { return taken_[point_[k]] > 1 || movedOffEdge_[k]; };
  return turn > 0 || (turn == 0 && (touching(c[0]) || touching(c[1]) || touching(c[2])));
}

bool Region::coveredWith(double steps, std::vector<std::uint32_t>& triangles) {
  const std::size_t n = corners_.size();
  const std::size_t start = triangles.size();
  std::vector<PlanePoint> moved;
  if (!moveApart(steps, moved)) {
    return false;
  }
  const SweepEdges region(moved, next_, previous_);
  if (!triangulateRegion(region, triangles) || (triangles.size() - start) / 3 > n - 2) {
    triangles.resize(start);
    return false;
  }
  for (std::size_t k = start; k < triangles.size(); ++k) {
    triangles[k] = original_[triangles[k]];
  }
  // On the corners as they are, each triangle must be right. Then every
  // point of the plane is inside as many of them as the boundary winds
  // round it (each adds its turn's sign), once or not at all: they cover
  // the region as it is. So many flips, each a search through the
  // triangles, for a triangle the moves turned (see flipUntilRight).
  const std::size_t mostFlips = std::min<std::size_t>(64, 1 + (std::size_t{1} << 16) / n);
  if (!flipUntilRight(triangles, start, mostFlips,
                      [this](const std::uint32_t* c) { return right(c); })) {
    triangles.resize(start);
    return false;
  }
  return true;
}

// The triangles of no area that join where the boundary met itself, after
// the `made` ones that cover the region, up to n - 2 in all: each with the
// two corners of the first point the boundary comes back to. False when it
// comes back to none.
bool joinWhereItMet(const std::vector<std::uint32_t>& point, std::size_t made,
                    std::vector<std::uint32_t>& triangles) {
  const std::size_t n = point.size();
  std::uint32_t a = kNone;
  std::uint32_t b = kNone;
  std::vector<std::uint32_t> firstAt(n, kNone);  // by point: its first corner
  for (std::uint32_t k = 0; k < n && b == kNone; ++k) {
    if (firstAt[point[k]] != kNone) {
      a = firstAt[point[k]];
      b = k;
    }
    firstAt[point[k]] = k;
  }
  if (made < n - 2 && b == kNone) {
    return false;
  }
  const std::uint32_t third = a + 1 == b ? (b + 1) % static_cast<std::uint32_t>(n) : a + 1;
  for (std::size_t k = made; k < n - 2; ++k) {
    triangles.insert(triangles.end(), {a, b, third});
  }
  return true;
}

}  // namespace

bool triangulateWeaklySimple(const std::vector<PlanePoint>& corners,
                             std::vector<std::uint32_t>& triangles) {
  const std::vector<std::uint32_t> point = pointNumbers(corners);
  Region region(corners, point);
  if (!region.keepLoops(loopsOf(point)) || !region.separateSectors()) {
    return false;
  }
  // A move of a few of the floats' steps, or more where rounded corners lie
  // so near a line that it turned one of them the other way.
  const std::size_t start = triangles.size();
  if (!region.coveredWith(1, triangles) &&
      (!region.touches() ||
       (!region.coveredWith(4, triangles) && !region.coveredWith(64, triangles)))) {
    return false;
  }
  const std::size_t made = (triangles.size() - start) / 3;
  if (!joinWhereItMet(point, made, triangles)) {
    triangles.resize(start);
    return false;
  }
  assert(triangles.size() - start == 3 * (corners.size() - 2));  // n - 2 triangles
  return true;
}
