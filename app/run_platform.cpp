// The run wired to the platform: its start-up arguments, file system,
// standard output and chooser.
#include <iostream>

#include "app/run.h"
#include "app/startup.h"

int runConversion(int argc, const char* const argv[]) {
  const std::vector<std::string> arguments = startupArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  pointers.push_back(nullptr);
  Io io{platformFileSystem(), std::cout};
  return runConversion(static_cast<int>(arguments.size()), pointers.data(), io, chooseFile);
}
