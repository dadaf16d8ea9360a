#include "model/whole_file.h"

#include <limits>

namespace {

constexpr const char kOpenFailed[] = "Failed to Open File\n";
constexpr const char kEmpty[] = "Failed to read file. File is Empty?\n";
constexpr const char kCopyFailed[] = "Failed to copy file into memory\n";

}  // namespace

bool readWholeFile(Io& io, const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::uint32_t& byteCount) {
  const std::unique_ptr<InputFile> file = io.files.openForReading(path);
  if (!file) {
    io.messages << kOpenFailed;
    return false;
  }

  // A size of 4 GiB or more cannot be held in the 32-bit count: it fails
  // before anything is allocated rather than being read truncated.
  std::uint64_t size = 0;
  if (!file->size(size) || size > std::numeric_limits<std::uint32_t>::max()) {
    byteCount = 0;
    io.messages << kCopyFailed;
    file->close();
    return false;
  }
  byteCount = static_cast<std::uint32_t>(size);
  if (byteCount == 0) {
    io.messages << kEmpty;
    file->close();
    return false;
  }

  bytes.reset(new std::uint8_t[byteCount]);
  std::uint32_t arrived = 0;
  if (file->read(bytes.get(), byteCount, arrived) && arrived == byteCount) {
    return file->close();
  }
  io.messages << kCopyFailed;
  byteCount = 0;
  bytes.reset();
  file->close();
  return false;
}
