// The chooser on POSIX systems, which have no common-dialog library:
//  - in a graphical session (DISPLAY or WAYLAND_DISPLAY set) with zenity on
//    the PATH, zenity's file selection, started without a shell;
//  - otherwise, when standard input is a terminal, a prompt that reads one
//    path (the prompt goes to standard error: standard output carries only
//    the run's messages);
//  - otherwise nothing to ask with: a cancel at once, so a script without a
//    terminal never hangs.
// The owner window and the flags have no meaning here.
#include <errno.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/chooser.h"

extern char** environ;

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) {
    return false;
  }
  const std::string folders = path;
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) {
      end = folders.size();
    }
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string candidate = folder + "/" + program;
    struct stat info;
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Both ends of a pipe, closed when it goes.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (::pipe(fd) != 0) {
      fd[0] = fd[1] = -1;
    }
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    closeEnd(0);
    closeEnd(1);
  }
  void closeEnd(int end) {
    if (fd[end] >= 0) {
      ::close(fd[end]);
      fd[end] = -1;
    }
  }
};

// Owns the spawn attributes' file actions.
struct FileActions {
  posix_spawn_file_actions_t actions;
  bool ready = ::posix_spawn_file_actions_init(&actions) == 0;
  FileActions() = default;
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() {
    if (ready) {
      ::posix_spawn_file_actions_destroy(&actions);
    }
  }
};

std::string zenityFilter(const FilterPair& pair) {
  // "*.*" means every file on Windows; here names need not have a full stop.
  return pair.description + " | " + (pair.pattern == "*.*" ? "*" : pair.pattern);
}

std::string chooseWithZenity(const std::vector<FilterPair>& filter) {
  std::vector<std::string> args = {"zenity", "--file-selection", "--title", "Select a File"};
  for (const FilterPair& pair : filter) {
    args.push_back("--file-filter");
    args.push_back(zenityFilter(pair));
  }
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);

  Pipe out;
  FileActions files;
  if (out.fd[0] < 0 || !files.ready ||
      ::posix_spawn_file_actions_adddup2(&files.actions, out.fd[1], 1) != 0 ||
      ::posix_spawn_file_actions_addclose(&files.actions, out.fd[0]) != 0) {
    return {};
  }
  pid_t child;
  if (::posix_spawnp(&child, "zenity", &files.actions, nullptr, argv.data(), environ) != 0) {
    return {};
  }
  out.closeEnd(1);

  std::string chosen;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(out.fd[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    chosen.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {};  // cancelled, or zenity failed
  }
  if (!chosen.empty() && chosen.back() == '\n') {
    chosen.pop_back();
  }
  return chosen;
}

std::string chooseAtTheTerminal() {
  std::cerr << "Select a File: " << std::flush;
  std::string line;
  if (!std::getline(std::cin, line)) {
    return {};  // end of input
  }
  return line;
}

}  // namespace

std::string chooseFile(const std::vector<FilterPair>& filter, WindowHandle /*owner*/,
                       std::uint32_t /*flags*/) {
  if ((isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) && onPath("zenity")) {
    return chooseWithZenity(filter);
  }
  if (::isatty(STDIN_FILENO)) {
    return chooseAtTheTerminal();
  }
  return {};
}
