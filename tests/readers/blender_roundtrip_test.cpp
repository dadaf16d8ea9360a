// The way back as a modder takes it: the converter's OBJ file imported into
// Blender and exported with Blender's own exporter (which numbers texture
// coordinates and normals apart), written back with obj2beetle and converted
// again. Corner by corner the result is the original model: positions and
// texture coordinates to 1e-5, normals to a unit of the fourth decimal, the
// last one Blender writes.
#include <array>
#include <cmath>

#include "model/byte_order.h"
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

class InBlender : public Converter {
 protected:
  bool haveBlender() { return runProcess({"blender", "--version"}, dir.string()).status == 0; }

  // Converts `model` to car.obj, has Blender run `script` on it (which
  // writes edited.obj), and writes that back with car.inf as its template:
  // back.inf and its companions. What obj2beetle did, or what Blender did
  // when it failed.
  ProcessResult editedAndWrittenBack(const GeneratedModel& model, const char* script) {
    writeModel(dir / "car", encodeModel(model));
    EXPECT_EQ(run({"car.inf"}).out, "");
    const ProcessResult blender =
        runProcess({"blender", "-b", "--factory-startup", "--python-exit-code", "1", "--python",
                    std::string(SOURCE_DIR) + "/tests/readers/" + script, "--",
                    (dir / "car.obj").string(), (dir / "edited.obj").string()},
                   dir.string(), {}, 120);
    if (blender.status != 0) {
      ADD_FAILURE() << "Blender failed: " << blender.out << blender.err;
      return blender;
    }
    return runProcess({OBJ2BEETLE_PATH, "edited.obj", "back.inf", "car.inf"}, dir.string());
  }
};

class ThroughBlender : public InBlender, public testing::WithParamInterface<Model> {};

TEST_P(ThroughBlender, TheModelComesBack) {
  if (!haveBlender()) {
    GTEST_SKIP() << "blender is not installed";
  }
  const ProcessResult back = editedAndWrittenBack(GetParam().make(), "blender_export.py");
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

// A model file set's positions and triangles, read from its files.
struct Triangles {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<std::array<std::uint16_t, 3>> corners;
  std::vector<std::uint32_t> values;
};

Triangles trianglesOf(const fs::path& stem) {
  Triangles t;
  const std::string ver = readFile(stem.string() + ".ver");
  const std::string tri = readFile(stem.string() + ".tri");
  const auto* v = reinterpret_cast<const std::uint8_t*>(ver.data());
  for (std::uint32_t at = 0; at + 20 <= ver.size();) {
    for (int k = 0; k < 5; ++k) {
      const float value = readF32(v, at);
      if (k < 3) {
        t.positions.push_back(value);
      }
    }
  }
  const auto* r = reinterpret_cast<const std::uint8_t*>(tri.data());
  for (std::uint32_t at = 0; at + 16 <= tri.size();) {
    std::array<std::uint16_t, 3> corner;
    for (int k = 0; k < 3; ++k) {
      corner[k] = readU16(r, at);
      readU16(r, at);
    }
    t.corners.push_back(corner);
    t.values.push_back(readU32(r, at));
  }
  return t;
}

// Whether `p` lies on triangle f of `t`, to within `tolerance`.
bool liesOn(const Triangles& t, std::size_t f, const std::array<double, 3>& p, double tolerance) {
  std::array<std::array<double, 3>, 3> c;
  for (int k = 0; k < 3; ++k) {
    for (int axis = 0; axis < 3; ++axis) {
      c[k][axis] = t.positions[3 * t.corners[f][k] + axis];
    }
  }
  const auto sub = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  const auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                 a[0] * b[1] - a[1] * b[0]};
  };
  const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const std::array<double, 3> n = cross(sub(c[1], c[0]), sub(c[2], c[0]));
  const double length = std::sqrt(dot(n, n));
  if (length == 0 || std::abs(dot(sub(p, c[0]), n)) / length > tolerance) {
    return false;
  }
  // On the inner side of each edge, seen along the normal.
  for (int k = 0; k < 3; ++k) {
    const std::array<double, 3> edge = sub(c[(k + 1) % 3], c[k]);
    if (dot(cross(edge, sub(p, c[k])), n) / length < -tolerance * std::sqrt(dot(edge, edge))) {
      return false;
    }
  }
  return true;
}

