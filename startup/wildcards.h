// The Windows start-up's command-line handling, in portable code: splitting
// the command line by the Windows quoting rules and expanding wildcards.
// Only the folder listing is platform code.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CommandArgument {
  std::string text;     // the argument with its quotes removed
  bool quoted = false;  // any part of it stood in double quotes
};

// Splits a command line as the Windows C runtime does. The first argument
// (the program) runs to the next space or tab, or, when it starts with a
// quote, to the next quote, without backslash rules. In the others: spaces
// and tabs separate arguments outside quotes; 2n backslashes before a quote
// give n backslashes and the quote opens or closes a quoted part; 2n+1 give
// n backslashes and a literal quote; inside a quoted part "" gives a literal
// quote; other backslashes are literal.
std::vector<CommandArgument> splitCommandLine(const std::string& line);

// True when `name` matches `pattern`, where `*` stands for any run of
// characters and `?` for one, without regard to case. A name that begins
// with a full stop matches only a pattern that begins with one.
bool matchesPattern(const std::string& name, const std::string& pattern);

// The names of the entries of a folder ("" is the working folder, otherwise
// it ends with a separator or a drive colon).
using ListFolder = std::function<std::vector<std::string>(const std::string& folder)>;

// Replaces each unquoted argument after the program whose last path
// component holds `*` or `?` by the matching entries of its folder (the
// folder part kept in front, "." and ".." skipped), sorted without regard to
// case, or keeps it as typed when nothing matches.
std::vector<std::string> expandArguments(const std::vector<CommandArgument>& arguments,
                                         const ListFolder& listFolder);
