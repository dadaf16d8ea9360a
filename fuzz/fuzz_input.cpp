/*
 * Packs optional files into one byte string and unpacks them again; a length of 0 is an empty
 * file, distinct from a missing one.
 */
#include "fuzz/fuzz_input.h"

#include "model/byte_order.h"
#include "tools/model_generator.h"

std::vector<std::optional<std::string>> splitFuzzInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::optional<std::string>> files;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    // `at` never passes `size`, so the subtraction cannot wrap. A tail of 1 to 3 bytes is dropped,
    // which leaves the later parts missing too.
    if (size - at < 4) {
      files.emplace_back();
      at = size;
      continue;
    }
    const std::uint32_t length = std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8) |
                                 (std::uint32_t{data[at + 2]} << 16) |
                                 (std::uint32_t{data[at + 3]} << 24);
    at += 4;
    if (length == kMissingFile) {
      files.emplace_back();
      continue;
    }
    // A length of 10 with 3 bytes left takes 3, and the next part then finds none.
    const std::size_t take = length < size - at ? length : size - at;
    files.emplace_back(std::string(reinterpret_cast<const char*>(data + at), take));
    at += take;
  }
  return files;
}

std::string joinFuzzInput(const std::vector<std::optional<std::string>>& files) {
  std::string input;
  for (const auto& file : files) {
    appendU32(input, file ? static_cast<std::uint32_t>(file->size()) : kMissingFile);
    if (file) {
      input += *file;
    }
  }
  return input;
}
