// The interactive file chooser used when the program is started without an
// argument: the open-file dialog on Windows, a stand-in elsewhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry of the dialog's type list: what the user reads, and the pattern.
struct FilterPair {
  std::string description;
  std::string pattern;
};

// The dialog's owner window; null for none.
using WindowHandle = void*;

// The dialog flags the converter uses, with the values of the Windows
// OFN_EXPLORER, OFN_FILEMUSTEXIST and OFN_HIDEREADONLY.
constexpr std::uint32_t kOfnExplorer = 0x80000;
constexpr std::uint32_t kOfnFileMustExist = 0x1000;
constexpr std::uint32_t kOfnHideReadOnly = 0x4;

// Asks the user for a file. Returns its path, or the empty string when the
// user cancels or the dialog fails.
std::string chooseFile(const std::vector<FilterPair>& filter, WindowHandle owner,
                       std::uint32_t flags);

// The filter as the Windows dialog takes it: each description and pattern
// followed by a NUL byte, and one more NUL byte after the last.
std::string dialogFilterText(const std::vector<FilterPair>& filter);
