// format_facts: the model format's facts (model/model_format.h) as the page's
// JavaScript and the Blender add-on's Python read them, so that neither
// spells them again.
//   format_facts --write SOURCE_DIR   writes web/src/model_format.js and the
//                                     facts' block of the add-on's
//                                     model_files.py
//   format_facts --check SOURCE_DIR   exits 1, saying which file differs,
//                                     when either is not what --write makes
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/model_format.h"

namespace {

const char* const kJavaScriptPath = "/web/src/model_format.js";
const char* const kPythonPath = "/blender/io_scene_beetle/model_files.py";
// The Python facts are a block of model_files.py between these lines.
const char* const kPythonBegin = "# --- the model format's facts, made by tools/format_facts ---\n";
const char* const kPythonEnd = "# --- end of the facts ---\n";

// A fact, named in each language (JavaScript's name, then Python's): a
// number, a text, or a list of either, fixed (a tuple in Python) or not.
enum class Kind { kNumber, kText, kFixedTexts, kNumbers };
struct Fact {
  const char* names[2];
  Kind kind;
  std::vector<std::string> items;
};

// How a language writes the facts: its place in a fact's names, a
// constant's declaration, a text's quote, a statement's end, and the
// brackets of a fixed list.
struct Language {
  int name;
  const char* declare;
  char quote;
  const char* end;
  const char* fixedOpen;
  const char* fixedClose;
};

const Language kJavaScript{0, "export const ", '\'', ";", "[", "]"};
const Language kPython{1, "", '"', "", "(", ")"};

Fact numberFact(const char* javaScriptName, const char* pythonName, std::uint64_t value) {
  return Fact{{javaScriptName, pythonName}, Kind::kNumber, {std::to_string(value)}};
}

std::vector<Fact> facts() {
  std::vector<std::string> cornerOrder;
  for (const int corner : kCornerOrder) {
    cornerOrder.push_back(std::to_string(corner));
  }
  std::vector<Fact> all;
  all.push_back(numberFact("kHeaderSize", "HEADER_SIZE", kHeaderSize));
  all.push_back(numberFact("kVertexRecordSize", "VERTEX_RECORD_SIZE", kVertexRecordSize));
  all.push_back(numberFact("kNormalRecordSize", "NORMAL_RECORD_SIZE", kNormalRecordSize));
  all.push_back(numberFact("kTriangleRecordSize", "TRIANGLE_RECORD_SIZE", kTriangleRecordSize));
  all.push_back(numberFact("kMaxVertices", "MAX_RECORDS", kMaxVertices));
  all.push_back(Fact{{"kModelExtensions", "EXTENSIONS"}, Kind::kFixedTexts, {}});
  all.back().items.assign(kModelExtensions, kModelExtensions + kModelFileCount);
  all.push_back(Fact{{"kCornerOrder", "CORNER_ORDER"}, Kind::kNumbers, cornerOrder});
  all.push_back(Fact{{"kValuePrefix", "VALUE_PREFIX"}, Kind::kText, {kValuePrefix}});
  all.push_back(numberFact("kValueHexDigits", "VALUE_HEX_DIGITS", kValueHexDigits));
  return all;
}

// A fact's value as `language` writes it.
std::string valueOf(const Fact& fact, const Language& language) {
  const bool texts = fact.kind == Kind::kText || fact.kind == Kind::kFixedTexts;
  std::string list;
  for (std::size_t k = 0; k < fact.items.size(); ++k) {
    list += k ? ", " : "";
    list += texts ? language.quote + fact.items[k] + language.quote : fact.items[k];
  }
  switch (fact.kind) {
    case Kind::kFixedTexts:
      return language.fixedOpen + list + language.fixedClose;
    case Kind::kNumbers:
      return "[" + list + "]";
    default:
      return list;
  }
}

// Every fact as `language` declares it, one a line.
std::string declared(const Language& language) {
  std::string text;
  for (const Fact& fact : facts()) {
    text += std::string(language.declare) + fact.names[language.name] + " = " +
            valueOf(fact, language) + language.end + "\n";
  }
  return text;
}

std::string javaScript() {
  return "// The model format's facts, made from model/model_format.h by\n"
         "// tools/format_facts (`format_facts --write .` after a change there; a test\n"
         "// checks that they agree). Not to be edited here.\n" +
         declared(kJavaScript);
}

std::string python() {
  return std::string(kPythonBegin) +
         "# Made from model/model_format.h (`format_facts --write .` after a change\n"
         "# there; a test checks that they agree). Not to be edited here.\n" +
         declared(kPython) + kPythonEnd;
}

bool read(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  text = bytes.str();
  return static_cast<bool>(file);
}

bool write(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

// The Python file with its block of facts made anew; false when the file
// has no such block.
bool withPythonFacts(const std::string& file, std::string& made) {
  const std::size_t begin = file.find(kPythonBegin);
  const std::size_t end = file.find(kPythonEnd);
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    return false;
  }
  made = file.substr(0, begin) + python() + file.substr(end + std::string(kPythonEnd).size());
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string mode = argc == 3 ? argv[1] : "";
  if (mode != "--write" && mode != "--check") {
    std::fprintf(stderr, "usage: format_facts --write|--check SOURCE_DIR\n");
    return 2;
  }
  const std::string root = argv[2];
  std::string pythonFile;
  std::string pythonMade;
  if (!read(root + kPythonPath, pythonFile) || !withPythonFacts(pythonFile, pythonMade)) {
    std::fprintf(stderr, "format_facts: %s%s: no block of facts to write\n", root.c_str(),
                 kPythonPath);
    return 1;
  }
  const std::string paths[] = {root + kJavaScriptPath, root + kPythonPath};
  const std::string made[] = {javaScript(), pythonMade};
  int status = 0;
  for (int k = 0; k < 2; ++k) {
    std::string now;
    if (mode == "--write") {
      if (!write(paths[k], made[k])) {
        std::fprintf(stderr, "format_facts: %s: cannot be written\n", paths[k].c_str());
        status = 1;
      }
    } else if (!read(paths[k], now) || now != made[k]) {
      std::fprintf(stderr,
                   "format_facts: %s does not hold model/model_format.h's facts: run "
                   "format_facts --write %s\n",
                   paths[k].c_str(), root.c_str());
      status = 1;
    }
  }
  return status;
}
