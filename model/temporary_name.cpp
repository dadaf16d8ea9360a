/*
 * Derives a temporary path from the target's path and a seed alone, so the same seed gives the
 * same name again and a retry needs another one.
 */
#include "model/temporary_name.h"

#include <algorithm>

#include "model/names.h"

std::uint64_t mixBits(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15u;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

std::string temporaryPathFor(const std::string& path, std::uint64_t seed,
                             const NameLimits& limits) {
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  constexpr std::size_t kDrawn = 8;
  constexpr std::size_t kSuffix = 1 + kDrawn + 4;  // ".", the drawn ones, ".tmp"
  std::uint64_t bits = mixBits(seed);
  std::string drawn;
  for (std::size_t k = 0; k < kDrawn; ++k) {
    drawn += kAlphabet[bits % 36];
    bits /= 36;
  }
  const std::string name = fileNameOf(path);
  const std::string folder = path.substr(0, path.size() - name.size());
  // A folder that fills the path limit leaves room 0 instead of a wrapped difference.
  const std::size_t room =
      std::min(limits.name, limits.path > folder.size() ? limits.path - folder.size() : 0);
  if (name.size() + kSuffix <= room) {
    return path + "." + drawn + ".tmp";
  }
  // The suffix takes 13 bytes: with room 255, a 250-byte name is cut to 242.
  if (room > kSuffix) {
    return folder + name.substr(0, room - kSuffix) + "." + drawn + ".tmp";
  }
  // At least one character is kept, so the result is not the bare folder.
  return folder + drawn.substr(0, std::max<std::size_t>(room, 1));
}
