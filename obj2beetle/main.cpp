#include <iostream>

#include "obj2beetle/run.h"
#include "startup/platform_run.h"

// obj2beetle on the platform's files, its messages on standard error and
// what it was asked for (its usage, its version) on standard output.
int main(int argc, char* argv[]) {
  return runOnPlatform(argc, argv, std::cerr, [](int count, const char* const values[], Io& io) {
    return runObj2Beetle(count, values, io, std::cout);
  });
}
