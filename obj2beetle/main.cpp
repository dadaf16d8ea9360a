// obj2beetle: hands the platform's start-up arguments, file system, standard
// output and standard error over to the run.
#include <iostream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "obj2beetle/run.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> arguments = startupArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  pointers.push_back(nullptr);
  return runObj2Beetle(static_cast<int>(arguments.size()), pointers.data(), platformFileSystem(),
                       std::cout, std::cerr);
}
