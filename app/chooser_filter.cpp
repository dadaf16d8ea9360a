/*
 * Builds the filter string with embedded NULs, which the std::string's own length preserves.
 */
#include "app/chooser.h"

std::string dialogFilterText(const std::vector<FilterPair>& filter) {
  std::string text;
  for (const FilterPair& pair : filter) {
    text += pair.description;
    text += '\0';
    text += pair.pattern;
    text += '\0';
  }
  text += '\0';
  return text;
}
