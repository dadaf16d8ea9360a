// Micro-benchmarks: the converter's coordinate formatting against snprintf
// and a bare std::to_chars, and the loader's decoding of a model in memory.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <sstream>

#include "model/file_system_memory.h"
#include "model/mesh.h"
#include "model/open_model.h"
#include "obj/number_format.h"
#include "tools/model_generator.h"

namespace {

// Coordinates as a model holds them: mostly within a few units of zero.
std::vector<float> sampleCoordinates() {
  // The fixed seed gives every benchmark that calls this function the same values, so their times
  // compare the formatters and not the data.
  std::mt19937 random(7);
  std::normal_distribution<float> spread(0.0f, 3.0f);
  std::vector<float> values(4096);
  for (float& v : values) {
    v = spread(random);
  }
  return values;
}

// Coordinates spread uniformly over ±500 with every digit of a float.
std::vector<float> wideCoordinates() {
  std::mt19937 random(11);
  // Most values here have three digits before the point, where the normal samples mostly have one.
  std::uniform_real_distribution<float> spread(-500.0f, 500.0f);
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
    // The mask wraps the index without a division: 4096 & 4095 is 0. It works only while the
    // vector holds exactly 4096 values. DoNotOptimize keeps the otherwise unused result from being
    // optimised away.
    benchmark::DoNotOptimize(formatCoordinate(text, values[i++ & 4095]));
  }
}
BENCHMARK(formatCoordinateOwn);

void formatCoordinateOwnWide(benchmark::State& state) {
  const std::vector<float> values = wideCoordinates();
  char text[kMaxCoordinateLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatCoordinate(text, values[i++ & 4095]));
  }
}
BENCHMARK(formatCoordinateOwnWide);

// Face indices, 1 to 65536 as the writer makes them.
void formatIndex(benchmark::State& state) {
  std::mt19937 random(13);
  std::vector<std::uint32_t> values(4096);
  for (std::uint32_t& v : values) {
    // The remainder is 0 to 65535, so adding 1 gives 1 to 65536. The generator's 32-bit range is a
    // multiple of 65536, so no index is favoured.
    v = random() % 65536 + 1;
  }
  char text[kMaxUnsignedLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatUnsigned(text, values[i++ & 4095]));
  }
}
BENCHMARK(formatIndex);

void formatCoordinateSnprintf(benchmark::State& state) {
  const std::vector<float> values = sampleCoordinates();
  // Even the largest double needs only 318 bytes in this format, with sign and NUL, so no value is
  // cut short.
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
    // Fixed notation with precision 6 matches the "%.6f" of the snprintf benchmark, but to_chars
    // writes no terminating NUL.
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text,
                                           static_cast<double>(values[i++ & 4095]),
                                           std::chars_format::fixed, 6));
  }
}
BENCHMARK(formatCoordinateToChars);

// Reading and decoding the three companions of a 65,536-vertex model.
void loadModel(benchmark::State& state) {
  // The torus has 256 x 256 = 65,536 vertices. It is made and encoded before the loop, so neither
  // step is timed.
  const ModelFileBytes model = encodeModel(makeTorus(256, 256));
  MemoryFileSystem files;
  putModelFiles(model, "t", files.files);
  std::ostringstream messages;
  Report report(messages);
  Io io{files, report};
  for (auto _ : state) {
    // A fresh mesh for each iteration puts the allocation and release of its arrays inside the
    // measured time.
    Mesh mesh;
    openModel(io, "t.inf", mesh);
    benchmark::DoNotOptimize(mesh.faceValues.get());
  }
  // Throughput counts the three companions' bytes once per iteration; the header's bytes are left
  // out.
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations()) *
      static_cast<std::int64_t>(model.ver.size() + model.nor.size() + model.tri.size()));
}
BENCHMARK(loadModel)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
