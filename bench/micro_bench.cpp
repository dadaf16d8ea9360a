// Micro-benchmarks: the converter's coordinate formatting against snprintf
// and a bare std::to_chars, and the loader's decoding of a model in memory.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <sstream>

#include "model/file_system_memory.h"
#include "model/mesh.h"
#include "model/whole_file.h"
#include "obj/number_format.h"
#include "tools/model_generator.h"

namespace {

// Coordinates as a model holds them: mostly within a few units of zero.
std::vector<float> sampleCoordinates() {
  std::mt19937 random(7);
  std::normal_distribution<float> spread(0.0f, 3.0f);
  std::vector<float> values(4096);
  for (float& v : values) {
    v = spread(random);
  }
  return values;
}

void formatCoordinateOwn(benchmark::State& state) {
  const std::vector<float> values = sampleCoordinates();
  char text[kMaxCoordinateLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatCoordinate(text, values[i++ & 4095]));
  }
}
BENCHMARK(formatCoordinateOwn);

void formatCoordinateSnprintf(benchmark::State& state) {
  const std::vector<float> values = sampleCoordinates();
  char text[400];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        std::snprintf(text, sizeof text, "%.6f", static_cast<double>(values[i++ & 4095])));
  }
}
BENCHMARK(formatCoordinateSnprintf);

void formatCoordinateToChars(benchmark::State& state) {
  const std::vector<float> values = sampleCoordinates();
  char text[kMaxCoordinateLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text,
                                           static_cast<double>(values[i++ & 4095]),
                                           std::chars_format::fixed, 6));
  }
}
BENCHMARK(formatCoordinateToChars);

// Reading and decoding the three companions of a 65,536-vertex model.
void loadModel(benchmark::State& state) {
  const ModelFiles model = encodeModel(makeTorus(256, 256));
  MemoryFileSystem files;
  files.files = {
      {"t.inf", model.inf}, {"t.ver", model.ver}, {"t.nor", model.nor}, {"t.tri", model.tri}};
  std::ostringstream messages;
  Io io{files, messages};
  for (auto _ : state) {
    ByteSource source;
    readWholeFile(io, "t.inf", source.bytes, source.byteCount);
    Mesh mesh;
    mesh.load(io, source, "", "t");
    benchmark::DoNotOptimize(mesh.faceValues.get());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(model.ver.size() + model.nor.size() + model.tri.size()));
}
BENCHMARK(loadModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
