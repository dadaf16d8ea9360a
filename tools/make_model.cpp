// make_model: writes a generated model file set.
//   make_model cube STEM
//   make_model sphere RINGS SEGMENTS STEM
//   make_model torus RINGS SEGMENTS STEM    (RINGS × SEGMENTS vertices)
//   make_model scatter VERTICES SEED STEM   (points over ±500, every digit)
//   make_model extremes STEM                (values at the formatter's edges)
//   make_model buggy STEM                   (six parts apart, a value per triangle)
// STEM is the path without extension; STEM.inf, .ver, .nor and .tri are made.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/model_generator.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: make_model cube STEM | make_model sphere|torus RINGS SEGMENTS STEM\n"
               "       make_model scatter VERTICES SEED STEM | make_model extremes STEM\n"
               "       make_model buggy STEM\n");
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string shape = argc > 1 ? argv[1] : "";
  GeneratedModel model;
  std::string stem;
  if (shape == "cube" && argc == 3) {
    model = makeCube();
    stem = argv[2];
  } else if (shape == "buggy" && argc == 3) {
    model = makeBuggy();
    stem = argv[2];
  } else if (shape == "extremes" && argc == 3) {
    model = makeExtremes();
    stem = argv[2];
  } else if (shape == "sphere" && argc == 5) {
    const unsigned long rings = std::strtoul(argv[2], nullptr, 10);
    const unsigned long segments = std::strtoul(argv[3], nullptr, 10);
    if (rings < 2 || segments < 3 || (rings + 1) * (segments + 1) > 65536) {
      return usage();
    }
    model = makeSphere(static_cast<std::uint32_t>(rings), static_cast<std::uint32_t>(segments));
    stem = argv[4];
  } else if (shape == "torus" && argc == 5) {
    const unsigned long rings = std::strtoul(argv[2], nullptr, 10);
    const unsigned long segments = std::strtoul(argv[3], nullptr, 10);
    if (rings < 3 || segments < 3 || rings * segments > 0x7FFFFFFF) {
      return usage();
    }
    model = makeTorus(static_cast<std::uint32_t>(rings), static_cast<std::uint32_t>(segments));
    stem = argv[4];
  } else if (shape == "scatter" && argc == 5) {
    const unsigned long vertices = std::strtoul(argv[2], nullptr, 10);
    if (vertices < 3 || vertices > 65536) {
      return usage();
    }
    model = makeScatter(static_cast<std::uint32_t>(vertices),
                        static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    stem = argv[4];
  } else {
    return usage();
  }
  if (!writeModelFiles(encodeModel(model), stem)) {
    std::fprintf(stderr, "make_model: cannot write %s.*\n", stem.c_str());
    return 1;
  }
  return 0;
}
