#include <iostream>

#include "app/run.h"
#include "startup/platform_run.h"

// The converter on the platform's files, its messages on standard output,
// with the platform's chooser.
int main(int argc, char* argv[]) {
  return runOnPlatform(argc, argv, std::cout, [](int count, const char* const values[], Io& io) {
    return runConversion(count, values, io, chooseFile);
  });
}
