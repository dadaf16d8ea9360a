// run_bench: times the whole conversion against its floor and its peers.
//
//   run_bench --converter PATH --floor PATH --iostream PATH --peak-memory PATH
//             [--obj2beetle PATH] [--runs N] [--work DIR] [--sizes LIST]
//             [--way-back TEXT]
// (--way-back times only the way back's hard inputs whose names hold TEXT,
// and leaves the last one's files in the work folder)
//
// For each size (1K, 10K, 65,536 and 1M vertices, twice as many triangles)
// and two kinds of model made by the generator (a torus, whose coordinates
// are short, and a scatter of vertices over ±500 with every digit of a
// float, as real models have) it times, interleaved and repeated, with
// medians:
//   converter  the converter itself;
//   floor      floor_writer, a program started the same way that reads the
//              finished OBJ file whole and writes it with one write() per
//              line into a new file, renamed over the old one once complete
//              (no conversion can do less and still hand every line to the
//              system as soon as it is complete, and replace an existing file
//              only by a complete one);
//   in place   the same floor writing the old file in place instead, emptied
//              first (what the converter did before it replaced files whole),
//              for the price of that safety;
//   iostream   the same text written with std::ofstream and std::endl;
//   assimp     `assimp export` of the converter's OBJ to OBJ, where assimp
//              is installed;
//   back       obj2beetle writing the converter's OBJ back as a model file
//              set (up to 65,536 vertices, the most a set holds), with the
//              model as its template;
//   reordered  the same with the faces in reverse order, as an editor may
//              write them, so that every value is found by its triangle's
//              place, none by its number;
//   scaled     the same with the model scaled by 1.1 along x, so that every
//              value is found by its texture coordinates, and the model
//              aligned with the template.
// Then the way back on inputs as hard as the formats allow (see
// tools/hostile_inputs.h), each timed against the normal case, obj2beetle
// writing back the converter's OBJ of the 65,536-vertex torus with its
// template, in the same runs, per byte of input (the OBJ file and the
// template's files), and its peak resident memory against its bound, 8
// times the input's bytes and 64 MiB.
// Times are medians; each ratio is the median of the ratios of the runs,
// which are interleaved. It first checks that the converter and the floor
// write identical bytes,
// and reports the converter's peak resident memory against its budget: the
// largest input file plus the arrays plus 2 MiB, above the resident memory
// of a run on an empty model (the program image and its libraries).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/hostile_inputs.h"
#include "tools/model_generator.h"

