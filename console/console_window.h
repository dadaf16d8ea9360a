// Whether the console window stays open after the run, so that its message
// can be read. Windows opens a console window of its own for a console
// program started from Explorer (a double click, a file dropped on it, or the
// dialog picked in such a start) and closes it the moment the program ends;
// a message written there would be gone before it could be read. Started
// from a console that others share (cmd, PowerShell, a script), or with a
// standard stream redirected, the program never waits.
#pragma once

#include <ostream>
#include <streambuf>

// What the platform tells about the program's console.
struct ConsoleFacts {
  bool ownWindow = false;        // the console was made for this process alone
  bool inputIsConsole = false;   // standard input is that console's keyboard
  bool outputIsConsole = false;  // standard output and standard error both show in it
};

// The rule: wait for a key only in a window of its own, with its keyboard and
// its screen as the standard streams, and only after a message.
bool keepsWindowOpen(const ConsoleFacts& console, bool wroteMessage);

// The platform's side. On POSIX the facts are all false and waiting does
// nothing.
ConsoleFacts consoleFacts();
// Says "Press any key to close this window." on the console itself (never
// into standard output) and waits for one key.
void waitForKey();

// A stream buffer that hands every byte on to `target` and notes whether any
// came, so that the run's messages reach standard output as they are written
// and the program learns afterwards that there were some.
class NoticingBuffer final : public std::streambuf {
 public:
  explicit NoticingBuffer(std::streambuf* target) : target_(target) {}
  bool noticed() const { return noticed_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  std::streambuf* target_;
  bool noticed_ = false;
};
