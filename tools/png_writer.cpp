/*
 * Packs pixel rows into one string and wraps it in PNG chunks. encodePng puts a filter byte before
 * each row, zlibCompress turns the result into one deflate block, and appendChunk frames that with
 * its length and CRC. Inside the compressor, putLiteral and putMatch turn symbols into bits, and
 * the BitWriter they share holds the unfinished byte between calls. The block header must
 * therefore go in first, the end-of-block symbol last, and finish() after that.
 */
#include "tools/png_writer.h"

#include <vector>

namespace {

// Bits go out least significant first, as deflate packs them.
class BitWriter {
 public:
  // Between calls filled_ stays within 0 to 7. A count of 0 writes nothing, which putMatch relies
  // on for codes without extra bits.
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      buffer_ |= ((value >> i) & 1u) << filled_;
      if (++filled_ == 8) {
        out_.push_back(static_cast<char>(buffer_));
        buffer_ = 0;
        filled_ = 0;
      }
    }
  }
  // A Huffman code goes out from its most significant bit.
  void putCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      put((code >> i) & 1u, 1);
    }
  }
  // Pads the last byte with zero bits. It does not reset the buffer, so it is to be called once,
  // after the last put.
  std::string finish() {
    if (filled_ > 0) {
      out_.push_back(static_cast<char>(buffer_));
    }
    return out_;
  }

 private:
  std::string out_;
  std::uint32_t buffer_ = 0;
  int filled_ = 0;
};

// The fixed literal/length code of RFC 1951, 3.2.6.
void putLiteral(BitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.putCode(0x30 + symbol, 8);
  } else if (symbol < 256) {
    bits.putCode(0x190 + (symbol - 144), 9);
  } else if (symbol < 280) {
    bits.putCode(symbol - 256, 7);
  } else {
    bits.putCode(0xC0 + (symbol - 280), 8);
  }
}

// Entry l belongs to symbol 257 + l. Length 20 falls at l = 12 (base 19), so it goes out as symbol
// 269 and then the remainder 1 in 2 extra bits.
constexpr int kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768: the searches run down from the last
// entry and stop only at a base that is not larger. Distance 100 gives d = 13 (base 97) and the
// remainder 3 in 5 bits.
void putMatch(BitWriter& bits, int length, int distance) {
  int l = 28;
  while (kLengthBase[l] > length) {
    --l;
  }
  putLiteral(bits, 257 + l);
  bits.put(static_cast<std::uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) {
    --d;
  }
  bits.putCode(static_cast<std::uint32_t>(d), 5);
  bits.put(static_cast<std::uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

std::uint32_t adler32(const std::string& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char c : bytes) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int k = 0; k < 8; ++k) {
      // The subtraction makes a mask of all ones when the low bit is set and of zeros otherwise,
      // so the polynomial is applied without a branch.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return crc ^ 0xFFFFFFFFu;
}

void appendU32BigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// The length counts the data alone, while the CRC covers the type as well. `type` must have four
// characters.
void appendChunk(std::string& png, const char* type, const std::string& data) {
  appendU32BigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  appendU32BigEndian(png, crc32(body));
}

}  // namespace

std::string zlibCompress(const std::string& bytes) {
  constexpr int kWindow = 32768;
  constexpr int kMaxMatch = 258;
  constexpr int kChain = 64;  // candidates tried per position
  const int size = static_cast<int>(bytes.size());
  // The last position at which each 3-byte hash was seen, and for each
  // position the one before it with the same hash.
  std::vector<int> head(1 << 15, -1);
  std::vector<int> previous(static_cast<std::size_t>(size), -1);
  const auto hashAt = [&bytes](int at) {
    const auto byte = [&](int k) {
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + k]));
    };
    // Different triples can share a hash; that costs only a try, since the search compares the
    // bytes themselves.
    return ((byte(0) << 10) ^ (byte(1) << 5) ^ byte(2)) & 0x7FFF;
  };
  const auto remember = [&](int at) {
    if (at + 3 <= size) {
      const std::uint32_t hash = hashAt(at);
      previous[at] = head[hash];
      head[hash] = at;
    }
  };

  BitWriter bits;
  bits.put(1, 1);  // the only block, and the last
  bits.put(1, 2);  // fixed Huffman codes
  for (int at = 0; at < size;) {
    int bestLength = 0;
    int bestDistance = 0;
    if (at + 3 <= size) {
      int candidate = head[hashAt(at)];
      // The chain runs from the nearest candidate to the farthest, so the first one outside the
      // window ends the search.
      for (int tries = 0; candidate >= 0 && at - candidate <= kWindow && tries < kChain; ++tries) {
        int length = 0;
        // A match may run on past `at` into the bytes it is itself producing: "aaaa" becomes the
        // literal a and a match of length 3 at distance 1.
        while (length < kMaxMatch && at + length < size &&
               bytes[candidate + length] == bytes[at + length]) {
          ++length;
        }
        // Strictly longer, so that among equal lengths the nearest wins, whose distance never
        // needs more extra bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - candidate;
        }
        candidate = previous[candidate];
      }
    }
    if (bestLength >= 3) {
      putMatch(bits, bestLength, bestDistance);
      // Positions inside the match are entered too, so that later matches can start there.
      for (int k = 0; k < bestLength; ++k) {
        remember(at + k);
      }
      at += bestLength;
    } else {
      putLiteral(bits, static_cast<std::uint8_t>(bytes[at]));
      remember(at);
      ++at;
    }
  }
  putLiteral(bits, 256);  // end of block

  std::string stream = "\x78\x01";  // deflate, 32 KiB window; the check bits
  stream += bits.finish();
  // The checksum is of the uncompressed bytes.
  appendU32BigEndian(stream, adler32(bytes));
  return stream;
}

std::string encodePng(std::uint32_t width, std::uint32_t height, const std::string& rgba) {
  std::string header;
  appendU32BigEndian(header, width);
  appendU32BigEndian(header, height);
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, no interlace

  // Each row is preceded by its filter type, 0 (none).
  std::string raw;
  // Widened before multiplying, so that the row size is not cut to 32 bits where size_t is larger.
  // `rgba` must hold height times this many bytes.
  const std::size_t row = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back('\0');
    raw.append(rgba, y * row, row);
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", zlibCompress(raw));
  appendChunk(png, "IEND", "");
  return png;
}