namespace {

struct Size {
  const char* name;
  std::uint32_t rings, segments;
};

const Size kSizes[] = {{"1K", 32, 32}, {"10K", 100, 100}, {"65,536", 256, 256}, {"1M", 1000, 1000}};

struct Kind {
  const char* name;
  GeneratedModel (*make)(const Size& size);
};

const Kind kKinds[] = {
    {"torus", [](const Size& size) { return makeTorus(size.rings, size.segments); }},
    {"scatter", [](const Size& size) { return makeScatter(size.rings * size.segments, 2026); }},
};

struct Timing {
  double seconds = 0;
  bool ok = false;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs a program with its output to `out` (a file, or /dev/null), and times
// it from its start to its end. posix_spawn starts it without copying this
// process's memory first, so that the size of the benchmark's own models
// does not weigh on the times.
Timing timeProgram(const std::vector<std::string>& args, const std::string& workDir,
                   const std::string& out = "/dev/null") {
  Timing timing;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  std::fflush(nullptr);
  const double start = now();
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) {
    return timing;
  }
  timing.seconds = now() - start;
  timing.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return timing;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The peak resident memory of one run of the converter, in KiB.
long peakMemory(const std::string& helper, const std::string& converter, const std::string& header,
                const std::string& workDir) {
  const std::string report = workDir + "/peak.txt";
  if (!timeProgram({helper, converter, header}, workDir, report).ok) {
    return -1;
  }
  return std::atol(readFile(report).c_str());
}

bool onPath(const char* program) {
  return timeProgram({"sh", "-c", std::string("command -v ") + program}, ".").ok;
}

// One input of the way back: its OBJ file, made whole or as the converter's
// OBJ of the template with `more` after it, and its template, if any.
struct WayBackCase {
  const char* name;
  std::string obj;
  bool withTemplate = false;
  GeneratedModel model;  // the template
  std::string more;
};

std::vector<WayBackCase> wayBackCases() {
  const auto alone = [](const char* name, std::string obj) {
    return WayBackCase{name, std::move(obj), false, GeneratedModel{}, std::string()};
  };
  const auto over = [](const char* name, std::string obj, GeneratedModel model, std::string more) {
    return WayBackCase{name, std::move(obj), true, std::move(model), std::move(more)};
  };
  const auto times = [](const std::string& text, std::size_t count) {
    std::string all;
    all.reserve(text.size() * count);
    for (std::size_t k = 0; k < count; ++k) {
      all += text;
    }
    return all;
  };
  // 28 faces of 100,000 corners, "1 2 3 1 2 3 ...".
  const std::string threeRound = repeatedCornersFaceObj(3, 100000);
  const std::size_t face = threeRound.find('f');
  const std::string longFaces = threeRound.substr(0, face) + times(threeRound.substr(face), 28);
  return {
      alone("one face of 16,002 corners, two zig-zags", zigzagFaceObj(16002)),
      alone("one face of 1,065,000 corners round 65,536", repeatedCornersFaceObj(65536, 1065000)),
      alone("one face of 1,065,000 corners over 70,000 positions",
            repeatedCornersFaceObj(70000, 1065000)),
      alone("a circle of 65,536 corners", circleFaceObj(65536, false)),
      alone("a star of 65,536 corners", circleFaceObj(65536, true)),
      alone("28 faces of 100,000 corners 1 2 3 1 2 3 ...", longFaces),
      over("the same over a torus of 65,536 vertices", longFaces, makeTorus(256, 256), ""),
      over("32,768 identical template triangles, moved", movedCopiesObj(32768),
           identicalTriangles(32768), ""),
      over("8,000 new triangles inside a sphere of 80,000", "", makeSphere(200, 200),
           trianglesInsideObj(8000)),
      over("a disk meshed anew over a fan of 65,000 slivers", diskGridObj(180), sliverFan(65000),
           ""),
      over("long faces above the centre of that fan", "", sliverFan(65000),
           facesAboveTheFanObj(500, 1000, 1300)),
      over("f a b c above the centre of that fan", "", sliverFan(65000),
           facesAboveTheFanObj(3, 3, 800000)),
      over("faces of 1,000 corners over 9 positions above it", "", sliverFan(65000),
           facesAboveTheFanObj(9, 1000, 250)),
      over("262,144 template triangles of colliding keys", "", collidingTriangleKeys(262144), ""),
      over("a template of 5,000,000 triangles, one new triangle",
           "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", manyTriangles(5000000), ""),
  };
}

// The bytes a way back reads: the OBJ file's and the template's files'.
double inputBytes(const std::string& work, const std::string& obj, const std::string& stem) {
  double bytes = static_cast<double>(readFile(work + "/" + obj).size());
  if (!stem.empty()) {
    for (const char* extension : kModelExtensions) {
      bytes += static_cast<double>(readFile(work + "/" + stem + extension).size());
    }
  }
  return bytes;
}

// Times obj2beetle on each hard input against the normal case, in turns,
// per byte of input, and takes its peak memory against its bound: 8 times
// the input's bytes and 64 MiB.
bool timeWayBack(const std::string& converter, const std::string& back,
                 const std::string& peakHelper, const std::string& work, int runs,
                 const std::string& only) {
  const auto command = [&](const std::string& obj, const std::string& templateHeader) {
    for (const char* extension : kModelExtensions) {
      unlink((work + "/back" + extension).c_str());
    }
    std::vector<std::string> words = {back, obj, "back.inf"};
    if (!templateHeader.empty()) {
      words.push_back(templateHeader);
    }
    return words;
  };
  const auto writeBack = [&](const std::string& obj, const std::string& templateHeader) {
    return timeProgram(command(obj, templateHeader), work);
  };
  if (!writeModelFiles(encodeModel(makeTorus(256, 256)), work + "/normal") ||
      !timeProgram({converter, "normal.inf"}, work).ok) {
    return false;
  }
  const double normalBytes = inputBytes(work, "normal.obj", "normal");
  std::printf("\n%-54s %8s %9s %9s %10s %9s %10s\n", "the way back on", "MB", "seconds", "normal",
              "÷ normal", "peak MiB", "bound MiB");
  std::printf("%-54s %8.1f\n", "(the normal case: a torus of 65,536 vertices)", normalBytes / 1e6);
  for (WayBackCase& c : wayBackCases()) {
    if (std::string(c.name).find(only) == std::string::npos) {
      continue;
    }
    const std::string stem = "hard";
    std::string header;
    if (c.withTemplate) {
      header = stem + "-template.inf";
      if (!writeModelFiles(encodeModel(c.model), work + "/" + stem + "-template")) {
        return false;
      }
      if (c.obj.empty()) {
        if (!timeProgram({converter, header}, work).ok) {
          return false;
        }
        c.obj = readFile(work + "/" + stem + "-template.obj") + c.more;
      }
    }
    std::ofstream(work + "/" + stem + ".obj", std::ios::binary) << c.obj;
    const double bytes = inputBytes(work, stem + ".obj", c.withTemplate ? stem + "-template" : "");
    std::vector<double> seconds, normal, ratios;
    for (int run = 0; run < runs; ++run) {
      const double n = writeBack("normal.obj", "normal.inf").seconds;
      const double h = writeBack(stem + ".obj", header).seconds;
      seconds.push_back(h);
      normal.push_back(n);
      ratios.push_back((h / bytes) / (n / normalBytes));
    }
    std::vector<std::string> peak = {peakHelper};
    const std::vector<std::string> words = command(stem + ".obj", header);
    peak.insert(peak.end(), words.begin(), words.end());
    const std::string report = work + "/peak.txt";
    // A run that refuses its input (as too many vertices) has no peak here.
    char peakMiB[32] = "refused";
    if (timeProgram(peak, work, report).ok) {
      std::snprintf(peakMiB, sizeof peakMiB, "%.0f",
                    static_cast<double>(std::atol(readFile(report).c_str())) / 1024);
    }
    std::printf("%-54s %8.1f %8.3fs %8.3fs %9.1fx %9s %10.0f\n", c.name, bytes / 1e6,
                median(seconds), median(normal), median(ratios), peakMiB,
                8 * bytes / (1 << 20) + 64);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string converter, floorWriter, iostreamWriter, peakHelper, back, work = "bench-work";
  std::string sizes = "1K,10K,65536,1M";
  std::string onlyWayBack;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--converter") {
      converter = argv[i + 1];
    } else if (flag == "--floor") {
      floorWriter = argv[i + 1];
    } else if (flag == "--obj2beetle") {
      back = argv[i + 1];
    } else if (flag == "--iostream") {
      iostreamWriter = argv[i + 1];
    } else if (flag == "--peak-memory") {
      peakHelper = argv[i + 1];
    } else if (flag == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (flag == "--work") {
      work = argv[i + 1];
    } else if (flag == "--sizes") {
      sizes = argv[i + 1];
    } else if (flag == "--way-back") {
      onlyWayBack = argv[i + 1];
    }
  }
  if (converter.empty() || floorWriter.empty() || iostreamWriter.empty() || peakHelper.empty()) {
    std::fprintf(
        stderr,
        "usage: run_bench --converter PATH --floor PATH --iostream PATH --peak-memory PATH "
        "[--obj2beetle PATH] [--runs N] [--work DIR] [--sizes 1K,10K,65536,1M]\n"
        "       [--way-back TEXT]\n");
    return 2;
  }
  mkdir(work.c_str(), 0755);
  if (!onlyWayBack.empty()) {
    return timeWayBack(converter, back, peakHelper, work, runs, onlyWayBack) ? 0 : 1;
  }
  const bool haveAssimp = onPath("assimp");

  // The program image and its libraries: a run on an empty model.
  writeModelFiles({encodeHeader(0, 0), "", "", ""}, work + "/empty");
  const long baselineKb = peakMemory(peakHelper, converter, "empty.inf", work);

  std::printf("%-8s %-8s %9s %11s %10s %10s %9s %9s %9s %9s %9s %9s %9s %10s %10s %10s\n",
              "vertices", "model", "lines", "bytes", "converter", "floor", "conv/flr", "conv/inpl",
              "ios/conv", "asmp/conv", "back/conv", "reord/conv", "scal/conv", "us/line",
              "peak KiB", "budget KiB");
  for (const Size& size : kSizes) {
    for (const Kind& kind : kKinds) {
      std::string key = size.name;
      key.erase(std::remove(key.begin(), key.end(), ','), key.end());
      if (sizes.find(key) == std::string::npos) {
        continue;
      }
      const std::string stem = std::string(kind.name) + key;
      const GeneratedModel model = kind.make(size);
      const ModelFileBytes files = encodeModel(model);
      if (!writeModelFiles(files, work + "/" + stem)) {
        std::fprintf(stderr, "run_bench: cannot write the model\n");
        return 1;
      }

      // The reference bytes, and the check that the floor writes the same.
      if (!timeProgram({converter, stem + ".inf"}, work).ok) {
        std::fprintf(stderr, "run_bench: the converter failed\n");
        return 1;
      }
      const std::string reference = readFile(work + "/" + stem + ".obj");
      std::size_t lines = 0;
      for (std::size_t at = reference.find("\r\n"); at != std::string::npos;
           at = reference.find("\r\n", at + 2)) {
        ++lines;
      }
      // The floor reads its own copy, which no run of the converter replaces.
      const std::vector<std::string> floorRun = {floorWriter, stem + ".reference.obj",
                                                 stem + ".floor.obj"};
      const std::vector<std::string> inPlaceRun = {floorWriter, "--in-place",
                                                   stem + ".reference.obj", stem + ".inplace.obj"};
      if (!timeProgram({"cp", stem + ".obj", stem + ".reference.obj"}, work).ok ||
          !timeProgram(floorRun, work).ok ||
          readFile(work + "/" + stem + ".floor.obj") != reference) {
        std::fprintf(stderr, "run_bench: the floor does not write the converter's bytes\n");
        return 1;
      }
      timeProgram({iostreamWriter, stem + ".inf"}, work);
      const bool sameText = readFile(work + "/" + stem + ".iostream.obj") == reference;

      const long peakKb = peakMemory(peakHelper, converter, stem + ".inf", work);
      // Each run times the programs one after the other, the converter and
      // the floor in turns first, and the ratios are taken run by run: a
      // shared machine's speed drifts, and the pairs keep the ratios fair.
      // Small models run more often, since each of their runs is short.
      const int repeats = runs * (lines < 10000 ? 10 : lines < 100000 ? 3 : 1);
      std::vector<double> conv, flr, convByFloor, convByInPlace, iosByConv, asmpByConv, backByConv,
          reorderedByConv, scaledByConv;
      const bool writeBack = !back.empty() && model.vertices.size() <= 65536;
      const std::vector<std::string> backRun = {back, stem + ".reference.obj", "back.inf",
                                                stem + ".inf"};
      const std::vector<std::string> scaledRun = {back, stem + ".scaled.obj", "back.inf",
                                                  stem + ".inf"};
      const std::vector<std::string> reorderedRun = {back, stem + ".reordered.obj", "back.inf",
                                                     stem + ".inf"};
      if (writeBack) {
        // The faces' lines in reverse order, all else as it was.
        const std::size_t facesAt = reference.find("\r\nf ") + 2;
        std::vector<std::string> faces;
        for (std::size_t at = facesAt; at < reference.size();) {
          const std::size_t end = reference.find("\r\n", at) + 2;
          faces.push_back(reference.substr(at, end - at));
          at = end;
        }
        std::string reordered = reference.substr(0, facesAt);
        for (auto face = faces.rbegin(); face != faces.rend(); ++face) {
          reordered += *face;
        }
        std::ofstream(work + "/" + stem + ".reordered.obj", std::ios::binary) << reordered;
        // Every x of the positions times 1.1, all else as it was.
        std::string scaled;
        for (std::size_t at = 0; at < reference.size();) {
          const std::size_t end = reference.find("\r\n", at) + 2;
          if (reference.compare(at, 2, "v ") == 0) {
            char* next = nullptr;
            const double x = std::strtod(reference.c_str() + at + 2, &next);
            char text[64];
            std::snprintf(text, sizeof text, "v %.6f", 1.1 * x);
            scaled += text;
            scaled.append(next, static_cast<std::size_t>(reference.c_str() + end - next));
          } else {
            scaled.append(reference, at, end - at);
          }
          at = end;
        }
        std::ofstream(work + "/" + stem + ".scaled.obj", std::ios::binary) << scaled;
      }
      for (int run = 0; run < repeats; ++run) {
        double c;
        double f;
        if (run % 2 == 0) {
          c = timeProgram({converter, stem + ".inf"}, work).seconds;
          f = timeProgram(floorRun, work).seconds;
        } else {
          f = timeProgram(floorRun, work).seconds;
          c = timeProgram({converter, stem + ".inf"}, work).seconds;
        }
        conv.push_back(c);
        flr.push_back(f);
        convByFloor.push_back(c / f);
        convByInPlace.push_back(c / timeProgram(inPlaceRun, work).seconds);
        iosByConv.push_back(timeProgram({iostreamWriter, stem + ".inf"}, work).seconds / c);
        if (writeBack) {
          // obj2beetle never overwrites: the set it wrote goes before each run.
          const auto writeBackOnce = [&work](const std::vector<std::string>& command) {
            for (const char* extension : kModelExtensions) {
              unlink((work + "/back" + extension).c_str());
            }
            return timeProgram(command, work);
          };
          const Timing timing = writeBackOnce(backRun);
          const Timing reorderedTiming = writeBackOnce(reorderedRun);
          const Timing scaledTiming = writeBackOnce(scaledRun);
          if (!timing.ok || !reorderedTiming.ok || !scaledTiming.ok) {
            std::fprintf(stderr, "run_bench: obj2beetle failed\n");
            return 1;
          }
          backByConv.push_back(timing.seconds / c);
          reorderedByConv.push_back(reorderedTiming.seconds / c);
          scaledByConv.push_back(scaledTiming.seconds / c);
        }
        if (haveAssimp) {
          asmpByConv.push_back(
              timeProgram({"assimp", "export", stem + ".obj", stem + ".assimp.obj"}, work).seconds /
              c);
        }
      }

      const double largestInput =
          static_cast<double>(std::max({files.ver.size(), files.nor.size(), files.tri.size()}));
      const double arrays = 32.0 * model.vertices.size() + 16.0 * model.triangles.size();
      const double budgetKb = (largestInput + arrays) / 1024 + 2048;
      const double c = median(conv);
      const auto ratio = [](bool have, const std::vector<double>& values) {
        return have ? std::to_string(median(values)).substr(0, 4) + "x" : std::string("-");
      };
      std::printf(
          "%-8s %-8s %9zu %11zu %9.4fs %9.4fs %8.3fx %8.3fx %8.2fx %9s %9s %9s %9s %10.3f %10ld "
          "%10.0f\n",
          size.name, kind.name, lines, reference.size(), c, median(flr), median(convByFloor),
          median(convByInPlace), median(iosByConv), ratio(haveAssimp, asmpByConv).c_str(),
          ratio(writeBack, backByConv).c_str(), ratio(writeBack, reorderedByConv).c_str(),
          ratio(writeBack, scaledByConv).c_str(), c / lines * 1e6, peakKb - baselineKb, budgetKb);
      if (!sameText) {
        std::printf("         (the iostream writer's text differs from the converter's)\n");
      }
    }
  }
  std::printf(
      "peak KiB: the converter's peak resident memory above a run on an empty model "
      "(%ld KiB); budget: largest input + arrays + 2 MiB; medians of %d runs (%d at 1K, %d at "
      "10K), ratios run by run%s\n",
      baselineKb, runs, 10 * runs, 3 * runs, haveAssimp ? "" : "; assimp not installed");
  if (!back.empty() && !timeWayBack(converter, back, peakHelper, work, runs, "")) {
    std::fprintf(stderr, "run_bench: the way back's hard inputs could not be made\n");
    return 1;
  }
  return 0;
}
