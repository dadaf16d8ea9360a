// The exact tests of the plane, the simplicity check and the triangulation
// of faces, against plain integer arithmetic on small grids, where nothing
// rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "geometry/plane_point.h"
#include "geometry/simple_polygon.h"
#include "obj/face_triangulation.h"

namespace {

__extension__ typedef __int128 Wide;

// A float that is a whole multiple of 2^-30 below 2^30, as a whole number.
Wide scaled(float value) {
  return static_cast<Wide>(static_cast<double>(value) * 1073741824.0);
}

int exactOrientation(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  const Wide d = (scaled(b.x) - scaled(a.x)) * (scaled(c.y) - scaled(a.y)) -
                 (scaled(b.y) - scaled(a.y)) * (scaled(c.x) - scaled(a.x));
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// A corner a few steps of 2^-30 from the origin, against two far corners
// on a line through it: one of the differences rounds in doubles, and the
// plain evaluation gets many of these signs wrong (most often saying they
// lie on one line). Every orientation agrees with the exact one, whichever
// corner comes first.
TEST(PlanePoint, OrientationIsExact) {
  std::mt19937 random(7);
  const float slopes[] = {1, 2, -1, -2, 0.5f};
  int rounding = 0;
  for (int trial = 0; trial < 100000; ++trial) {
    const auto far = [&random]() {
      return std::ldexp(static_cast<float>(random() % (1u << 24)), static_cast<int>(random() % 5));
    };
    const auto near = [&random]() {
      return std::ldexp(static_cast<float>(static_cast<int>(random() % 1001) - 500), -30);
    };
    const float slope = slopes[random() % 5];
    const float a = far();
    const float b = far();
    const PlanePoint p = {near(), near()};
    const PlanePoint q = {a, slope * a};
    const PlanePoint r = {b, slope * b};
    const int exact = exactOrientation(p, q, r);
    ASSERT_EQ(orientation(p, q, r), exact) << trial;
    ASSERT_EQ(orientation(q, r, p), exact) << trial;
    ASSERT_EQ(orientation(r, q, p), -exact) << trial;
    const double plain = (static_cast<double>(q.x) - p.x) * (static_cast<double>(r.y) - p.y) -
                         (static_cast<double>(q.y) - p.y) * (static_cast<double>(r.x) - p.x);
    rounding += (plain > 0 ? 1 : plain < 0 ? -1 : 0) != exact ? 1 : 0;
  }
  // The cases are hard ones: doubles alone get many of them wrong.
  EXPECT_GT(rounding, 1000);
}

// Whether the polygon is simple, by testing every pair of edges: the
// definition, in whole numbers.
bool simpleByPairs(const std::vector<PlanePoint>& p) {
  const std::size_t n = p.size();
  const auto within = [](const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (samePoint(p[i], p[j])) {
        return false;
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const PlanePoint& a = p[i];
    const PlanePoint& b = p[(i + 1) % n];
    for (std::size_t j = i + 1; j < n; ++j) {
      const PlanePoint& c = p[j];
      const PlanePoint& d = p[(j + 1) % n];
      const int abc = exactOrientation(a, b, c);
      const int abd = exactOrientation(a, b, d);
      const int cda = exactOrientation(c, d, a);
      const int cdb = exactOrientation(c, d, b);
      if (j == i + 1 || (i == 0 && j == n - 1)) {
        // Neighbours share one corner: they must not lie over each other.
        const PlanePoint& far = j == i + 1 ? a : b;  // the end of one not shared
        const PlanePoint& other = j == i + 1 ? d : c;
        const PlanePoint& shared = j == i + 1 ? b : a;
        if (exactOrientation(far, shared, other) == 0 &&
            ((far.x - shared.x) * (other.x - shared.x) +
             (far.y - shared.y) * (other.y - shared.y)) > 0) {
          return false;
        }
        continue;
      }
      if (abc * abd < 0 && cda * cdb < 0) {
        return false;
      }
      if ((abc == 0 && within(a, b, c)) || (abd == 0 && within(a, b, d)) ||
          (cda == 0 && within(c, d, a)) || (cdb == 0 && within(c, d, b))) {
        return false;
      }
    }
  }
  return true;
}

// Random polygons on small grids touch, cross, double back and run along
// themselves in every way: the sweep says what testing every pair says.
TEST(SimplePolygon, AgreesWithTestingEveryPair) {
  std::mt19937 random(11);
  int simple = 0;
  for (int trial = 0; trial < 60000; ++trial) {
    const int n = 3 + static_cast<int>(random() % 9);
    const int size = 2 + static_cast<int>(random() % 5);
    std::vector<PlanePoint> p(n);
    for (PlanePoint& point : p) {
      point = {static_cast<float>(random() % size), static_cast<float>(random() % size)};
    }
    const bool expected = simpleByPairs(p);
    ASSERT_EQ(isSimplePolygon(p), expected) << "trial " << trial;
    simple += expected ? 1 : 0;
  }
  EXPECT_GT(simple, 1000);
}

// Cells on a grid of `size` (cell (x, y) the square from corner (x, y) to
// (x + 1, y + 1), inside a margin of one empty cell), grown one by one from
// a first.
using Cells = std::vector<std::vector<bool>>;

Cells randomCells(std::mt19937& random, int size) {
  Cells cell(size + 2, std::vector<bool>(size + 2, false));
  const int cells = 1 + static_cast<int>(random() % (size * size / 2 + 1));
  cell[1 + random() % size][1 + random() % size] = true;
  for (int grown = 1; grown < cells;) {
    const int x = 1 + static_cast<int>(random() % size);
    const int y = 1 + static_cast<int>(random() % size);
    if (!cell[x][y] && (cell[x - 1][y] || cell[x + 1][y] || cell[x][y - 1] || cell[x][y + 1])) {
      cell[x][y] = true;
      ++grown;
    }
  }
  return cell;
}

// The boundary of the cells, counter-clockwise, every step along it a
// corner (so that most corners lie on the line of their neighbours); empty
// when it comes by a point twice (cells that touch only at a corner),
// unless `touching`: then it turns left there, and so passes the point
// twice without crossing itself.
std::vector<PlanePoint> boundaryOf(const Cells& cell, int size, bool touching = false) {
  // The walk keeps the cells on its left, from the lower left corner of the
  // first cell of the lowest row, going along +x.
  int x = 0;
  int y = 0;
  for (int cy = size; cy >= 1; --cy) {
    for (int cx = size; cx >= 1; --cx) {
      if (cell[cx][cy]) {
        x = cx;
        y = cy;
      }
    }
  }
  // The cells left and right ahead of a point, going along (dx, dy).
  const auto boundaryAhead = [&cell](int px, int py, int dx, int dy) {
    const int leftX = dx == 1 || dy == -1 ? px : px - 1;
    const int leftY = dx == 1 || dy == 1 ? py : py - 1;
    const int rightX = dx == 1 || dy == 1 ? px : px - 1;
    const int rightY = dx == -1 || dy == 1 ? py : py - 1;
    return cell[leftX][leftY] && !cell[rightX][rightY];
  };
  const int startX = x;
  const int startY = y;
  int dx = 1;
  int dy = 0;
  std::vector<PlanePoint> boundary;
  do {
    boundary.push_back({static_cast<float>(x), static_cast<float>(y)});
    x += dx;
    y += dy;
    const int turns[3][2] = {{-dy, dx}, {dx, dy}, {dy, -dx}};  // left, on, right
    for (const auto& turn : turns) {
      if (boundaryAhead(x, y, turn[0], turn[1])) {
        dx = turn[0];
        dy = turn[1];
        break;
      }
    }
  } while (x != startX || y != startY);
  std::vector<PlanePoint> sorted = boundary;
  std::sort(sorted.begin(), sorted.end(),
            [](const PlanePoint& a, const PlanePoint& b) { return comesBefore(a, b); });
  if (!touching && std::adjacent_find(sorted.begin(), sorted.end(), samePoint) != sorted.end()) {
    return {};
  }
  return boundary;
}

// Sheared by whole numbers, so that not every edge runs along an axis.
void shear(std::mt19937& random, std::vector<PlanePoint>& points) {
  const float shearX = static_cast<float>(static_cast<int>(random() % 5) - 2);
  const float shearY = static_cast<float>(static_cast<int>(random() % 3) - 1);
  for (PlanePoint& p : points) {
    p.x += shearX * p.y;
    p.y += shearY * p.x;
  }
}

// A random simple polygon: the boundary of random cells, sheared.
std::vector<PlanePoint> randomPolygon(std::mt19937& random, int size) {
  for (;;) {
    std::vector<PlanePoint> boundary = boundaryOf(randomCells(random, size), size);
    if (!boundary.empty()) {
      shear(random, boundary);
      return boundary;
    }
  }
}

// Twice the area of a triangle of points, in whole numbers.
Wide doubleArea(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c) {
  return (scaled(b.x) - scaled(a.x)) * (scaled(c.y) - scaled(a.y)) -
         (scaled(b.y) - scaled(a.y)) * (scaled(c.x) - scaled(a.x));
}

struct Plane {
  int normalAxis;  // the axis whose coordinate the plane gives from the others
  float a;
  float b;
};

// Triangulates a face of the plane drawn either way round, from any corner,
// at some scale and place, in the grid's plane and in a random one, and
// checks that its triangles cover it, face its way, and join along its
// edges: each edge of the face is an edge of one triangle, the same way
// round, and every other edge of a triangle is one of another triangle the
// other way round. Seen in the face's own plane, the triangles' areas add
// up to the face's. A face in a plane that leans less than 45 degrees from
// its grid is cut as the same face in the grid's plane. `point` numbers the
// corners' points (a corner written twice has one number twice); the
// triangles that join two corners at one point have no area and take part
// in no edge. With `steep` false, the random plane leans less than 45
// degrees, so that the face is seen with the grid's own coordinates.
void expectCoveredInAnyPlane(std::mt19937& random, const std::vector<PlanePoint>& grid,
                             const std::vector<std::uint32_t>& point, int trial,
                             bool steep = true) {
  std::uniform_int_distribution<int> slope(steep ? -4000 : -999, steep ? 4000 : 999);
  const std::size_t n = grid.size();
  std::vector<PlanePoint> face(n);
  std::vector<std::uint32_t> number(n);
  const bool backwards = random() % 2 == 0;
  const std::size_t from = random() % n;
  const float scale = std::ldexp(1.0f, static_cast<int>(random() % 21) - 10);
  const float offset = static_cast<float>(static_cast<int>(random() % 200) - 100);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = (from + (backwards ? n - k : k)) % n;
    face[k] = {grid[at].x * scale + offset, grid[at].y * scale - offset};
    number[k] = point[at];
  }
  Wide faceArea = 0;
  for (std::size_t k = 1; k + 1 < n; ++k) {
    faceArea += doubleArea(face[0], face[k], face[k + 1]);
  }
  const int sense = faceArea > 0 ? 1 : -1;

  std::uint32_t points = 0;
  for (const std::uint32_t p : number) {
    points = std::max(points, p + 1);
  }
  std::vector<PlanePoint> at(points);
  for (std::size_t k = 0; k < n; ++k) {
    at[number[k]] = face[k];
  }
  std::vector<ObjCorner> corners(n);
  for (std::size_t k = 0; k < n; ++k) {
    corners[k].position = number[k] + 1;
  }
  const auto cut = [&](const Plane& plane) {
    std::vector<float> positions(3 * points);
    for (std::size_t k = 0; k < points; ++k) {
      const float third = static_cast<float>(plane.a * static_cast<double>(at[k].x) +
                                             plane.b * static_cast<double>(at[k].y));
      const int u = (plane.normalAxis + 1) % 3;
      const int v = (plane.normalAxis + 2) % 3;
      positions[3 * k + u] = at[k].x;
      positions[3 * k + v] = at[k].y;
      positions[3 * k + plane.normalAxis] = third;
    }
    std::vector<std::uint32_t> triangles;
    EXPECT_TRUE(triangulateFace(positions, corners.data(), n, triangles)) << "trial " << trial;
    return triangles;
  };
  const Plane flat = {2, 0.0f, 0.0f};
  const std::vector<std::uint32_t> inGrid = cut(flat);
  const Plane plane = {static_cast<int>(random() % 3), slope(random) / 1000.0f,
                       slope(random) / 1000.0f};
  const std::vector<std::uint32_t> tilted = cut(plane);
  if (std::fabs(plane.a) < 1 && std::fabs(plane.b) < 1) {
    ASSERT_EQ(tilted.size(), inGrid.size());
    for (std::size_t k = 0; k < tilted.size(); ++k) {
      ASSERT_EQ(tilted[k], inGrid[k]) << "trial " << trial;
    }
  }
  for (const std::vector<std::uint32_t>* triangles : {&inGrid, &tilted}) {
    ASSERT_EQ(triangles->size(), 3 * (n - 2)) << "trial " << trial;
    Wide covered = 0;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t < triangles->size(); t += 3) {
      const std::uint32_t k[3] = {number[(*triangles)[t]], number[(*triangles)[t + 1]],
                                  number[(*triangles)[t + 2]]};
      const Wide area = doubleArea(at[k[0]], at[k[1]], at[k[2]]);
      // Corners on one line of the grid may be a triangle of the tilted
      // face (its third coordinate rounded off that line), never one
      // turned against the face.
      ASSERT_GE(area * sense, 0) << "trial " << trial << ": a triangle faces the other way";
      covered += area * sense;
      if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) {
        ASSERT_EQ(area, 0) << "trial " << trial;
        continue;
      }
      for (int e = 0; e < 3; ++e) {
        ++edges[{k[e], k[(e + 1) % 3]}];
      }
    }
    ASSERT_TRUE(covered == faceArea * sense) << "trial " << trial << ": not covered exactly";
    // The edges of the face's boundary: those drawn there and back (a
    // hole's joining edge) bound nothing, and are inside like any other.
    std::set<std::pair<std::uint32_t, std::uint32_t>> drawn;
    for (std::size_t k = 0; k < n; ++k) {
      drawn.insert({number[k], number[(k + 1) % n]});
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> boundary;
    for (const auto& [a, b] : drawn) {
      if (a != b && drawn.count({b, a}) == 0) {
        boundary.insert({a, b});
      }
    }
    for (const auto& [edge, uses] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      ASSERT_EQ(uses, 1) << "trial " << trial;
      ASSERT_EQ(back != edges.end(), boundary.count(edge) == 0) << "trial " << trial;
    }
    for (const auto& edge : boundary) {
      ASSERT_EQ(edges.count(edge), 1u) << "trial " << trial << ": an edge of the face is uncovered";
    }
  }
}

TEST(FaceTriangulation, CoversRandomFacesInAnyPlane) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::vector<PlanePoint> grid = randomPolygon(random, 3 + static_cast<int>(random() % 5));
    std::vector<std::uint32_t> point(grid.size());
    std::iota(point.begin(), point.end(), 0u);
    expectCoveredInAnyPlane(random, grid, point, trial);
  }
}

