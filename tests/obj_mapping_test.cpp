#include "obj/obj_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Mesh map(const std::string& text) {
  ObjData data;
  ObjError error;
  EXPECT_TRUE(readObj(text, data, error)) << error.what;
  Mesh mesh;
  std::string what;
  EXPECT_TRUE(meshFromObj(data, mesh, what)) << what;
  return mesh;
}

// Why the text, which reads, cannot be mapped.
std::string mappingFault(const std::string& text) {
  ObjData data;
  ObjError error;
  EXPECT_TRUE(readObj(text, data, error)) << error.what;
  Mesh mesh;
  std::string what;
  EXPECT_FALSE(meshFromObj(data, mesh, what));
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

// A face of four corners is a fan from its first corner, winding kept.
TEST(ObjMapping, PolygonsBecomeFans) {
  const Mesh mesh =
      map("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
          "f 1/1/1 2/1/1 3/1/1 4/1/1\n");
  EXPECT_EQ(mesh.faceCount, 2u);
  EXPECT_EQ(values(mesh.positionIndices, 6), (std::vector<std::uint16_t>{0, 2, 1, 0, 3, 2}));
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
