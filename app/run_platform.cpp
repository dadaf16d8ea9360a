// The run wired to the platform: its start-up arguments, file system,
// standard output and chooser; and, after a message in a console window of
// its own, a wait for a key before that window closes.
#include <iostream>

#include "app/console_window.h"
#include "app/run.h"
#include "app/startup.h"

int runConversion(int argc, const char* const argv[]) {
  const std::vector<std::string> arguments = startupArguments(argc, argv);
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments) {
    pointers.push_back(argument.c_str());
  }
  pointers.push_back(nullptr);
  NoticingBuffer noticing(std::cout.rdbuf());
  std::ostream messages(&noticing);
  Io io{platformFileSystem(), messages};
  const int status =
      runConversion(static_cast<int>(arguments.size()), pointers.data(), io, chooseFile);
  messages.flush();
  if (keepsWindowOpen(consoleFacts(), noticing.noticed())) {
    waitForKey();
  }
  return status;
}