// Random polygons, their cells touching at corners, with a cell cut out of
// them as a hole, joined to the outline by an edge drawn there and back
// (from the hole's lower left corner along the grid to the first corner of
// the outline left of it), and with a corner written twice: covered exactly
// as drawn, in any plane (seen along another axis, a tilted face's
// coordinates are rounded, so that a corner it touches itself at may lie a
// rounding's width off a line of other corners).
TEST(FaceTriangulation, CoversRandomFacesThatTouchThemselves) {
  std::mt19937 random(8);
  int withHoles = 0;
  int touching = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int size = 3 + static_cast<int>(random() % 6);
    const Cells cell = randomCells(random, size);
    const std::vector<PlanePoint> outline = boundaryOf(cell, size, true);
    // Each point's number, one for the corners at one point.
    std::vector<PlanePoint> points;
    const auto numberOf = [&points](const PlanePoint& p) {
      for (std::uint32_t k = 0; k < points.size(); ++k) {
        if (samePoint(points[k], p)) {
          return k;
        }
      }
      points.push_back(p);
      return static_cast<std::uint32_t>(points.size() - 1);
    };
    std::vector<std::uint32_t> outlinePoint;
    for (const PlanePoint& p : outline) {
      outlinePoint.push_back(numberOf(p));
    }
    touching += points.size() < outline.size() ? 1 : 0;
    // A cell with all eight neighbours in the shape can be a hole.
    int holeX = 0;
    int holeY = 0;
    for (int x = 2; x < size && holeX == 0; ++x) {
      for (int y = 2; y < size && holeX == 0; ++y) {
        bool inside = true;
        for (int dx = -1; dx <= 1; ++dx) {
          for (int dy = -1; dy <= 1; ++dy) {
            inside = inside && cell[x + dx][y + dy];
          }
        }
        if (inside && random() % 2 == 0) {
          holeX = x;
          holeY = y;
        }
      }
    }
    std::vector<PlanePoint> grid;
    std::vector<std::uint32_t> point;
    std::size_t bridge = 0;  // where the outline is walked from
    if (holeX != 0) {
      ++withHoles;
      bridge = outline.size();
      for (int x = holeX - 1; x >= 0 && bridge == outline.size(); --x) {
        const PlanePoint p = {static_cast<float>(x), static_cast<float>(holeY)};
        for (std::size_t k = 0; k < outline.size() && bridge == outline.size(); ++k) {
          bridge = samePoint(outline[k], p) ? k : bridge;
        }
      }
    }
    for (std::size_t k = 0; k < outline.size() + (holeX != 0 ? 1 : 0); ++k) {
      grid.push_back(outline[(bridge + k) % outline.size()]);
      point.push_back(outlinePoint[(bridge + k) % outline.size()]);
    }
    if (holeX != 0) {
      const float x = static_cast<float>(holeX);
      const float y = static_cast<float>(holeY);
      const PlanePoint hole[] = {{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}, {x, y}};
      for (const PlanePoint& p : hole) {
        grid.push_back(p);
        point.push_back(numberOf(p));
      }
    }
    // A corner written twice.
    const std::size_t twice = random() % grid.size();
    grid.insert(grid.begin() + static_cast<std::ptrdiff_t>(twice), grid[twice]);
    point.insert(point.begin() + static_cast<std::ptrdiff_t>(twice), point[twice]);
    shear(random, grid);
    expectCoveredInAnyPlane(random, grid, point, trial);
  }
  EXPECT_GT(withHoles, 200);
  EXPECT_GT(touching, 100);
}

