// The bytes of the file read last, their count and a read cursor.
#pragma once

#include <cstdint>
#include <memory>

struct ByteSource {
  std::unique_ptr<std::uint8_t[]> bytes;  // null while absent
  std::uint32_t byteCount = 0;            // as readWholeFile set it
  std::uint32_t cursor = 0;               // offset of the next byte to decode
};

// Frees the bytes, if any, and sets the cursor to 0; byteCount stays.
void releaseBytes(ByteSource& source);

// True when at least `needed` bytes remain after the cursor.
bool remainingAtLeast(const ByteSource& source, std::uint64_t needed);
