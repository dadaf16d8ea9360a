// The way back as a modder takes it: the converter's OBJ file imported into
// Blender and exported with Blender's own exporter (which numbers texture
// coordinates and normals apart), written back with obj2beetle and converted
// again. Corner by corner the result is the original model: positions and
// texture coordinates to 1e-5, normals to a unit of the fourth decimal, the
// last one Blender writes.
#include "obj/obj_reader.h"
#include "tests/converter_fixture.h"

namespace {

// Every triangle corner of an OBJ file: position, texture coordinate and
// normal, in the order of the faces and their corners.
std::vector<std::array<float, 8>> cornersOf(const std::string& text) {
  ObjData data;
  ObjError error;
  EXPECT_TRUE(readObj(text, data, error)) << error.line << ": " << error.what;
  std::vector<std::array<float, 8>> corners;
  for (const ObjCorner& c : data.corners) {
    const float* p = &data.positions[3 * (c.position - 1)];
    const float* t = &data.texCoords[2 * (c.texture - 1)];
    const float* n = &data.normals[3 * (c.normal - 1)];
    corners.push_back({p[0], p[1], p[2], t[0], t[1], n[0], n[1], n[2]});
  }
  return corners;
}

struct Model {
  const char* name;
  GeneratedModel (*make)();
};

void PrintTo(const Model& c, std::ostream* os) {
  *os << c.name;
}

class ThroughBlender : public Converter, public testing::WithParamInterface<Model> {};

TEST_P(ThroughBlender, TheModelComesBack) {
  if (runProcess({"blender", "--version"}, dir.string()).status != 0) {
    GTEST_SKIP() << "blender is not installed";
  }
  writeModel(dir / "car", encodeModel(GetParam().make()));
  ASSERT_EQ(run({"car.inf"}).out, "");
  const ProcessResult blender =
      runProcess({"blender", "-b", "--factory-startup", "--python-exit-code", "1", "--python",
                  std::string(SOURCE_DIR) + "/tests/readers/blender_export.py", "--",
                  (dir / "car.obj").string(), (dir / "edited.obj").string()},
                 dir.string(), {}, 120);
  ASSERT_EQ(blender.status, 0) << blender.out << blender.err;
  const ProcessResult back =
      runProcess({OBJ2BEETLE_PATH, "edited.obj", "back.inf", "car.inf"}, dir.string());
  ASSERT_EQ(back.status, 0) << back.err;
  ASSERT_EQ(run({"back.inf"}).out, "");

  const auto original = cornersOf(readFile(dir / "car.obj"));
  const auto again = cornersOf(readFile(dir / "back.obj"));
  ASSERT_EQ(again.size(), original.size());
  int faults = 0;
  for (std::size_t k = 0; k < original.size() && faults < 10; ++k) {
    for (int i = 0; i < 8; ++i) {
      // Blender writes normals with 4 decimals, from its own compact
      // encoding of them: they agree to a unit of the fourth decimal.
      const float tolerance = i < 5 ? 1e-5f : 1e-4f;
      if (std::abs(again[k][i] - original[k][i]) > tolerance) {
        ADD_FAILURE() << "corner " << k << ", value " << i << ": " << again[k][i] << " vs "
                      << original[k][i];
        ++faults;
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ThroughBlender,
    testing::Values(Model{"Cube", makeCube}, Model{"Sphere", [] { return makeSphere(12, 24); }},
                    Model{"TorusWithAttributesApart",
                          [] { return withAttributesApart(makeTorus(12, 16)); }}),
    [](const testing::TestParamInfo<Model>& info) { return std::string(info.param.name); });

}  // namespace
