// Real OBJ readers load what the converter writes: tinyobjloader and assimp
// as libraries, the assimp command line, and Blender. Each sees the model's
// positions, texture coordinates and normals corner by corner, and triangles
// that run counter-clockwise: the normal of each triangle by the right-hand
// rule points the way of its corners' normals.
#include <assimp/cimport.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/converter_fixture.h"

namespace {

using Vec3 = std::array<float, 3>;

Vec3 sub(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Six decimals are written, so a value read back lies within half a
// millionth of the model's.
constexpr float kTolerance = 1e-6f;

// What a reader must see at one triangle corner, in the file's corner order.
struct Corner {
  std::uint16_t position;  // zero-based
  Vec3 xyz;
  float u, v;
  Vec3 normal;
};

// The corners in the order the OBJ text gives them: 0, 2, 1 of each record.
std::vector<Corner> expectedCorners(const GeneratedModel& model) {
  // The list is flat, three entries per triangle, so the tests find corner k of face f at 3 * f +
  // k.
  std::vector<Corner> corners;
  for (const GeneratedTriangle& t : model.triangles) {
    for (int k : kCornerOrder) {
      // Position and attributes may come from different vertices of the model, so each is looked
      // up through its own index.
      const GeneratedVertex& p = model.vertices[t.position[k]];
      const GeneratedVertex& a = model.vertices[t.attribute[k]];
      corners.push_back({t.position[k], {p.x, p.y, p.z}, a.u, a.v, {a.nx, a.ny, a.nz}});
    }
  }
  return corners;
}

void expectNear(const Vec3& got, const Vec3& want, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i], want[i], kTolerance) << what;
  }
}

// Counter-clockwise seen from the side the normals point to.
void expectWoundWithTheNormals(const Vec3 (&xyz)[3], const Vec3 (&normals)[3], std::size_t face) {
  // Only the sign of the product counts, so the face normal is not scaled to length 1. For
  // (0,0,0), (1,0,0), (0,1,0) it is (0,0,1), and a corner normal of (0,0,1) gives 1; with the last
  // two corners swapped it gives -1 and fails. A triangle without area gives 0 and fails too.
  const Vec3 faceNormal = cross(sub(xyz[1], xyz[0]), sub(xyz[2], xyz[0]));
  for (const Vec3& n : normals) {
    EXPECT_GT(dot(faceNormal, n), 0) << "face " << face << " is wound against its normals";
  }
}

// A plain function pointer makes the model, so the lambdas in kShapes must capture nothing.
struct Shape {
  const char* name;
  GeneratedModel (*make)();
};

// GoogleTest finds this by argument-dependent lookup and prints the shape's name instead of the
// bytes of the struct.
void PrintTo(const Shape& shape, std::ostream* os) {
  *os << shape.name;
}

const Shape kShapes[] = {
    {"cube", makeCube},
    {"sphere", [] { return makeSphere(6, 12); }},
    {"fineSphere", [] { return makeSphere(40, 80); }},
    {"attributesApart", [] { return withAttributesApart(makeSphere(5, 7)); }},
    {"torus", [] { return makeTorus(24, 12); }},
};

// Converts the shape afresh before each test, so every reader starts from an OBJ file written in
// its own run and from the corners expected of it.
class ObjReaders : public Converter, public testing::WithParamInterface<Shape> {
 protected:
  void SetUp() override {
    Converter::SetUp();
    model = GetParam().make();
    writeModel(dir / "model", encodeModel(model));
    // Any output of the converter counts as a failure here, and a fatal failure in SetUp keeps the
    // test body from running on a file that is not there.
    ASSERT_EQ(run({"model.inf"}).out, "");
    obj = (dir / "model.obj").string();
    corners = expectedCorners(model);
  }

  GeneratedModel model;
  std::string obj;
  std::vector<Corner> corners;
};

