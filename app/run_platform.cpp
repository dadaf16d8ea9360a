// The run wired to the platform: its file system, standard output and chooser.
#include <iostream>

#include "app/run.h"

int runConversion(int argc, const char* const argv[]) {
  Io io{platformFileSystem(), std::cout};
  return runConversion(argc, argv, io, chooseFile);
}
