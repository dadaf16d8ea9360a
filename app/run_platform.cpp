// The run wired to the platform: its start-up arguments, file system,
// standard output and chooser; and, after a message in a console window of
// its own, a wait for a key before that window closes.
#include <iostream>

#include "app/run.h"
#include "console/console_window.h"
#include "startup/arguments.h"
#include "startup/startup.h"

int runConversion(int argc, const char* const argv[]) {
  const std::vector<std::string> strings = startupArguments(argc, argv);
  const Arguments arguments(strings);
  NoticingBuffer noticing(std::cout.rdbuf());
  std::ostream messages(&noticing);
  Report report(messages);
  Io io{platformFileSystem(), report};
  const int status = runConversion(arguments.count(), arguments.values(), io, chooseFile);
  messages.flush();
  if (keepsWindowOpen(consoleFacts(), noticing.noticed())) {
    waitForKey();
  }
  return status;
}
