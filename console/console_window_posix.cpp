// A terminal stays open after a program ends: nothing to wait for.
#include "console/console_window.h"

ConsoleFacts consoleFacts() {
  return ConsoleFacts{};
}

void waitForKey() {}