TEST_P(ObjReaders, Tinyobjloader) {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn;
  std::string err;
  // The last argument turns off the library's own triangulation, so a face with more than three
  // corners would reach the count check below instead of being split unseen.
  ASSERT_TRUE(
      tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, obj.c_str(), nullptr, false));
  EXPECT_EQ(warn, "");
  EXPECT_EQ(err, "");
  // One position, texture coordinate and normal is expected for each vertex of the model, whether
  // or not a triangle uses it.
  ASSERT_EQ(attrib.vertices.size(), 3 * model.vertices.size());
  ASSERT_EQ(attrib.texcoords.size(), 2 * model.vertices.size());
  ASSERT_EQ(attrib.normals.size(), 3 * model.vertices.size());
  for (std::size_t i = 0; i < model.vertices.size(); ++i) {
    const GeneratedVertex& v = model.vertices[i];
    expectNear({attrib.vertices[3 * i], attrib.vertices[3 * i + 1], attrib.vertices[3 * i + 2]},
               {v.x, v.y, v.z}, "position " + std::to_string(i));
  }
  ASSERT_EQ(shapes.size(), 1u);
  const tinyobj::mesh_t& mesh = shapes[0].mesh;
  ASSERT_EQ(mesh.num_face_vertices.size(), model.triangles.size());
  // Checked before the loop, which indexes both lists with 3 * f + k.
  ASSERT_EQ(mesh.indices.size(), corners.size());
  for (std::size_t f = 0; f < model.triangles.size(); ++f) {
    ASSERT_EQ(mesh.num_face_vertices[f], 3);
    Vec3 xyz[3];
    Vec3 normals[3];
    for (std::size_t k = 0; k < 3; ++k) {
      const tinyobj::index_t& index = mesh.indices[3 * f + k];
      const Corner& want = corners[3 * f + k];
      const std::string where = "face " + std::to_string(f) + " corner " + std::to_string(k);
      // Positions must keep the model's numbering, so the index itself is compared. Texture
      // coordinates and normals are compared by the values their indices lead to.
      ASSERT_EQ(index.vertex_index, want.position) << where;
      const auto vi = static_cast<std::size_t>(index.vertex_index);
      const auto ti = static_cast<std::size_t>(index.texcoord_index);
      const auto ni = static_cast<std::size_t>(index.normal_index);
      xyz[k] = {attrib.vertices[3 * vi], attrib.vertices[3 * vi + 1], attrib.vertices[3 * vi + 2]};
      normals[k] = {attrib.normals[3 * ni], attrib.normals[3 * ni + 1], attrib.normals[3 * ni + 2]};
      expectNear(xyz[k], want.xyz, where);
      EXPECT_NEAR(attrib.texcoords[2 * ti], want.u, kTolerance) << where;
      EXPECT_NEAR(attrib.texcoords[2 * ti + 1], want.v, kTolerance) << where;
      expectNear(normals[k], want.normal, where);
    }
    expectWoundWithTheNormals(xyz, normals, f);
  }
}

TEST_P(ObjReaders, AssimpLibrary) {
  const aiScene* scene = aiImportFile(obj.c_str(), 0);  // raw: no post-processing
  // The import returns null when it fails, so this must stop the test before the scene is read.
  ASSERT_NE(scene, nullptr) << aiGetErrorString();
  ASSERT_EQ(scene->mNumMeshes, 1u);
  const aiMesh* mesh = scene->mMeshes[0];
  ASSERT_EQ(mesh->mNumFaces, model.triangles.size());
  // Assimp leaves these arrays null when a mesh has no such data; both are read in the loop.
  ASSERT_NE(mesh->mNormals, nullptr);
  ASSERT_NE(mesh->mTextureCoords[0], nullptr);
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    ASSERT_EQ(mesh->mFaces[f].mNumIndices, 3u);
    Vec3 xyz[3];
    Vec3 normals[3];
    for (unsigned k = 0; k < 3; ++k) {
      // Assimp numbers its vertices in its own way, so the index only serves to fetch values, and
      // nothing is compared with the model's numbering.
      const unsigned i = mesh->mFaces[f].mIndices[k];
      const Corner& want = corners[3 * f + k];
      const std::string where = "face " + std::to_string(f) + " corner " + std::to_string(k);
      xyz[k] = {mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z};
      normals[k] = {mesh->mNormals[i].x, mesh->mNormals[i].y, mesh->mNormals[i].z};
      expectNear(xyz[k], want.xyz, where);
      EXPECT_NEAR(mesh->mTextureCoords[0][i].x, want.u, kTolerance) << where;
      EXPECT_NEAR(mesh->mTextureCoords[0][i].y, want.v, kTolerance) << where;
      expectNear(normals[k], want.normal, where);
    }
    expectWoundWithTheNormals(xyz, normals, f);
  }
  // The mesh is part of the scene, so the release comes after its last use.
  aiReleaseImport(scene);
}

