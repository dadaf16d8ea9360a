/*
 * Frees a source's bytes and tells whether enough remain to decode; null bytes count as absent in
 * both.
 */
#include "model/byte_source.h"

void releaseBytes(ByteSource& source) {
  if (source.bytes) {
    source.bytes.reset();
    source.cursor = 0;
  }
}

bool remainingAtLeast(const ByteSource& source, std::uint64_t needed) {
  // A cursor past the end would make the subtraction below wrap to a huge remainder.
  if (!source.bytes || source.cursor > source.byteCount) {
    return false;
  }
  const std::uint64_t remaining = std::uint64_t{source.byteCount} - source.cursor;
  return remaining >= needed;
}
