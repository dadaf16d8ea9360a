// The run wired to the platform: its start-up arguments, file system,
// standard output and standard error; and, after a message in a console
// window of its own (an OBJ file dropped on the program), a wait for a key
// before that window closes.
#include <iostream>

#include "console/console_window.h"
#include "obj2beetle/run.h"
#include "startup/arguments.h"
#include "startup/startup.h"

int runObj2Beetle(int argc, const char* const argv[]) {
  const std::vector<std::string> strings = startupArguments(argc, argv);
  const Arguments arguments(strings);
  NoticingBuffer noticing(std::cerr.rdbuf());
  std::ostream messages(&noticing);
  Report report(messages);
  Io io{platformFileSystem(), report};
  const int status = runObj2Beetle(arguments.count(), arguments.values(), io, std::cout);
  messages.flush();
  if (keepsWindowOpen(consoleFacts(), noticing.noticed())) {
    waitForKey();
  }
  return status;
}
