// obj2beetle: hands the platform's start-up arguments, file system, standard
// output and standard error over to the run.
#include <iostream>
#include <string>
#include <vector>

#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "startup/startup.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> strings = startupArguments(argc, argv);
  const Arguments arguments(strings);
  Io io{platformFileSystem(), std::cerr};
  return runObj2Beetle(arguments.count(), arguments.values(), io, std::cout);
}
