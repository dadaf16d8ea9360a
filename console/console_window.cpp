/*
 * NoticingBuffer sets up no put area of its own, so characters reach overflow or xsputn, which set
 * the flag before handing them to the target.
 */
#include "console/console_window.h"

bool keepsWindowOpen(const ConsoleFacts& console, bool wroteMessage) {
  return console.ownWindow && console.inputIsConsole && console.outputIsConsole && wroteMessage;
}

NoticingBuffer::int_type NoticingBuffer::overflow(int_type c) {
  // An eof argument carries no character, so the flag stays as it is and the call still succeeds.
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  noticed_ = true;
  return target_->sputc(traits_type::to_char_type(c));
}

std::streamsize NoticingBuffer::xsputn(const char* bytes, std::streamsize count) {
  if (count > 0) {
    noticed_ = true;
  }
  return target_->sputn(bytes, count);
}

int NoticingBuffer::sync() {
  return target_->pubsync();
}
