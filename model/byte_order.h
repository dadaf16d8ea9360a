// Little-endian values, both ways, whatever the host's byte order.
//
// The readers decode the value whose first byte is at `cursor` and advance
// the cursor past it, assembling it from its bytes, least significant first.
// The caller has checked that the bytes are there (remainingAtLeast).
//
// The writers append a value's bytes, least significant first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

inline std::uint16_t readU16(const std::uint8_t* bytes, std::uint32_t& cursor) {
  const std::uint8_t* at = bytes + cursor;
  cursor += 2;
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

inline std::uint32_t readU32(const std::uint8_t* bytes, std::uint32_t& cursor) {
  const std::uint8_t* at = bytes + cursor;
  cursor += 4;
  return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
         (std::uint32_t{at[3]} << 24);
}

// An IEEE 754 single-precision value stored as its 32 bits.
inline float readF32(const std::uint8_t* bytes, std::uint32_t& cursor) {
  static_assert(sizeof(float) == sizeof(std::uint32_t), "float must be 32 bits");
  const std::uint32_t bits = readU32(bytes, cursor);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void appendU16(std::string& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

inline void appendU32(std::string& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// A float as its 32 bits.
inline void appendF32(std::string& bytes, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  appendU32(bytes, bits);
}
