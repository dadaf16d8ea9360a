// The arguments the run sees, as the platform's start-up hands them over.
#pragma once

#include <string>
#include <vector>

// The program's arguments, the program first. On Windows they are split from
// the command line anew and unquoted wildcards are expanded; elsewhere the
// shell has done that and `argv` is taken as it is.
std::vector<std::string> startupArguments(int argc, const char* const argv[]);
