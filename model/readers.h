// Little-endian readers: each decodes the value whose first byte is at
// `cursor` and advances the cursor past it. Values are assembled from their
// bytes, least significant first, so the host's byte order does not matter.
// The caller has checked that the bytes are there (remainingAtLeast).
#pragma once

#include <cstdint>
#include <cstring>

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
