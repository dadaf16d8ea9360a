// make_obj_fuzz_seeds DIR: writes the OBJ fuzzer's seed corpus: the
// converter's output for models of the generator, and a few OBJ files of the
// kinds other programs write.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/file_system_memory.h"
#include "model/mesh.h"
#include "model/open_model.h"
#include "tools/hostile_inputs.h"
#include "tools/model_generator.h"

namespace {

// What the converter writes for a generated model.
std::string converted(const GeneratedModel& model) {
  const ModelFileBytes set = encodeModel(model);
  MemoryFileSystem files;
  putModelFiles(set, "m", files.files);
  std::ostringstream messages;
  Report report(messages);
  Io io{files, report};
  Mesh mesh;
  openModel(io, "m.inf", mesh);
  mesh.writeObj(io, "m.obj");
  return files.files["m.obj"];
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_obj_fuzz_seeds DIR\n");
    return 2;
  }
  const std::vector<std::string> seeds = {
      converted(makeCube()),
      converted(withAttributesApart(makeSphere(2, 3))),
      "# numbered apart, as other programs write\nmtllib m.mtl\no cube\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
      "usemtl a\ns off\nf 1/1/1 2/2/1 3/1/1 4/2/1\nf -1//1 -2//1 -3//1\n",
      "v 0 0 0 1 0.5 0.5 0.5\nv 1 0 0\nv 0 1 0\nvt 0.5\nf 1/1 2/1 3/1\nl 1 2\n",
      "v 1e38 -inf nan\nv 0,5 1 2\n",
      // Line ends of old Mac programs, a byte order mark, continued lines,
      // corners with trailing slashes, signs and values below the floats.
      "v 0 0 0\rv 1 0 0\rv 0 1 0\rvt 0 0\rf 1/1 2/1 3/1\r",
      "\xEF\xBB\xBFv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1// 2// 3//\r\n",
      "v +1.5 \\\n1e-50 -1e-50\nv 0 1 0\nv 0 0 1\nf 1/ 2/ \\\r\n3/\n# C:\\\nf -1 -2 -3\n",
      std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n\0", 33),
      // Faces that must be cut as drawn: corners on the lines of others in a
      // tilted plane, teeth, a star.
      "v -1 -1 -2.025\nv 2 -1 2.736\nv 2 0 3.174\nv 2 1 3.612\nv 0 1 0.438\nv 0 0 0\n"
      "v -1 0 -1.587\nf 1 2 3 4 5 6 7\n",
      zigzagFaceObj(24),
      circleFaceObj(16, true),
      std::string("\xFF\xFEv\0 \0"
                  "0\0",
                  8),
  };
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(i);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
    if (!out) {
      std::fprintf(stderr, "make_obj_fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
