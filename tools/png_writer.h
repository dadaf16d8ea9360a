// Encodes an image as a PNG file: 8-bit RGBA, compressed by a small deflate
// of its own (fixed Huffman codes, greedy LZ77 matching), so that the bytes
// depend on nothing but the pixels.
#pragma once

#include <cstdint>
#include <string>

// `rgba` holds `height` rows from the top, each `width` pixels of red, green,
// blue and alpha.
std::string encodePng(std::uint32_t width, std::uint32_t height, const std::string& rgba);

// The deflate stream of `bytes` (RFC 1951), wrapped as a zlib stream (RFC 1950).
std::string zlibCompress(const std::string& bytes);
