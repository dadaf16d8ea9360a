// make_fuzz_seeds DIR: writes the fuzzer's seed corpus, made by the model
// generator: whole models, and models with a file missing, empty or cut.
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/model_generator.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
    return 2;
  }
  using Files = std::vector<std::optional<std::string>>;
  std::vector<Files> seeds;
  for (const ModelFileBytes& m : {encodeModel(makeCube()), encodeModel(makeSphere(2, 3))}) {
    seeds.push_back({m.inf, m.ver, m.nor, m.tri});
    seeds.push_back({m.inf, std::nullopt, m.nor, m.tri});
    // Present with length 0, unlike the nullopt above, which joinFuzzInput writes as kMissingFile.
    seeds.push_back({m.inf, m.ver, std::string(), m.tri});
    // One byte short, so the last triangle record is incomplete while the header still counts it.
    seeds.push_back({m.inf, m.ver, m.nor, m.tri.substr(0, m.tri.size() - 1)});
    seeds.push_back({m.inf + "tail", m.ver + "x", m.nor, m.tri});
  }
  seeds.push_back({encodeHeader(0, 0), std::nullopt, std::nullopt, std::nullopt});
  // Three bytes are fewer than the 8 of a header, so the loader fuzzer expects no OBJ from this
  // seed.
  seeds.push_back({std::string("\x01\x02\x03", 3), std::nullopt, std::nullopt, std::nullopt});
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    // Five seeds for each of two models and the two single ones give seed-0 to seed-11.
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
    const std::string input = joinFuzzInput(seeds[i]);
    // Binary mode keeps Windows from writing a 0x0A byte as CR LF, which would put the lengths out
    // of step.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    if (!out) {
      std::fprintf(stderr, "make_fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