// Random combs: a bar whose notches, cut from its lower and upper sides
// (one a place at most), reach the side across or stop short of it, so
// that the face has corners on its other edges, or not: covered exactly as
// drawn, in planes that lean less than 45 degrees (seen in a steeper one,
// the rounded coordinates could put a notch's tip a rounding's width short
// of the side, or across it).
TEST(FaceTriangulation, CoversRandomCombsWhoseNotchesReachTheSideAcross) {
  std::mt19937 random(11);
  int reaching = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const int places = 1 + static_cast<int>(random() % 8);
    const float height = static_cast<float>(2 + random() % 3);
    const float width = 4.0f * static_cast<float>(places);
    std::vector<PlanePoint> lower = {{0, 0}};            // along the lower side, left to right
    std::vector<std::vector<PlanePoint>> upper(places);  // each place's, right to left
    for (int place = 0; place < places; ++place) {
      const float x = 4.0f * static_cast<float>(place);
      const int kind = static_cast<int>(random() % 3);  // none, from below, from above
      const bool reaches = random() % 2 == 0;
      if (kind == 1) {
        lower.insert(lower.end(), {{x + 1, 0}, {x + 2, reaches ? height : height - 1}, {x + 3, 0}});
      } else if (kind == 2) {
        upper[place] = {{x + 3, height}, {x + 2, reaches ? 0.0f : 1.0f}, {x + 1, height}};
      }
      reaching += kind != 0 && reaches ? 1 : 0;
    }
    std::vector<PlanePoint> grid = lower;
    grid.insert(grid.end(), {{width, 0}, {width, height}});
    for (int place = places - 1; place >= 0; --place) {
      grid.insert(grid.end(), upper[place].begin(), upper[place].end());
    }
    grid.push_back({0, height});
    std::vector<std::uint32_t> point(grid.size());
    for (std::uint32_t k = 0; k < point.size(); ++k) {
      point[k] = k;
    }
    shear(random, grid);
    expectCoveredInAnyPlane(random, grid, point, trial, false);
  }
  EXPECT_GT(reaching, 1000);
}

}  // namespace