// The value after "Name:" on a line of `assimp info`.
std::string infoValue(const std::string& info, const std::string& name) {
  // The leading newline ties the name to the start of a line, so the same word further along a
  // line does not match.
  const std::size_t at = info.find("\n" + name + ":");
  if (at == std::string::npos) {
    return "(missing)";
  }
  // The offset skips the newline, the name and the colon. With "\nFaces:   12\n" found at 0, the
  // search starts at 7, passes three spaces and starts the value at 10, giving "12".
  const std::size_t start = info.find_first_not_of(' ', at + name.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}

TEST_P(ObjReaders, AssimpCommandLine) {
  const ProcessResult info = runProcess({"assimp", "info", obj, "-r"}, dir.string());
  ASSERT_TRUE(info.exited);
  ASSERT_EQ(info.status, 0) << info.out << info.err;
  // A raw import gives every corner a vertex of its own.
  EXPECT_EQ(infoValue(info.out, "Meshes"), "1");
  EXPECT_EQ(infoValue(info.out, "Faces"), std::to_string(model.triangles.size()));
  // Three vertices per triangle, however many of them coincide.
  EXPECT_EQ(infoValue(info.out, "Vertices"), std::to_string(corners.size()));
  EXPECT_EQ(infoValue(info.out, "Primitive Types"), "triangles");
}

TEST_P(ObjReaders, Blender) {
  // A missing program is no failure: the exec fails in the child, the status is 127, and the test
  // is skipped.
  if (runProcess({"blender", "--version"}, dir.string()).status != 0) {
    GTEST_SKIP() << "blender is not installed";
  }
  // Blender keeps only the positions that faces use, in file order.
  std::map<std::uint16_t, std::size_t> kept;
  for (const Corner& c : corners) {
    kept[c.position] = 0;
  }
  // The map runs through its keys in ascending order, so each used position gets its rank, counted
  // from 1. If faces use only positions 0, 2 and 5, these become 1, 2 and 3.
  std::size_t rank = 0;
  for (auto& entry : kept) {
    entry.second = ++rank;
  }
  std::ostringstream expected;
  // Nine significant digits are enough to bring back any float exactly, so the text adds no
  // rounding of its own.
  expected.precision(9);
  // The first line holds the two counts. Each further line is one corner in file order, with nine
  // values: rank, position, texture coordinate and normal.
  expected << kept.size() << ' ' << model.triangles.size() << '\n';
  for (const Corner& c : corners) {
    expected << kept[c.position] << ' ' << c.xyz[0] << ' ' << c.xyz[1] << ' ' << c.xyz[2] << ' '
             << c.u << ' ' << c.v << ' ' << c.normal[0] << ' ' << c.normal[1] << ' ' << c.normal[2]
             << '\n';
  }
  writeFile(dir / "expected.txt", expected.str());
  // The exit code option makes Blender end with 1 when the script raises an exception. The time
  // limit is 120 seconds instead of the default 60.
  const ProcessResult blender =
      runProcess({"blender", "-b", "--factory-startup", "--python-exit-code", "1", "--python",
                  std::string(SOURCE_DIR) + "/tests/readers/blender_check.py", "--", obj,
                  (dir / "expected.txt").string()},
                 dir.string(), {}, 120);
  EXPECT_TRUE(blender.exited);
  EXPECT_EQ(blender.status, 0) << blender.out << blender.err;
  // Status 0 alone is not enough: the output must also hold these words.
  EXPECT_NE(blender.out.find("as expected"), std::string::npos) << blender.out << blender.err;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ObjReaders, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) {
                           // The name becomes part of the test's name, so it must be unique among
                           // the shapes and hold only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

}  // namespace
