#include "obj/obj_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "tools/hostile_inputs.h"

namespace {

Mesh map(const std::string& text, FannedFaces* fannedFaces = nullptr) {
  ObjData data;
  ObjError error;
  EXPECT_TRUE(readObj(text, data, error)) << error.what;
  Mesh mesh;
  std::string what;
  FannedFaces fanned;
  EXPECT_TRUE(meshFromObj(data, mesh, fanned, what)) << what;
  if (fannedFaces != nullptr) {
    *fannedFaces = fanned;
  }
  return mesh;
}

// Why the text, which reads, cannot be mapped.
std::string mappingFault(const std::string& text) {
  ObjData data;
  ObjError error;
  EXPECT_TRUE(readObj(text, data, error)) << error.what;
  Mesh mesh;
  std::string what;
  FannedFaces fanned;
  EXPECT_FALSE(meshFromObj(data, mesh, fanned, what));
  return what;
}

template <typename T>
std::vector<T> values(const std::unique_ptr<T[]>& array, std::size_t count) {
  return std::vector<T>(array.get(), array.get() + count);
}

const char kTriangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// The converter's own layout: texture and normal numbers agree, so entry k
// is number k + 1, and the counts are kept (the larger of the two counts).
TEST(ObjMapping, SharedNumbersKeepTheLayout) {
  const Mesh mesh = map(std::string(kTriangle) +
                        "vt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\nvt 0.7 0.8\n"
                        "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 0 0 -1\nvn 0 -1 0\n"
                        "f 1/4/4 2/3/3 3/2/2\n");
  EXPECT_EQ(mesh.vertexCount, 5u);  // five normals
  EXPECT_EQ(mesh.faceCount, 1u);
  // Texture coordinates past the four given are zero; so are the positions
  // past the three.
  EXPECT_EQ(values(mesh.texCoords, 10),
            (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0, 0}));
  EXPECT_EQ(values(mesh.normals, 15),
            (std::vector<float>{0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -1, 0, -1, 0}));
  EXPECT_EQ(values(mesh.positions, 15),
            (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  // a, b, c is stored a, c, b.
  EXPECT_EQ(values(mesh.positionIndices, 3), (std::vector<std::uint16_t>{0, 2, 1}));
  EXPECT_EQ(values(mesh.attributeIndices, 3), (std::vector<std::uint16_t>{3, 1, 2}));
  EXPECT_EQ(values(mesh.faceValues, 1), (std::vector<std::uint32_t>{0}));
}

// Numbers apart: each distinct (texture, normal) pair is an entry, in the
// order the corners as written first use it.
TEST(ObjMapping, DistinctPairsAreNumberedInTheOrderOfFirstUse) {
  const Mesh mesh = map(std::string(kTriangle) +
                        "vt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 0 -1\n"
                        "f 1/2/1 2/1/1 3/2/1\n"
                        "f 3/2/2 2/1/1 1/2/1\n");
  EXPECT_EQ(mesh.vertexCount, 3u);
  EXPECT_EQ(values(mesh.texCoords, 6), (std::vector<float>{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(values(mesh.normals, 9), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, -1}));
  EXPECT_EQ(values(mesh.attributeIndices, 6), (std::vector<std::uint16_t>{0, 0, 1, 2, 0, 1}));
}

// A convex face of four corners is a fan from its first corner, winding kept.
TEST(ObjMapping, ConvexPolygonsBecomeFans) {
  FannedFaces fanned;
  const Mesh mesh =
      map("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
          "f 1/1/1 2/1/1 3/1/1 4/1/1\n",
          &fanned);
  EXPECT_EQ(mesh.faceCount, 2u);
  EXPECT_EQ(values(mesh.positionIndices, 6), (std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(fanned.count, 0u);
}

struct Vec {
  double x, y, z;
};

Vec positionOf(const Mesh& mesh, std::uint16_t index) {
  const float* p = &mesh.positions[3 * index];
  return {p[0], p[1], p[2]};
}

Vec minus(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct FaceCase {
  const char* name;
  std::string obj;  // positions, then one face
  Vec normal;       // the way the face looks
  double area;      // the face's area seen along `normal`
  std::size_t fanned;
  bool cornerOnAnEdge = false;  // a corner lies on another edge
};

void PrintTo(const FaceCase& c, std::ostream* os) {
  *os << c.name;
}

class Faces : public testing::TestWithParam<FaceCase> {};

// The triangles of a face cover it exactly: each faces the way the face does
// (the stored order a, c, b turned back to a, b, c), and their areas add up
// to the face's, so none lies over another or outside it. A face that
// crosses itself or has no area is fanned instead, and counted.
TEST_P(Faces, AreCoveredAsDrawn) {
  const FaceCase& c = GetParam();
  FannedFaces fanned;
  const Mesh mesh = map(c.obj, &fanned);
  EXPECT_EQ(fanned.count, c.fanned);
  EXPECT_EQ(fanned.firstLine, c.fanned == 0 ? 0u : 9u);
  if (c.fanned != 0) {
    return;
  }
  // n - 2 triangles for a face of n corners.
  const std::string corners = c.obj.substr(c.obj.rfind("f ") + 1);
  std::size_t n = 0;
  std::istringstream words(corners);
  for (std::string word; words >> word;) {
    ++n;
  }
  EXPECT_EQ(mesh.faceCount, n - 2);
  double area = 0;
  for (std::size_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint16_t* p = &mesh.positionIndices[3 * f];
    const Vec a = positionOf(mesh, p[0]);
    const Vec b = positionOf(mesh, p[2]);
    const Vec cc = positionOf(mesh, p[1]);
    const double facing = dot(cross(minus(b, a), minus(cc, a)), c.normal);
    // Where the boundary comes back to a point, the triangles that join its
    // two visits have them both as corners, and no area; where a corner
    // lies on an edge, a triangle may join it to the edge's ends.
    const bool joins =
        p[0] == p[1] || p[1] == p[2] || p[0] == p[2] || (c.cornerOnAnEdge && facing == 0);
    if (joins) {
      EXPECT_EQ(facing, 0) << "triangle " << f;
    } else {
      EXPECT_GT(facing, 0) << "triangle " << f << " faces the other way or has no area";
    }
    area += facing / 2;
  }
  EXPECT_NEAR(area, c.area, 1e-6);
}

// Eight positions (line 1 to 8), then the face on line 9.
std::string face(const char* positions, const char* corners) {
  return std::string(positions) + "f " + corners + "\n";
}

// The corners (u, v) on the plane where the coordinate of `axis` is a u + b v
// (u and v the axes after it, in turn), written with three decimals as an
// editor writes them; at least eight lines, so that a face after them is on
// line 9.
std::string onPlane(const std::vector<std::pair<double, double>>& corners, int axis, double a,
                    double b) {
  std::string text;
  for (const auto& [u, v] : corners) {
    double xyz[3];
    xyz[(axis + 1) % 3] = u;
    xyz[(axis + 2) % 3] = v;
    xyz[axis] = a * u + b * v;
    char line[100];
    std::snprintf(line, sizeof line, "v %.3f %.3f %.3f\n", xyz[0], xyz[1], xyz[2]);
    text += line;
  }
  for (std::size_t k = corners.size(); k < 8; ++k) {
    text += "v 9 9 9\n";
  }
  return text;
}

// An L of seven corners, one of them (3) on the line of its neighbours,
// others on the lines of corners further round; a U of ten, and a comb of
// fourteen at a thousand times the size: what dissolving edges leaves.
const std::initializer_list<std::pair<double, double>> kSevenL = {{-1, -1}, {2, -1}, {2, 0}, {2, 1},
                                                                  {0, 1},   {0, 0},  {-1, 0}};
const std::initializer_list<std::pair<double, double>> kTenU = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
const std::initializer_list<std::pair<double, double>> kComb = {
    {0, 0},       {2000, 0},    {3000, 0},    {5000, 0},    {5000, 3000},
    {4000, 3000}, {4000, 1000}, {3000, 1000}, {3000, 3000}, {2000, 3000},
    {2000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}};

// The keyhole's corners as a face's.
std::string keyholeCorners() {
  std::string text;
  for (const std::size_t corner : keyholeFace().corners) {
    text += (text.empty() ? "" : " ") + std::to_string(corner);
  }
  return text;
}

const char kNotch[] = "v 0 0 0\nv 2 1 0\nv 0 2 0\nv 0.5 1 0\nv 9 9 9\nv 9 9 9\nv 9 9 9\nv 9 9 9\n";
const char kL[] = "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\nv 9 9 9\nv 9 9 9\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Faces,
    testing::Values(
        // A dart: the fan from corner 1 would fold over the notch at 4.
        FaceCase{"ConcaveQuad", face(kNotch, "1 2 3 4"), {0, 0, 1}, 1.5, 0},
        // The same drawn from the notch, and the other way round.
        FaceCase{"ConcaveQuadFromTheNotch", face(kNotch, "4 1 2 3"), {0, 0, 1}, 1.5, 0},
        FaceCase{"ConcaveQuadClockwise", face(kNotch, "4 3 2 1"), {0, 0, -1}, 1.5, 0},
        // An L of six corners, its inner corner (4) the fourth.
        FaceCase{"LShapedHexagon", face(kL, "1 2 3 4 5 6"), {0, 0, 1}, 3, 0},
        FaceCase{"LShapedHexagonFromItsInnerCorner", face(kL, "4 5 6 1 2 3"), {0, 0, 1}, 3, 0},
        // The L in the x = 0 plane, seen along -x.
        FaceCase{"LShapedHexagonStanding",
                 face("v 0 0 0\nv 0 0 2\nv 0 1 2\nv 0 1 1\nv 0 2 1\nv 0 2 0\nv 9 9 9\nv 9 9 9\n",
                      "1 2 3 4 5 6"),
                 {-1, 0, 0},
                 3,
                 0},
        // A quad bent along a diagonal: seen along its Newell normal it is
        // a square of side 1, whichever diagonal is taken.
        FaceCase{
            "NonPlanarQuad",
            face("v 0 0 0\nv 1 0 0.25\nv 1 1 0\nv 0 1 0.25\nv 9 9 9\nv 9 9 9\nv 9 9 9\nv 9 9 9\n",
                 "1 2 3 4"),
            {0, 0, 1},
            1,
            0},
        // Tilted: the same on any plane, whichever axis is dropped to see it.
        FaceCase{"TiltedSevenCornerL",
                 face(onPlane(kSevenL, 2, 1.587, 0.438).c_str(), "1 2 3 4 5 6 7"),
                 {0, 0, 1},
                 5,
                 0},
        FaceCase{"SevenCornerLAlongX",
                 face(onPlane(kSevenL, 0, 0.713, -1.25).c_str(), "1 2 3 4 5 6 7"),
                 {1, 0, 0},
                 5,
                 0},
        FaceCase{"SevenCornerLSteepAlongY",
                 face(onPlane(kSevenL, 1, -2.31, 3.007).c_str(), "7 6 5 4 3 2 1"),
                 {0, -1, 0},
                 5,
                 0},
        FaceCase{"TenCornerUGentle",
                 face(onPlane(kTenU, 2, 0.25, 0.5).c_str(), "1 2 3 4 5 6 7 8 9 10"),
                 {0, 0, 1},
                 5,
                 0},
        FaceCase{"TenCornerUSteep",
                 face(onPlane(kTenU, 2, 2.5, -1.75).c_str(), "3 4 5 6 7 8 9 10 1 2"),
                 {0, 0, 1},
                 5,
                 0},
        FaceCase{"TenCornerUAlongY",
                 face(onPlane(kTenU, 1, 3.1, 0.2).c_str(), "1 2 3 4 5 6 7 8 9 10"),
                 {0, 1, 0},
                 5,
                 0},
        FaceCase{"FourteenCornerCombAtAThousand",
                 face(onPlane(kComb, 2, 1.234, 0.567).c_str(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14"),
                 {0, 0, 1},
                 11e6,
                 0},
        FaceCase{"FourteenCornerCombSteep",
                 face(onPlane(kComb, 0, 0.3, 4.4).c_str(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14"),
                 {1, 0, 0},
                 11e6,
                 0},
        // A ring whose hole is joined to its outline by an edge drawn there
        // and back, flat and tilted, and an L with a corner written twice.
        FaceCase{"KeyholeRing",
                 face(onPlane(keyholeFace().points, 2, 0, 0).c_str(), keyholeCorners().c_str()),
                 {0, 0, 1},
                 192,
                 0},
        FaceCase{
            "KeyholeRingTilted",
            face(onPlane(keyholeFace().points, 2, 0.25, 0.5).c_str(), keyholeCorners().c_str()),
            {0, 0, 1},
            192,
            0},
        FaceCase{
            "KeyholeRingAlongY",
            face(onPlane(keyholeFace().points, 1, 0.3, -0.4).c_str(), keyholeCorners().c_str()),
            {0, 1, 0},
            192,
            0},
        FaceCase{"LWithACornerWrittenTwice", face(kL, "1 2 3 4 4 5 6"), {0, 0, 1}, 3, 0},
        // Two squares that meet at a corner (3), drawn as one face, tilted.
        FaceCase{
            "TwoSquaresMeetingAtACorner",
            face(onPlane({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 1}}, 2, 0.5, -0.25)
                     .c_str(),
                 "1 2 3 4 5 6 3 7"),
            {0, 0, 1},
            2,
            0},
        // A corner on another edge: the notch's tip touching the side
        // across, and a tooth's tip touching the other arm of a C.
        FaceCase{
            "NotchTouchingTheSideAcross",
            face(onPlane({{0, 0}, {4, 0}, {4, 4}, {3, 4}, {2, 0}, {1, 4}, {0, 4}}, 2, 0.25, -0.5)
                     .c_str(),
                 "1 2 3 4 5 6 7"),
            {0, 0, 1},
            12,
            0,
            true},
        FaceCase{"ToothTouchingTheOtherArm",
                 onPlane({{0, 0},
                          {6, 0},
                          {6, 1},
                          {5, 1},
                          {4, 3},
                          {3, 1},
                          {1, 1},
                          {1, 3},
                          {6, 3},
                          {6, 4},
                          {0, 4}},
                         0, 0.4, 0.3) +
                     "f 1 2 3 4 5 6 7 8 9 10 11\n",
                 {1, 0, 0},
                 16,
                 0,
                 true},
        // A bow-tie crosses itself; a face on one line has no area.
        FaceCase{"SelfIntersectingBowTie", face(kL, "1 2 4 3"), {0, 0, 1}, 0, 1},
        FaceCase{"NoArea",
                 face("v 0 0 0\nv 1 1 1\nv 2 2 2\nv 3 3 3\nv 9 9 9\nv 9 9 9\nv 9 9 9\nv 9 9 9\n",
                      "1 2 3 4"),
                 {0, 0, 1},
                 0,
                 1}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

// The triangles of each face follow each other, face after face, and every
// face that had to be fanned counts, the line of the first one kept.
TEST(ObjMapping, FacesStayTogetherAndFannedOnesAreCounted) {
  FannedFaces fanned;
  const Mesh mesh = map(std::string(kL) +
                            "f 1 2 3\n"
                            "f 1 2 4 3\n"      // a bow-tie: fanned (2 triangles)
                            "f 4 5 6 1 2 3\n"  // the L: 4 triangles
                            "f 1 2 4 3\n",     // a bow-tie again
                        &fanned);
  EXPECT_EQ(fanned.count, 2u);
  EXPECT_EQ(fanned.firstLine, 10u);
  ASSERT_EQ(mesh.faceCount, 1u + 2 + 4 + 2);
  // The fan of 1 2 4 3, stored a, c, b.
  EXPECT_EQ(values(mesh.positionIndices, 9),
            (std::vector<std::uint16_t>{0, 2, 1, 0, 3, 1, 0, 2, 3}));
  for (std::size_t f = 3; f < 7; ++f) {  // the L's triangles use only its corners
    for (int k = 0; k < 3; ++k) {
      EXPECT_LT(mesh.positionIndices[3 * f + k], 6) << f;
    }
  }
}

// Without a normal, a corner gets the smooth normal of its position, and its
// entry is keyed by the texture number and the position; without a texture
// coordinate it gets (0, 0).
TEST(ObjMapping, MissingNormalsAreSmoothAndMissingTexturesZero) {
  const Mesh mesh =
      map("v 0 0 0\nv 2 0 0\nv 0 2 0\nv 0 0 2\n"
          "f 1 2 3\n"
          "f 1 4 2\n");
  EXPECT_EQ(mesh.vertexCount, 4u);
  EXPECT_EQ(values(mesh.texCoords, 8), std::vector<float>(8, 0.0f));
  // Positions 1 and 2 sum (0, 0, 4) and (0, 4, 0); position 3 only the
  // first, position 4 only the second.
  const float s = 1.0f / std::sqrt(2.0f);
  const std::vector<float> normals = values(mesh.normals, 12);
  const std::vector<float> expected = {0, s, s, 0, s, s, 0, 0, 1, 0, 1, 0};
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_NEAR(normals[k], expected[k], 1e-7) << k;
  }
  // Entries in the order of first use: positions 1, 2, 3, then 4.
  EXPECT_EQ(values(mesh.attributeIndices, 6), (std::vector<std::uint16_t>{0, 2, 1, 0, 1, 3}));
}

// Texture 1 with normal 1 is another entry than texture 1 at position 1
// without a normal, and corners of one face without normals that share a
// texture coordinate are told apart by their positions.
TEST(ObjMapping, CornersWithAndWithoutNormalsKeepTheirOwnEntries) {
  const Mesh mesh = map(std::string(kTriangle) +
                        "vt 0.5 0.5\nvn 0 0 1\n"
                        "f 1/1/1 2/1/1 3/1/1\n"
                        "f 1/1 2/1 3/1\n"
                        "f 3/1 1/1/1 2/1\n");
  EXPECT_EQ(mesh.vertexCount, 4u);
  EXPECT_EQ(values(mesh.attributeIndices, 9),
            (std::vector<std::uint16_t>{0, 0, 0, 1, 3, 2, 3, 2, 0}));
}

// A degenerate triangle gives its positions no direction: (0, 0, 0).
TEST(ObjMapping, ZeroSumGivesAZeroNormal) {
  const Mesh mesh = map("v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n");
  EXPECT_EQ(values(mesh.normals, 9), std::vector<float>(9, 0.0f));
}

// A file without faces is written as it is, with its counts.
TEST(ObjMapping, NoFacesKeepsTheCounts) {
  const Mesh mesh = map("v 1 2 3\nv 4 5 6\nvt 0 1\nvn 1 0 0\n");
  EXPECT_EQ(mesh.vertexCount, 2u);
  EXPECT_EQ(mesh.faceCount, 0u);
  EXPECT_EQ(values(mesh.texCoords, 4), (std::vector<float>{0, 1, 0, 0}));
}

TEST(ObjMapping, MoreThan65536VerticesIsAnError) {
  std::string text;
  for (int k = 0; k < 65536; ++k) {
    text += "v 0 0 0\n";
  }
  map(text);  // exactly 65,536 is fine
  EXPECT_EQ(mappingFault(text + "v 0 0 0\n"),
            "the model needs 65537 vertices; a model file set holds at most 65536");
}

// Attribute entries count too: with the layout kept, 65,537 texture
// coordinates need as many vertices.
TEST(ObjMapping, AttributeEntriesCountTowardsTheLimit) {
  std::string text = std::string(kTriangle) + "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\n";
  for (int k = 0; k < 65537; ++k) {
    text += "vt 0 0\n";
  }
  text += "f 1/1/1 2/2/2 3/3/3\n";
  EXPECT_EQ(mappingFault(text),
            "the model needs 65537 vertices; a model file set holds at most 65536");
}

}  // namespace
