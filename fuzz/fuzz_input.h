// How one fuzzer input carries a whole model file set: four parts in the
// order .inf, .ver, .nor, .tri, each a little-endian u32 length and then that
// many bytes (fewer when the input ends first). The length 0xFFFFFFFF, or an
// input that ends before a part's length, leaves that file missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::uint32_t kMissingFile = 0xFFFFFFFF;

// The four files; nullopt where a file is missing.
std::vector<std::optional<std::string>> splitFuzzInput(const std::uint8_t* data, std::size_t size);

std::string joinFuzzInput(const std::vector<std::optional<std::string>>& files);