// An edit in Blender that reorders the faces (two materials) and splits one
// (a subdivision): every triangle written back carries the value of the
// template triangle it lies on.
TEST_F(InBlender, ValuesFollowTheirTriangles) {
  if (!haveBlender()) {
    GTEST_SKIP() << "blender is not installed";
  }
  const ProcessResult back = editedAndWrittenBack(makeCube(), "blender_edit.py");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_NE(back.err.find(" split from one, 0 new ones take their nearest's, 0 in doubt\n"),
            std::string::npos)
      << back.err;

  const Triangles original = trianglesOf(dir / "car");
  const Triangles written = trianglesOf(dir / "back");
  ASSERT_GT(written.values.size(), original.values.size()) << "nothing was subdivided";
  bool reordered = false;
  for (std::size_t f = 0; f < written.values.size(); ++f) {
    std::array<double, 3> centre = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      for (int axis = 0; axis < 3; ++axis) {
        centre[axis] += written.positions[3 * written.corners[f][k] + axis] / 3.0;
      }
    }
    bool found = false;
    for (std::size_t g = 0; g < original.values.size() && !found; ++g) {
      found = liesOn(original, g, centre, 1e-5) && written.values[f] == original.values[g];
    }
    EXPECT_TRUE(found) << "triangle " << f << " (value " << written.values[f]
                       << ") lies on no template triangle of its value";
    reordered =
        reordered || (f < original.values.size() && written.values[f] != original.values[f]);
  }
  EXPECT_TRUE(reordered) << "Blender kept the order: the test shows nothing";
}

// The buggy scaled along x and a wheel moved out in Blender: no triangle lies
// where it lay, but every one written back, moved back by hand, lies on a
// template triangle of its value, found by its texture coordinates.
TEST_F(InBlender, ValuesSurviveAScaleAndAWheelMoved) {
  if (!haveBlender()) {
    GTEST_SKIP() << "blender is not installed";
  }
  const ProcessResult back = editedAndWrittenBack(makeBuggy(), "blender_move.py");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_NE(back.err.find(" 0 split from one, 0 new ones take their nearest's, 0 in doubt\n"),
            std::string::npos)
      << back.err;

  const Triangles original = trianglesOf(dir / "car");
  const Triangles written = trianglesOf(dir / "back");
  ASSERT_EQ(written.values.size(), original.values.size());
  for (std::size_t f = 0; f < written.values.size(); ++f) {
    std::array<double, 3> centre = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      for (int axis = 0; axis < 3; ++axis) {
        centre[axis] += written.positions[3 * written.corners[f][k] + axis] / 3.0;
      }
    }
    // Moved back: the wheel in, then the scale undone.
    if (centre[1] > 1.3 && centre[0] > 0) {
      centre[1] -= 0.5;
    }
    centre[0] /= 1.1;
    bool found = false;
    for (std::size_t g = 0; g < original.values.size() && !found; ++g) {
      found = liesOn(original, g, centre, 1e-4) && written.values[f] == original.values[g];
    }
    EXPECT_TRUE(found) << "triangle " << f << " (value " << written.values[f]
                       << ") lies on no template triangle of its value";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ThroughBlender,
    testing::Values(Model{"Cube", makeCube}, Model{"Sphere", [] { return makeSphere(12, 24); }},
                    Model{"TorusWithAttributesApart",
                          [] { return withAttributesApart(makeTorus(12, 16)); }}),
    [](const testing::TestParamInfo<Model>& info) { return std::string(info.param.name); });

}  // namespace
