// Runs a program as a child process and collects what it prints.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct ProcessLimits {
  // The most address space the child may map, in bytes; 0 for no limit.
  unsigned long long addressSpace = 0;
  // The largest file the child may write, in bytes; 0 for no limit.
  unsigned long long fileSize = 0;
  // Whether the child ignores SIGXFSZ, so that a write past `fileSize` fails
  // (EFBIG) instead of killing it.
  bool ignoreFileSizeSignal = false;
};

struct ProcessOptions {
  std::string workDir = ".";
  ProcessLimits limits;
  std::vector<std::pair<std::string, std::string>> setEnvironment;
  std::vector<std::string> unsetEnvironment;
  // When not -1: a terminal (a pseudo-terminal's far end) that becomes the
  // child's standard input and standard error, and its controlling terminal.
  int terminal = -1;
};

struct ProcessResult {
  bool exited = false;  // ended by exit(), not by a signal or the time limit
  int status = -1;      // its exit status when it exited
  int signal = 0;       // the signal that ended it, if one did
  std::string out;      // standard output
  std::string err;      // standard error (empty when it went to a terminal)
};

// A child started now and waited for later. Its output goes to unnamed
// temporary files, not pipes: helpers that a launcher leaves behind may hold
// a pipe open after the program has ended, and the wait must not hang on
// them.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // kills a child still running, with what it started

  // Starts args[0] (looked up on the PATH when it has no slash); standard
  // input is closed unless a terminal is given.
  bool start(const std::vector<std::string>& args, const ProcessOptions& options);
  // Whether the child has ended, without waiting.
  bool ended();
  // Sends the child a signal.
  void signal(int number);
  // Waits at most `seconds`, then kills the child and what it started (its
  // process group).
  ProcessResult wait(int seconds = 60);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool reaped_ = false;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
};

ProcessResult runProcess(const std::vector<std::string>& args, const std::string& workDir,
                         const ProcessLimits& limits = {}, int seconds = 60);
