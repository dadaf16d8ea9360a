#include "model/report.h"

#include <utility>

#include "model/names.h"

// Prints before storing, because the move may leave the message's strings empty.
void Report::say(Message message) {
  printed_ << printedLine(message);
  messages_.push_back(std::move(message));
}

std::string Report::printedLine(const Message& message) const {
  if (program_ == nullptr || message.kind == Said::kUsage) {
    return message.words;
  }
  std::string line = std::string(program_) + ": ";
  if (!message.file.empty()) {
    line += escapedName(message.file);
    if (message.line != 0) {
      line += ':' + std::to_string(message.line);
    }
    if (message.lastLine > message.line) {
      line += " (continued to line " + std::to_string(message.lastLine) + ')';
    }
    line += ": ";
  }
  return line + message.words + '\n';
}
