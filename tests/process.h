// Runs a program as a child process and collects what it prints.
#pragma once

#include <string>
#include <vector>

struct ProcessLimits {
  // The most address space the child may map, in bytes; 0 for no limit.
  unsigned long long addressSpace = 0;
};

struct ProcessResult {
  bool exited = false;  // ended by exit(), not by a signal or the time limit
  int status = -1;      // its exit status when it exited
  std::string out;      // standard output
  std::string err;      // standard error
};

// Runs args[0] (looked up on the PATH when it has no slash) with the arguments that follow in the
// folder `workDir`, with standard input closed, and waits at most `seconds` for it to end.
ProcessResult runProcess(const std::vector<std::string>& args, const std::string& workDir,
                         const ProcessLimits& limits = {}, int seconds = 60);
