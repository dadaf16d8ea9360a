// Windows shells pass wildcards through to the program, so the start-up
// expands them itself: it splits GetCommandLineA() to learn which arguments
// were quoted and lists folders with FindFirstFileA/FindNextFileA.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "startup/startup.h"
#include "startup/wildcards.h"

namespace {

// Owns a FindFirstFileA search; closes it once.
class Search {
 public:
  Search(const std::string& pattern, WIN32_FIND_DATAA& data)
      : handle_(FindFirstFileA(pattern.c_str(), &data)) {}
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  ~Search() {
    if (found()) {
      FindClose(handle_);
    }
  }
  bool found() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool next(WIN32_FIND_DATAA& data) { return FindNextFileA(handle_, &data) != 0; }

 private:
  HANDLE handle_;
};

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  Search search(folder + "*", data);
  if (search.found()) {
    do {
      names.push_back(data.cFileName);
    } while (search.next(data));
  }
  return names;
}

}  // namespace

std::vector<std::string> startupArguments(int /*argc*/, const char* const /*argv*/[]) {
  return expandArguments(splitCommandLine(GetCommandLineA()), listFolder);
}
