/*
 * Copies argv's strings, stopping before the null pointer that closes it.
 */
#include "startup/startup.h"

std::vector<std::string> startupArguments(int argc, const char* const argv[]) {
  return std::vector<std::string>(argv, argv + argc);
}
