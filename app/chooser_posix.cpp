// Without a dialog library the chooser has nothing to show: it reports a
// cancel at once, so a run without an argument ends quietly.
#include "app/chooser.h"

std::string chooseFile(const std::vector<FilterPair>& /*filter*/, WindowHandle /*owner*/,
                       std::uint32_t /*flags*/) {
  return {};
}
