// The page's way into the programs, for JavaScript (embind):
//
//   const page = new module.Page();
//   page.give("car.inf", bytes);          // Uint8Array, for every file given
//   const { status, messages } = page.convert("car.inf");
//   const { status, messages } = page.writeBack(["car.obj", "car.inf", "old/car.inf"]);
//   page.writtenNames();                  // what the runs wrote, not yet taken
//   const bytes = page.take(name);        // Uint8Array or null
//   module.foldedName(name);              // names compared as Windows does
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

  // Runs the converter on the given header: {status, messages}.
  emscripten::val convert(const std::string& header) {
    std::ostringstream messages;
    Io io{files_, messages};
    const char* const argv[] = {"beetle2obj", header.c_str()};
    const int status = runConversion(
        2, argv, io,
        [](const std::vector<FilterPair>&, WindowHandle, std::uint32_t) { return std::string(); });
    return result(status, messages.str());
  }

  // Runs obj2beetle with these arguments (a JS array of strings):
  // {status, messages}.
  emscripten::val writeBack(const emscripten::val& arguments) {
    std::vector<std::string> strings = {"obj2beetle"};
    for (const std::string& argument : emscripten::vecFromJSArray<std::string>(arguments)) {
      strings.push_back(argument);
    }
    const Arguments argv(strings);
    std::ostringstream output;
    std::ostringstream errors;
    Io io{files_, errors};
    const int status = runObj2Beetle(argv.count(), argv.values(), io, output);
    return result(status, errors.str());
  }

  // The paths written and not yet taken, as a JS array.
  emscripten::val writtenNames() const {
    emscripten::val names = emscripten::val::array();
    for (const std::string& name : files_.writtenNames()) {
      names.call<void>("push", name);
    }
    return names;
  }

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
  static emscripten::val result(int status, const std::string& messages) {
    emscripten::val value = emscripten::val::object();
    value.set("status", status);
    value.set("messages", messages);
    return value;
  }

  PageFiles files_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(page) {
  emscripten::function("baseNameOf", &baseNameOf);
  emscripten::function("fileNameOf", &fileNameOf);
  emscripten::function("foldedName", &foldedName);
  emscripten::function("objPathOf", &objPathOf);
  emscripten::class_<Page>("Page")
      .constructor<>()
      .function("give", &Page::give)
      .function("convert", &Page::convert)
      .function("writeBack", &Page::writeBack)
      .function("writtenNames", &Page::writtenNames)
      .function("take", &Page::take);
}
