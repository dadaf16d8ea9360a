// The page's way into the programs, for JavaScript (embind):
//
//   const page = new module.Page();
//   page.give("car.inf", bytes);          // Uint8Array, for every file given
//   const messages = page.convert("car.inf");
//   const obj = page.take(module.objPathOf("car.inf"));   // Uint8Array or null
//   const status = page.writeBack(["car.obj", "car.inf", "old/car.inf"]);
//   page.errors();                        // what obj2beetle said
//
// Both runs are the programs' own, on the page's files (web/page_files.h).
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "model/names.h"
#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "web/page_files.h"

namespace {

class Page {
 public:
  void give(const std::string& name, const std::string& bytes) { files_.give(name, bytes); }

  // Runs the converter on the given header; returns what it printed.
  std::string convert(const std::string& header) {
    std::ostringstream messages;
    Io io{files_, messages};
    const char* const argv[] = {"beetle2obj", header.c_str()};
    runConversion(2, argv, io, [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) {
      return std::string();
    });
    return messages.str();
  }

  // Runs obj2beetle with these arguments; returns its exit status.
  int writeBack(const std::vector<std::string>& arguments) {
    std::vector<std::string> strings = {"obj2beetle"};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    const Arguments argv(strings);
    std::ostringstream output;
    std::ostringstream errors;
    Io io{files_, errors};
    const int status = runObj2Beetle(argv.count(), argv.values(), io, output);
    errors_ = errors.str();
    return status;
  }

  std::string errors() const { return errors_; }

  std::vector<std::string> writtenNames() const { return files_.writtenNames(); }

  // A written file's bytes, handed over (null when there is none).
  emscripten::val take(const std::string& path) {
    std::string bytes;
    if (!files_.take(path, bytes)) {
      return emscripten::val::null();
    }
    emscripten::val array = emscripten::val::global("Uint8Array").new_(bytes.size());
    array.call<void>("set",
                     emscripten::val(emscripten::typed_memory_view(
                         bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()))));
    return array;
  }

 private:
  PageFiles files_;
  std::string errors_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(page) {
  emscripten::register_vector<std::string>("StringList");
  emscripten::function("baseNameOf", &baseNameOf);
  emscripten::function("fileNameOf", &fileNameOf);
  emscripten::function("objPathOf", &objPathOf);
  emscripten::class_<Page>("Page")
      .constructor<>()
      .function("give", &Page::give)
      .function("convert", &Page::convert)
      .function("writeBack", &Page::writeBack)
      .function("errors", &Page::errors)
      .function("writtenNames", &Page::writtenNames)
      .function("take", &Page::take);
}
