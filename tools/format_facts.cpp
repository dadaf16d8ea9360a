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

std::string listed(const char* const* texts, std::size_t count, char quote) {
  std::string list;
  for (std::size_t k = 0; k < count; ++k) {
    list += (k ? ", " : "") + std::string(1, quote) + texts[k] + quote;
  }
  return list;
}

std::string cornerOrder() {
  std::string list;
  for (std::size_t k = 0; k < 3; ++k) {
    list += (k ? ", " : "") + std::to_string(kCornerOrder[k]);
  }
  return list;
}

std::string javaScript() {
  std::ostringstream text;
  text << "// The model format's facts, made from model/model_format.h by\n"
          "// tools/format_facts (`format_facts --write .` after a change there; a test\n"
          "// checks that they agree). Not to be edited here.\n"
       << "export const kHeaderSize = " << kHeaderSize << ";\n"
       << "export const kVertexRecordSize = " << kVertexRecordSize << ";\n"
       << "export const kNormalRecordSize = " << kNormalRecordSize << ";\n"
       << "export const kTriangleRecordSize = " << kTriangleRecordSize << ";\n"
       << "export const kMaxVertices = " << kMaxVertices << ";\n"
       << "export const kModelExtensions = [" << listed(kModelExtensions, kModelFileCount, '\'')
       << "];\n"
       << "export const kCornerOrder = [" << cornerOrder() << "];\n"
       << "export const kValuePrefix = '" << kValuePrefix << "';\n"
       << "export const kValueHexDigits = " << kValueHexDigits << ";\n";
  return text.str();
}

std::string python() {
  std::ostringstream text;
  text << kPythonBegin
       << "# Made from model/model_format.h (`format_facts --write .` after a change\n"
          "# there; a test checks that they agree). Not to be edited here.\n"
       << "HEADER_SIZE = " << kHeaderSize << "\n"
       << "VERTEX_RECORD_SIZE = " << kVertexRecordSize << "\n"
       << "NORMAL_RECORD_SIZE = " << kNormalRecordSize << "\n"
       << "TRIANGLE_RECORD_SIZE = " << kTriangleRecordSize << "\n"
       << "MAX_RECORDS = " << kMaxVertices << "\n"
       << "EXTENSIONS = (" << listed(kModelExtensions, kModelFileCount, '"') << ")\n"
       << "CORNER_ORDER = [" << cornerOrder() << "]\n"
       << "VALUE_PREFIX = \"" << kValuePrefix << "\"\n"
       << "VALUE_HEX_DIGITS = " << kValueHexDigits << "\n"
       << kPythonEnd;
  return text.str();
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
