/*
 * Turns one raw command line into the list of arguments the run sees. splitCommandLine cuts the
 * line and records which arguments held quotes; expandArguments reads that mark to leave quoted
 * wildcards as typed, takes folder entries from the listing function it is given and filters them
 * through matchesPattern. Nothing is kept between calls, so results depend on the arguments and
 * that listing alone.
 */
#include "startup/wildcards.h"

#include <algorithm>

namespace {

// Changes a to z whatever the locale; other bytes, such as those of accented letters, compare as
// they are.
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), upper);
  return text;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// Whether the whole `name` matches the whole `pattern`, letters in any case.
// On a mismatch the last `*` seen takes one more character of the name.
bool matchFrom(const std::string& name, const std::string& pattern) {
  std::size_t n = 0, p = 0;
  std::size_t starAt = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string::npos) {
      // Going back to the last star is enough: a longer run for an earlier one could only leave
      // less of the name. With "aab" and "*ab", b fails against the second a, so the star takes
      // the first a and "ab" then matches.
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  // The name is used up, and stars left over match the empty run: "car*" accepts "car".
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

// Where the last path component begins: after the last separator, or after
// a drive colon.
std::size_t lastComponentStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos) {
    return separator + 1;
  }
  // In "c:*.obj" the component starts at 2, which keeps "c:" as the folder.
  return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

}  // namespace

std::vector<CommandArgument> splitCommandLine(const std::string& line) {
  std::vector<CommandArgument> arguments;
  std::size_t at = 0;

  // The program: no backslash rules.
  CommandArgument program;
  if (at < line.size() && line[at] == '"') {
    program.quoted = true;
    const std::size_t end = line.find('"', at + 1);
    // Without a closing quote, end is npos and substr takes the rest of the line.
    program.text = line.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    at = end == std::string::npos ? line.size() : end + 1;
  }
  // Text right after the closing quote still belongs to the program, and a further quote here is
  // kept as a character.
  while (at < line.size() && !isSpace(line[at])) {
    program.text += line[at++];
  }
  // Pushed even for an empty line, so index 0 is the program, as expandArguments assumes.
  arguments.push_back(program);

  for (;;) {
    while (at < line.size() && isSpace(line[at])) {
      ++at;
    }
    if (at >= line.size()) {
      break;
    }
    CommandArgument argument;
    bool inQuotes = false;
    while (at < line.size() && (inQuotes || !isSpace(line[at]))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == '\\') {
        ++backslashes;
        ++at;
      }
      if (at < line.size() && line[at] == '"') {
        // Half the run is kept: a\\"b c" gives a\b c, its quote opening a quoted part, while a\"b
        // gives a"b.
        argument.text.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument.text += '"';
        } else if (inQuotes && at + 1 < line.size() && line[at + 1] == '"') {
          argument.text += '"';
          ++at;
        } else {
          inQuotes = !inQuotes;
          argument.quoted = true;
        }
        ++at;
      } else {
        // After backslashes, the next character goes back to the loop condition, since it may be a
        // space that ends the argument, or the line may be over.
        argument.text.append(backslashes, '\\');
        if (backslashes == 0) {
          argument.text += line[at++];
        }
      }
    }
    arguments.push_back(argument);
  }
  return arguments;
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) {
    return false;
  }
  return matchFrom(name, pattern);
}

std::vector<std::string> expandArguments(const std::vector<CommandArgument>& arguments,
                                         const ListFolder& listFolder) {
  std::vector<std::string> expanded;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const CommandArgument& argument = arguments[i];
    const std::size_t start = lastComponentStart(argument.text);
    const std::string pattern = argument.text.substr(start);
    if (i == 0 || argument.quoted || pattern.find_first_of("*?") == std::string::npos) {
      expanded.push_back(argument.text);
      continue;
    }
    const std::string folder = argument.text.substr(0, start);
    // Each match with its upper-case fold, made once: Windows lists names in
    // the order of their folds, and equal folds keep byte order.
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& name : listFolder(folder)) {
      if (name != "." && name != ".." && matchesPattern(name, pattern)) {
        names.emplace_back(folded(name), name);
      }
    }
    if (names.empty()) {
      expanded.push_back(argument.text);
      continue;
    }
    std::sort(names.begin(), names.end());
    for (const auto& [fold, name] : names) {
      expanded.push_back(folder + name);
    }
  }
  return expanded;
}
