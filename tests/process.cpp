#include "tests/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

// An unnamed temporary file that takes what the child prints. A file, not a
// pipe: helpers that a launcher leaves behind may hold a pipe open after the
// program has ended, and the wait must not hang on them.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  int fd() const { return file_ != nullptr ? fileno(file_) : -1; }
  std::string contents() const {
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd(), buffer, sizeof buffer, at);
      if (got <= 0) {
        return text;
      }
      text.append(buffer, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  std::FILE* file_;
};

[[noreturn]] void startChild(const std::vector<std::string>& args, const std::string& workDir,
                             const ProcessLimits& limits, int out, int err) {
  const int in = ::open("/dev/null", O_RDONLY);
  if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
      ::chdir(workDir.c_str()) != 0) {
    ::_exit(127);
  }
  if (limits.addressSpace != 0) {
    const rlimit limit{limits.addressSpace, limits.addressSpace};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

long long nowMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& workDir,
                         const ProcessLimits& limits, int seconds) {
  ProcessResult result;
  Capture out;
  Capture err;
  if (args.empty() || out.fd() < 0 || err.fd() < 0) {
    return result;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    return result;
  }
  if (child == 0) {
    startChild(args, workDir, limits, out.fd(), err.fd());
  }

  const long long deadline = nowMs() + seconds * 1000LL;
  int status = 0;
  bool timedOut = false;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (!timedOut && nowMs() > deadline) {
      timedOut = true;
      ::kill(child, SIGKILL);
    }
    const timespec pause{0, 2000000};
    ::nanosleep(&pause, nullptr);
  }
  result.exited = !timedOut && WIFEXITED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = out.contents();
  result.err = err.contents();
  return result;
}
