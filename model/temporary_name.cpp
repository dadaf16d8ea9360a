#include "model/temporary_name.h"

std::uint64_t mixBits(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15u;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

std::string temporaryPathFor(const std::string& path, std::uint64_t seed) {
  constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t bits = mixBits(seed);
  std::string result = path + ".";
  for (int k = 0; k < 8; ++k) {
    result += kAlphabet[bits % 36];
    bits /= 36;
  }
  return result + ".tmp";
}
