/*
 * Wraps one run of a program: the arguments, a report that notices messages and the file system go
 * in, and the status comes out after any wait for a key.
 */
#include "startup/platform_run.h"

#include "console/console_window.h"
#include "startup/arguments.h"
#include "startup/startup.h"

int runOnPlatform(int argc, const char* const argv[], std::ostream& messages,
                  const ProgramRun& run) {
  const std::vector<std::string> strings = startupArguments(argc, argv);
  // Arguments points into strings, so strings must outlive it.
  const Arguments arguments(strings);
  NoticingBuffer noticing(messages.rdbuf());
  std::ostream noticed(&noticing);
  Report report(noticed);
  Io io{platformFileSystem(), report};
  const int status = run(arguments.count(), arguments.values(), io);
  noticed.flush();
  if (keepsWindowOpen(consoleFacts(), noticing.noticed())) {
    waitForKey();
  }
  return status;
}
