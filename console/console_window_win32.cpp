// The console facts from the Windows console API: GetConsoleProcessList
// counts the processes attached to the console (1 when Windows made it for
// this program alone), and GetConsoleMode succeeds only on a console handle,
// not on a file or a pipe.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "console/console_window.h"

namespace {

bool isConsole(DWORD which) {
  DWORD mode = 0;
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

ConsoleFacts consoleFacts() {
  DWORD processes[2];
  ConsoleFacts facts;
  facts.ownWindow = GetConsoleProcessList(processes, 2) == 1;
  facts.inputIsConsole = isConsole(STD_INPUT_HANDLE);
  facts.outputIsConsole = isConsole(STD_OUTPUT_HANDLE) && isConsole(STD_ERROR_HANDLE);
  return facts;
}

void waitForKey() {
  static const char kPrompt[] = "Press any key to close this window.";
  const HANDLE screen = GetStdHandle(STD_ERROR_HANDLE);
  const HANDLE keyboard = GetStdHandle(STD_INPUT_HANDLE);
  DWORD written = 0;
  WriteConsoleA(screen, kPrompt, sizeof kPrompt - 1, &written, nullptr);
  // Keys pressed before the prompt (the Enter that picked the file) do not
  // count.
  FlushConsoleInputBuffer(keyboard);
  INPUT_RECORD record;
  DWORD read = 0;
  while (ReadConsoleInputA(keyboard, &record, 1, &read) != 0) {
    if (read == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      break;
    }
  }
}
