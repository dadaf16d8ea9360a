/*
 * Runs a program in a forked child and turns its end into a ProcessResult. start() opens two
 * temporary files and forks; in the child, startChild sets up group, descriptors, limits and
 * environment before it execs. In the parent, ended() polls without blocking and remembers that
 * the child was reaped; wait(), signal() and the destructor ask it first, so a pid already given
 * back to the system is not signalled. wait() reads the files only once the child has ended.
 */
#include "tests/process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Reads from offset 0 with pread, so neither the position the child's writes left behind nor the
// descriptor's shared offset matters. A read error ends the text just as the end of the file does.
std::string contentsOf(std::FILE* file) {
  std::string text;
  if (file == nullptr) {
    return text;
  }
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fileno(file), buffer, sizeof buffer, at);
    if (got <= 0) {
      return text;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

// Runs between fork and exec and never returns. A checked step that fails ends in _exit(127),
// which skips the stdio buffers and exit handlers copied from the parent.
[[noreturn]] void startChild(const std::vector<std::string>& args, const ProcessOptions& options,
                             int out, int err) {
  // A group of its own (a session, with a terminal): what it starts in turn
  // (a dialog's process, a launcher's helpers) can be ended with it.
  if (options.terminal >= 0) {
    ::setsid();
    ::ioctl(options.terminal, TIOCSCTTY, 0);
    if (::dup2(options.terminal, 0) < 0 || ::dup2(options.terminal, 2) < 0) {
      ::_exit(127);
    }
  } else {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(err, 2) < 0) {
      ::_exit(127);
    }
  }
  // The directory changes before the exec, so a relative args[0] with a slash is looked up from
  // workDir.
  if (::dup2(out, 1) < 0 || ::chdir(options.workDir.c_str()) != 0) {
    ::_exit(127);
  }
  if (options.limits.addressSpace != 0) {
    const rlimit limit{options.limits.addressSpace, options.limits.addressSpace};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  if (options.limits.fileSize != 0) {
    const rlimit limit{options.limits.fileSize, options.limits.fileSize};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ::signal(SIGXFSZ, options.limits.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
  for (const auto& [name, value] : options.setEnvironment) {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  for (const std::string& name : options.unsetEnvironment) {
    ::unsetenv(name.c_str());
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// Ends the child's whole group, or the child alone when it has none yet.
void killGroup(pid_t pid) {
  if (::kill(-pid, SIGKILL) != 0) {
    ::kill(pid, SIGKILL);
  }
}

long long nowMs() {
  timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  // Whole milliseconds, rounded down: 2 s and 5999999 ns give 2005.
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !ended()) {
    killGroup(pid_);
    ::waitpid(pid_, &status_, 0);
  }
  for (std::FILE* file : {out_, err_}) {
    if (file != nullptr) {
      std::fclose(file);
    }
  }
}

bool ChildProcess::start(const std::vector<std::string>& args, const ProcessOptions& options) {
  out_ = std::tmpfile();
  err_ = std::tmpfile();
  if (args.empty() || out_ == nullptr || err_ == nullptr) {
    return false;
  }
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    startChild(args, options, fileno(out_), fileno(err_));
  }
  if (pid_ > 0 && options.terminal < 0) {
    ::setpgid(pid_, pid_);  // as the child does, so that no kill comes before it
  }
  return pid_ > 0;
}

bool ChildProcess::ended() {
  // A successful waitpid frees the pid for reuse, so it must not be repeated; status_ keeps the
  // result from then on.
  if (!reaped_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
    reaped_ = true;
  }
  return reaped_ || pid_ <= 0;
}

void ChildProcess::signal(int number) {
  if (pid_ > 0 && !ended()) {
    ::kill(pid_, number);
  }
}

ProcessResult ChildProcess::wait(int seconds) {
  ProcessResult result;
  if (pid_ <= 0) {
    return result;
  }
  const long long deadline = nowMs() + seconds * 1000LL;
  bool timedOut = false;
  while (!ended()) {
    // The kill is sent once; the loop then goes on until ended() has reaped the child and status_
    // is set.
    if (!timedOut && nowMs() > deadline) {
      timedOut = true;
      killGroup(pid_);  // no child of it stays behind
    }
    const timespec pause{0, 2000000};
    ::nanosleep(&pause, nullptr);
  }
  result.exited = !timedOut && WIFEXITED(status_);
  result.status = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  result.signal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  result.out = contentsOf(out_);
  result.err = contentsOf(err_);
  return result;
}

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& workDir,
                         const ProcessLimits& limits, int seconds) {
  ProcessOptions options;
  options.workDir = workDir;
  options.limits = limits;
  ChildProcess child;
  if (!child.start(args, options)) {
    // A child that never started gives the default result, with status -1; a failed exec shows as
    // an exit with 127.
    return {};
  }
  return child.wait(seconds);
}
