// format_facts: the model format's facts (model/model_format.h) as the page's
// JavaScript and the Blender add-on's Python read them, so that neither
// spells them again.
//   format_facts --write SOURCE_DIR   writes web/src/model_format.js and the
//                                     facts' block of the add-on's
//                                     model_files.py
//   format_facts --check SOURCE_DIR   exits 1, saying which file differs,
//                                     when either is not what --write makes
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "model/model_format.h"

namespace {

const char* const kJavaScriptPath = "/web/src/model_format.js";
const char* const kPythonPath = "/blender/io_scene_beetle/model_files.py";
// The Python facts are a block of model_files.py between these lines.
const char* const kPythonBegin = "# --- the model format's facts, made by tools/format_facts ---\n";
const char* const kPythonEnd = "# --- end of the facts ---\n";

struct Language;

// A fact, named in each language, its value as the language writes it.
struct Fact {
  const char* javaScriptName;
  const char* pythonName;
  std::string (*value)(const Language& language);
};

// How a language writes the facts: a fact's name, a constant's declaration,
// a text's quote, a statement's end, and the brackets of a fixed list (a
// tuple in Python).
struct Language {
  const char* Fact::*name;
  const char* declare;
  char quote;
  const char* end;
  const char* fixedOpen;
  const char* fixedClose;
};

const Language kJavaScript{&Fact::javaScriptName, "export const ", '\'', ";", "[", "]"};
const Language kPython{&Fact::pythonName, "", '"', "", "(", ")"};

std::string quoted(const Language& language, const char* text) {
  return language.quote + std::string(text) + language.quote;
}

const Fact kFacts[] = {
    {"kHeaderSize", "HEADER_SIZE", [](const Language&) { return std::to_string(kHeaderSize); }},
    {"kVertexRecordSize", "VERTEX_RECORD_SIZE",
     [](const Language&) { return std::to_string(kVertexRecordSize); }},
    {"kNormalRecordSize", "NORMAL_RECORD_SIZE",
     [](const Language&) { return std::to_string(kNormalRecordSize); }},
    {"kTriangleRecordSize", "TRIANGLE_RECORD_SIZE",
     [](const Language&) { return std::to_string(kTriangleRecordSize); }},
    {"kMaxVertices", "MAX_RECORDS", [](const Language&) { return std::to_string(kMaxVertices); }},
    {"kModelExtensions", "EXTENSIONS",
     [](const Language& language) {
       std::string list = language.fixedOpen;
       for (std::size_t file = 0; file < kModelFileCount; ++file) {
         list += (file ? ", " : "") + quoted(language, kModelExtensions[file]);
       }
       return list + language.fixedClose;
     }},
    {"kCornerOrder", "CORNER_ORDER",
     [](const Language&) {
       std::string list = "[";
       for (std::size_t k = 0; k < 3; ++k) {
         list += (k ? ", " : "") + std::to_string(kCornerOrder[k]);
       }
       return list + "]";
     }},
    {"kValuePrefix", "VALUE_PREFIX",
     [](const Language& language) { return quoted(language, kValuePrefix); }},
    {"kValueHexDigits", "VALUE_HEX_DIGITS",
     [](const Language&) { return std::to_string(kValueHexDigits); }},
};

// Every fact as `language` declares it, one a line.
std::string declared(const Language& language) {
  std::string text;
  for (const Fact& fact : kFacts) {
    text += std::string(language.declare) + fact.*language.name + " = " + fact.value(language) +
            language.end + "\n";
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
