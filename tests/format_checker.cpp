// format_checker: compares the coordinate formatter with the C library's
// "%.6f" (exact, ties to even) on float bit patterns, spread over every core.
//
//   format_checker [STEP]
//
// STEP 1 tries all 2^32 patterns; a larger STEP tries one pattern in each run
// of STEP (at a place that moves from run to run, so that the low bits vary
// too), which with a STEP of 256 or less still reaches every exponent with
// both signs. Every NaN must give "nan". Exits 1 on the first mismatches,
// which it prints.
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "obj/number_format.h"

namespace {

std::atomic<std::uint64_t> mismatches{0};
std::mutex printing;

// Where in its run of `step` patterns run number `run` is tried.
std::uint64_t offsetIn(std::uint64_t run, std::uint64_t step) {
  return step == 1 ? 0 : (run * 0x9E3779B97F4A7C15u >> 40) % step;
}

void check(std::uint64_t firstRun, std::uint64_t endRun, std::uint64_t step) {
  char own[kMaxCoordinateLength];
  char expected[400];
  for (std::uint64_t run = firstRun; run < endRun; ++run) {
    const auto bits = static_cast<std::uint32_t>(run * step + offsetIn(run, step));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const char* end = formatCoordinate(own, value);
    int length;
    if (std::isnan(value)) {
      std::memcpy(expected, "nan", 4);
      length = 3;
    } else {
      length = std::snprintf(expected, sizeof expected, "%.6f", static_cast<double>(value));
    }
    if (end - own != length || std::memcmp(own, expected, static_cast<std::size_t>(length)) != 0) {
      if (mismatches.fetch_add(1) < 20) {
        const std::lock_guard<std::mutex> lock(printing);
        std::printf("0x%08x: \"%.*s\", expected \"%s\"\n", static_cast<unsigned>(bits),
                    static_cast<int>(end - own), own, expected);
      }
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::uint64_t step = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  if (step == 0 || step > (std::uint64_t{1} << 32)) {
    std::fprintf(stderr, "usage: format_checker [STEP]\n");
    return 2;
  }
  std::setlocale(LC_ALL, "C");
  const std::uint64_t runs = ((std::uint64_t{1} << 32) + step - 1) / step;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Many more slices than threads, so that a slow one does not hold the rest.
  const std::uint64_t slices = std::uint64_t{threads} * 64;
  std::atomic<std::uint64_t> next{0};
  const auto work = [&] {
    for (std::uint64_t slice; (slice = next.fetch_add(1)) < slices;) {
      check(runs * slice / slices, runs * (slice + 1) / slices, step);
    }
  };
  // This thread is one of the workers, so that a build without threads
  // (WebAssembly) checks all the same.
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) {
    workers.emplace_back(work);
  }
  work();
  for (std::thread& worker : workers) {
    worker.join();
  }
  std::printf("format_checker: %llu patterns (one in %llu) on %u threads, %llu mismatches\n",
              static_cast<unsigned long long>(runs), static_cast<unsigned long long>(step), threads,
              static_cast<unsigned long long>(mismatches.load()));
  return mismatches.load() == 0 ? 0 : 1;
}
