// The values of the triangles of a .tri file's bytes, for the tests of the
// way back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/byte_order.h"

inline std::vector<std::uint32_t> valuesOf(const std::string& tri) {
  std::vector<std::uint32_t> values;
  for (std::size_t at = 12; at < tri.size(); at += 16) {
    std::uint32_t cursor = static_cast<std::uint32_t>(at);
    values.push_back(readU32(reinterpret_cast<const std::uint8_t*>(tri.data()), cursor));
  }
  return values;
}
