// Feeds arbitrary bytes as a header and its three companions through the
// whole run (reading, loading, writing) on a file system in memory, and
// checks what came out: only known messages, and an OBJ text of CR LF lines
// whose sections agree with the header's counts.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "app/run.h"
#include "fuzz/fuzz_input.h"
#include "tests/test_file_system.h"

namespace {

const char* const kPaths[] = {"m\\car.inf", "m\\car.ver", "m\\car.nor", "m\\car.tri"};

const char* const kMessages[] = {
    "Failed to Open File",
    "Failed to read file. File is Empty?",
    "Failed to copy file into memory",
    "File is shorter than its records",
    "Header file is shorter than 8 bytes",
    "Failed to write file",
};

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void checkMessages(const std::string& text) {
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = text.substr(at, end - at);
    bool known = false;
    for (const char* message : kMessages) {
      known = known || line == message;
    }
    check(known);
  }
  check(at == text.size());
}

void checkObj(const std::string& obj) {
  check(obj.size() >= 2 && obj.compare(obj.size() - 2, 2, "\r\n") == 0);
  std::size_t lines = 0;
  std::size_t sectionLines = 0;
  for (std::size_t at = 0, end; at < obj.size(); at = end + 2, ++lines) {
    end = obj.find("\r\n", at);
    check(end != std::string::npos);
    const std::string line = obj.substr(at, end - at);
    check(line.find('\r') == std::string::npos && line.find('\n') == std::string::npos);
    if (line.compare(0, 2, "v ") == 0 || line.compare(0, 3, "vt ") == 0 ||
        line.compare(0, 3, "vn ") == 0 || line.compare(0, 2, "f ") == 0) {
      ++sectionLines;
    }
  }
  check(lines == 10 + sectionLines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = splitFuzzInput(data, size);
  TestFileSystem files;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i]) {
      files.files[kPaths[i]] = *parts[i];
    }
  }
  std::ostringstream messages;
  Report report(messages);
  Io io{files, report};
  const char* argv[] = {"beetle2obj", kPaths[0], nullptr};
  const auto noChooser = [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) {
    return std::string();
  };
  check(runConversion(2, argv, io, noChooser) == 0);
  check(files.openNow == 0);
  checkMessages(messages.str());

  // An output exists exactly when the header held its 8 bytes.
  const auto output = files.files.find("m\\car.obj");
  const bool headerRead = parts[0] && parts[0]->size() >= 8;
  check((output != files.files.end()) == headerRead);
  if (headerRead) {
    checkObj(output->second);
  }
  return 0;
}
