// A program's run wired to the platform, the same for both programs.
#pragma once

#include <functional>
#include <ostream>

#include "model/io.h"

// A program's logic on the arguments, files and report it is handed.
using ProgramRun = std::function<int(int argc, const char* const argv[], Io& io)>;

// Runs `run` on the platform's start-up arguments (startupArguments) and file
// system, with its messages said to `messages` (the converter's on standard
// output, obj2beetle's on standard error). After a message in a console
// window of the program's own (a file dropped on it), it waits for a key
// before that window closes. Returns the run's status.
int runOnPlatform(int argc, const char* const argv[], std::ostream& messages,
                  const ProgramRun& run);
