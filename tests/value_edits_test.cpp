// The triangles' values of a model written back after the edits a modder
// makes (moved, scaled, turned, mirrored, a part moved alone, texture
// coordinates dropped or laid out again, positions rounded, parts added):
// every value is right, or counted in doubt; and where the file shows the
// answer plainly, every value is right and none is in doubt.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <tuple>

#include "model/byte_order.h"
#include "model/file_system_memory.h"
#include "model/mesh.h"
#include "model/open_model.h"
#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "tests/test_file_system.h"
#include "tests/triangle_values.h"
#include "tools/hostile_inputs.h"
#include "tools/model_generator.h"

namespace {

// The converter's OBJ text of a model, made in memory.
std::string convertedObj(const ModelFileBytes& set) {
  MemoryFileSystem memory;
  putModelFiles(set, "m", memory.files);
  std::ostringstream messages;
  Report report(messages);
  Io io{memory, report};
  Mesh mesh;
  EXPECT_TRUE(openModel(io, "m.inf", mesh));
  mesh.writeObj(io, "m.obj");
  return memory.files["m.obj"];
}

// Turns p by `degrees` about the axis (x, y, z) through `centre`.
void turn(double* p, double x, double y, double z, double degrees,
          const double centre[3] = nullptr) {
  const double length = std::sqrt(x * x + y * y + z * z);
  const double k[3] = {x / length, y / length, z / length};
  const double angle = degrees * 3.14159265358979323846 / 180;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  double q[3];
  for (int axis = 0; axis < 3; ++axis) {
    q[axis] = p[axis] - (centre != nullptr ? centre[axis] : 0);
  }
  const double along = k[0] * q[0] + k[1] * q[1] + k[2] * q[2];
  const double across[3] = {k[1] * q[2] - k[2] * q[1], k[2] * q[0] - k[0] * q[2],
                            k[0] * q[1] - k[1] * q[0]};
  for (int axis = 0; axis < 3; ++axis) {
    p[axis] = q[axis] * c + across[axis] * s + k[axis] * along * (1 - c) +
              (centre != nullptr ? centre[axis] : 0);
  }
}

// How sure the values of an edit must come out.
enum class Sure {
  kAlways,   // every value right and none in doubt, the faces in order or not
  kInOrder,  // so with the faces in order; reordered, right or in doubt
  kNever,    // each value right or in doubt
};

// An edit of a model as an editor makes it, and how its OBJ file is written.
struct Edit {
  const char* name;
  GeneratedModel (*model)();
  Sure sure;
  // Each position moved, given its vertex number.
  std::function<void(double*, std::size_t)> move;
  // Each face's corners the other way round, as editors turn a mirrored
  // model right side out.
  bool mirror = false;
  // Each texture coordinate laid out again, given its vertex number.
  std::function<void(double*, std::size_t)> layOut = nullptr;
  // Faces added, with the values they should take.
  std::function<void(GeneratedModel&)> add = nullptr;
  bool withoutTextures = false;
  const char* positionFormat = "%.6f";
};

void PrintTo(const Edit& e, std::ostream* os) {
  *os << e.name;
}

// The OBJ text of an edit, and the values its triangles should take. With
// `reorder`, the faces are written in reverse order, every fifth deleted.
struct Written {
  std::string obj;
  std::vector<std::uint32_t> values;
};

Written written(const Edit& edit, bool reorder) {
  GeneratedModel model = edit.model();
  for (std::size_t k = 0; k < model.vertices.size(); ++k) {
    GeneratedVertex& v = model.vertices[k];
    double p[3] = {v.x, v.y, v.z};
    edit.move(p, k);
    v.x = static_cast<float>(p[0]);
    v.y = static_cast<float>(p[1]);
    v.z = static_cast<float>(p[2]);
    if (edit.layOut) {
      double uv[2] = {v.u, v.v};
      edit.layOut(uv, k);
      v.u = static_cast<float>(uv[0]);
      v.v = static_cast<float>(uv[1]);
    }
  }
  if (edit.mirror) {
    for (GeneratedTriangle& t : model.triangles) {
      std::swap(t.position[1], t.position[2]);
      std::swap(t.attribute[1], t.attribute[2]);
    }
  }
  if (edit.add) {
    edit.add(model);
  }
  if (reorder) {
    std::vector<GeneratedTriangle> kept;
    for (std::size_t k = model.triangles.size(); k-- > 0;) {
      if (k % 5 != 2) {
        kept.push_back(model.triangles[k]);
      }
    }
    model.triangles = kept;
  }
  Written result;
  for (const GeneratedTriangle& t : model.triangles) {
    result.values.push_back(t.value);
  }
  std::istringstream in(convertedObj(encodeModel(model)));
  for (std::string line; std::getline(in, line);) {
    line.pop_back();  // the CR
    if (line.rfind("v ", 0) == 0) {
      double p[3];
      char* next = nullptr;
      p[0] = std::strtod(line.c_str() + 2, &next);
      p[1] = std::strtod(next, &next);
      p[2] = std::strtod(next, &next);
      line = "v";
      for (const double x : p) {
        char text[64];
        std::snprintf(text, sizeof text, edit.positionFormat, x);
        line += std::string(" ") + text;
      }
    } else if (edit.withoutTextures && line.rfind("vt ", 0) == 0) {
      continue;
    } else if (edit.withoutTextures && line.rfind("f ", 0) == 0) {
      std::istringstream words(line.substr(2));
      line = "f";
      for (std::string corner; words >> corner;) {
        line +=
            ' ' + corner.substr(0, corner.find('/')) + "//" + corner.substr(corner.rfind('/') + 1);
      }
    }
    result.obj += line + "\n";
  }
  return result;
}

// The moves.
void scaleAlongX(double* p, std::size_t) {
  p[0] *= 1.1;
}
void scaleBy100(double* p, std::size_t) {
  for (int axis = 0; axis < 3; ++axis) {
    p[axis] *= 100;
  }
}
void moveAlongX(double* p, std::size_t) {
  p[0] += 0.37;
}
void moveALittle(double* p, std::size_t) {
  p[0] += 0.02;
  p[1] += 0.03;
  p[2] += 0.01;
}
void stay(double*, std::size_t) {}

// A part of a model of boxes of 24 vertices each: box `box`.
bool inBox(std::size_t vertex, std::size_t box) {
  return vertex / 24 == box;
}

// The symmetric buggy's front left wheel (its third box): moved to just
// before the rear axle, or turned a quarter about its own axle and moved so.
void frontLeftWheelMovedBack(double* p, std::size_t vertex) {
  if (inBox(vertex, 2)) {
    p[0] -= 1.9;
  }
}
void frontLeftWheelTurnedAndMovedBack(double* p, std::size_t vertex) {
  if (inBox(vertex, 2)) {
    const double axle[3] = {1.3, 1.05, 0.35};
    turn(p, 0, 1, 0, 90, axle);
    p[0] -= 1.9;
  }
}

// A spare of the symmetric buggy's front left wheel, on the roof: the same
// texture coordinates and the wheel's values.
void addSpareWheel(GeneratedModel& model) {
  const auto first = static_cast<std::uint16_t>(model.vertices.size());
  for (std::size_t k = 48; k < 72; ++k) {
    GeneratedVertex v = model.vertices[k];
    v.z += 1.5f;
    v.x -= 1.3f;
    model.vertices.push_back(v);
  }
  for (std::size_t t = 24; t < 36; ++t) {
    GeneratedTriangle copy = model.triangles[t];
    for (int k = 0; k < 3; ++k) {
      copy.position[k] = static_cast<std::uint16_t>(first + copy.position[k] - 48);
      copy.attribute[k] = static_cast<std::uint16_t>(first + copy.attribute[k] - 48);
    }
    model.triangles.push_back(copy);
  }
}

// Texture coordinates laid out again: squeezed and shifted, but for one
// vertex's, which lands on a coordinate the template shows (the first
// vertex's).
void layOutAgain(double* uv, std::size_t vertex) {
  if (vertex == 30) {
    uv[0] = 0.1f / 6 / 8;
    uv[1] = 0.1f / 8;
    return;
  }
  uv[0] = 0.9 * uv[0] + 0.05;
  uv[1] = 0.8 * uv[1] + 0.13;
}

// Each box moved on its own, and some corners' texture coordinates a
// millionth off.
void eachBoxMoved(double* p, std::size_t vertex) {
  const double box = static_cast<double>(vertex / 24);
  p[0] += 0.01 * box;
  p[1] -= 0.02 * box + 3;
  p[2] += 0.5;
}
void someCornersAMillionthOff(double* uv, std::size_t vertex) {
  if (vertex % 7 == 3) {
    uv[0] += 1e-6;
  }
}

GeneratedModel grid10() {
  return makeGrid(10);
}
GeneratedModel torus() {
  return makeTorus(16, 12);
}
GeneratedModel boxes() {
  return makeBoxes(200);
}

const Edit kEdits[] = {
    // The buggy: its right wheels show the left ones' texture.
    {"ScaledAlongX", makeBuggy, Sure::kAlways, scaleAlongX},
    {"ScaledEvenly", makeBuggy, Sure::kAlways,
     [](double* p, std::size_t) {
       for (int axis = 0; axis < 3; ++axis) {
         p[axis] *= 0.5;
       }
     }},
    {"TurnedAQuarter", makeBuggy, Sure::kAlways,
     [](double* p, std::size_t) { turn(p, 0, 0, 1, 90); }},
    {"TurnedAboutASlantedAxis", makeBuggy, Sure::kAlways,
     [](double* p, std::size_t) { turn(p, 1, 2, 3, 30); }},
    {"Mirrored", makeBuggy, Sure::kAlways, [](double* p, std::size_t) { p[0] = -p[0]; }, true},
    {"Moved", makeBuggy, Sure::kAlways,
     [](double* p, std::size_t) {
       p[0] += 100;
       p[2] -= 50;
     }},
    // The front left wheel (the second box) moved out alone.
    {"OneWheelMovedOut", makeBuggy, Sure::kInOrder,
     [](double* p, std::size_t vertex) { p[1] += inBox(vertex, 1) ? 0.5 : 0; }},
    // Written without texture coordinates: nothing rides along with a move
    // but the faces' order.
    {"ScaledWithoutTextures", makeBuggy, Sure::kInOrder, scaleAlongX, false, nullptr, nullptr,
     true},
    {"ScaledBy100WithoutTextures", makeBuggy, Sure::kInOrder, scaleBy100, false, nullptr, nullptr,
     true},
    {"GridMovedWithoutTextures", grid10, Sure::kInOrder, moveAlongX, false, nullptr, nullptr, true},
    // Texture coordinates laid out again, one of them by chance a template
    // one, and the model moved a little.
    {"TexturesLaidOutAgain", makeBuggy, Sure::kInOrder, moveALittle, false, layOutAgain},
    // Boxes moved each on its own, some texture coordinates a millionth off.
    {"EachPartMoved", boxes, Sure::kInOrder, eachBoxMoved, false, someCornersAMillionthOff},
    // Positions rounded by writers that print fewer digits, no texture
    // coordinates.
    {"RoundedToSixDigits", torus, Sure::kInOrder, stay, false, nullptr, nullptr, true, "%.6g"},
    {"RoundedToThreeDecimals", torus, Sure::kInOrder, stay, false, nullptr, nullptr, true, "%.3f"},
    // The symmetric buggy: its halves and its four wheels share texture
    // coordinates, only the spoiler's are its own.
    {"SymmetricTurnedHalfAboutZ", makeSymmetricBuggy, Sure::kInOrder,
     [](double* p, std::size_t) { turn(p, 0, 0, 1, 180); }},
    {"SymmetricTurnedHalfAboutY", makeSymmetricBuggy, Sure::kInOrder,
     [](double* p, std::size_t) { turn(p, 0, 1, 0, 180); }},
    {"SymmetricTurnedAQuarter", makeSymmetricBuggy, Sure::kInOrder,
     [](double* p, std::size_t) { turn(p, 0, 0, 1, 90); }},
    {"SymmetricMirrored", makeSymmetricBuggy, Sure::kInOrder,
     [](double* p, std::size_t) { p[0] = -p[0]; }, true},
    {"WheelMovedBack", makeSymmetricBuggy, Sure::kInOrder, frontLeftWheelMovedBack},
    {"WheelTurnedAndMovedBack", makeSymmetricBuggy, Sure::kInOrder,
     frontLeftWheelTurnedAndMovedBack},
    {"SpareWheelAdded", makeSymmetricBuggy, Sure::kNever, stay, false, nullptr, addSpareWheel},
};

// The way back of an OBJ text over a template: the values written, what
// decided each, and what was said.
struct WrittenBack {
  std::vector<std::uint32_t> values;
  ValueOrigins origins;
  std::string said;
};

WrittenBack writeBack(const GeneratedModel& from, const std::string& obj) {
  TestFileSystem files;
  putModelFiles(encodeModel(from), "old", files.files);
  files.files["car.obj"] = obj;
  const std::vector<std::string> words = {"obj2beetle", "car.obj", "new.inf", "old.inf"};
  const Arguments argv(words);
  std::ostringstream output;
  std::ostringstream errors;
  Report report(errors);
  Io io{files, report};
  WrittenBack back;
  EXPECT_EQ(runObj2Beetle(argv.count(), argv.values(), io, output), 0) << errors.str();
  back.values = valuesOf(files.files["new.tri"]);
  back.origins = report.values;
  back.said = errors.str();
  return back;
}

class Edits : public testing::TestWithParam<std::tuple<Edit, bool>> {};

TEST_P(Edits, KeepEveryValueOrSayItIsInDoubt) {
  const auto& [edit, reorder] = GetParam();
  const Written obj = written(edit, reorder);
  const WrittenBack back = writeBack(edit.model(), obj.obj);
  const std::vector<std::uint32_t>& values = back.values;
  const std::vector<Evidence>& evidence = back.origins.evidence;
  ASSERT_EQ(values.size(), obj.values.size());
  ASSERT_EQ(evidence.size(), obj.values.size());
  std::size_t wrong = 0;
  std::size_t uncounted = 0;
  for (std::size_t f = 0; f < values.size(); ++f) {
    if (values[f] != obj.values[f]) {
      ++wrong;
      uncounted += evidence[f] == Evidence::kInDoubt ? 0 : 1;
      EXPECT_EQ(evidence[f], Evidence::kInDoubt)
          << "triangle " << f << " took " << values[f] << " for " << obj.values[f] << " by "
          << static_cast<int>(evidence[f]);
    }
  }
  EXPECT_EQ(uncounted, 0u) << wrong << " wrong\n" << back.said;
  const bool sure = edit.sure == Sure::kAlways || (edit.sure == Sure::kInOrder && !reorder);
  if (sure) {
    EXPECT_EQ(wrong, 0u) << back.said;
    EXPECT_EQ(back.origins.doubt, 0u) << back.said;
    EXPECT_EQ(back.said.find("in doubt ("), std::string::npos) << back.said;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Edits, testing::Combine(testing::ValuesIn(kEdits), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Edit, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Reordered" : "");
                         });

// The buggy scaled, then each of its triangles cut in three at its centre
// (a new position, texture coordinate and normal there): each piece lies on
// the triangle it was cut from, once aligned, and takes its value.
TEST(ValueEdits, AScaledModelCutIntoPiecesKeepsItsValues) {
  const GeneratedModel buggy = makeBuggy();
  const std::string scaled = written(kEdits[0], false).obj;
  // The positions as scaled, read back, and the texture coordinates.
  std::vector<std::array<double, 3>> positions;
  std::vector<std::array<double, 2>> textures;
  std::string lines;
  std::string faces;
  std::istringstream in(scaled);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "v") {
      std::array<double, 3> p;
      words >> p[0] >> p[1] >> p[2];
      positions.push_back(p);
    } else if (word == "vt") {
      std::array<double, 2> t;
      words >> t[0] >> t[1];
      textures.push_back(t);
    }
    (word == "f" ? faces : lines) += line + "\n";
  }
  std::istringstream faceLines(faces);
  std::string cut;
  std::size_t middle = positions.size();
  std::vector<std::uint32_t> expected;
  for (std::string line; std::getline(faceLines, line); ++middle) {
    std::istringstream words(line.substr(2));
    std::size_t corner[3];
    char slash;
    std::size_t again;
    for (std::size_t& c : corner) {
      words >> c >> slash >> again >> slash >> again;
    }
    double p[3] = {0, 0, 0};
    double t[2] = {0, 0};
    for (const std::size_t c : corner) {
      for (int axis = 0; axis < 3; ++axis) {
        p[axis] += positions[c - 1][axis] / 3;
      }
      t[0] += textures[c - 1][0] / 3;
      t[1] += textures[c - 1][1] / 3;
    }
    char text[200];
    std::snprintf(text, sizeof text, "v %.6f %.6f %.6f\nvt %.6f %.6f\nvn 0 0 1\n", p[0], p[1], p[2],
                  t[0], t[1]);
    lines += text;
    const std::string m = std::to_string(middle + 1);
    for (int k = 0; k < 3; ++k) {
      const std::string a = std::to_string(corner[k]);
      const std::string b = std::to_string(corner[(k + 1) % 3]);
      cut += "f " + a + '/' + a + '/' + a + ' ' + b + '/' + b + '/' + b + ' ' + m + '/' + m + '/' +
             m + "\n";
      expected.push_back(buggy.triangles[expected.size() / 3].value);
    }
  }
  const WrittenBack back = writeBack(buggy, lines + cut);
  EXPECT_EQ(back.said,
            "obj2beetle: car.obj: values: 0 triangles as in the template, 0 by their texture "
            "coordinates, 0 by the faces' order, 216 split from one, 0 new ones take their "
            "nearest's, 0 in doubt\n");
  EXPECT_EQ(back.values, expected);
}

// New triangles that lie on a long template sliver, the first among 2,000
// others that pass 6 away and whose boxes all hold it, their centres nearer
// than the sliver's: each takes that sliver's value, found exactly, not one
// passing by.
TEST(ValueEdits, ATriangleOnASliverAmongManyTakesItsValue) {
  const GeneratedModel slivers = sliversPassingBy(2000);
  const WrittenBack back =
      writeBack(slivers, convertedObj(encodeModel(slivers)) + onTheLastSliverObj());
  ASSERT_EQ(back.values.size(), 2001u + 64);
  for (std::size_t f = 2001; f < back.values.size(); ++f) {
    EXPECT_EQ(back.values[f], 2000u) << "triangle " << f;
    EXPECT_EQ(back.origins.evidence[f], Evidence::kLyingOn) << "triangle " << f;
  }
  EXPECT_EQ(back.origins.doubt, 0u) << back.said;
}

}  // namespace
