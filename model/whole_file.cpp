/*
 * Takes a file through open, size check, optional look at its start, allocation, read and close.
 * readWhole reports the outcome only as a WholeFile value; readWholeFile supplies the buffer,
 * tidies its outputs after a failure and passes the value to sayUnread, which picks the message.
 */
#include "model/whole_file.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char kOpenFailed[] = "Failed to Open File\n";
constexpr const char kEmpty[] = "Failed to read file. File is Empty?\n";
constexpr const char kCopyFailed[] = "Failed to copy file into memory\n";

}  // namespace

WholeFile readWhole(FileSystem& files, const std::string& path, const AllocateBytes& allocate,
                    const AcceptStart& acceptStart) {
  const std::unique_ptr<InputFile> file = files.openForReading(path);
  if (!file) {
    return WholeFile::kCannotOpen;
  }
  // A size of 4 GiB or more cannot be held in the 32-bit count: it fails
  // before anything is allocated rather than being read truncated.
  std::uint64_t size = 0;
  WholeFile result = WholeFile::kRead;
  if (!file->size(size)) {
    result = WholeFile::kSizeUnknown;
  } else if (size > std::numeric_limits<std::uint32_t>::max()) {
    result = WholeFile::kTooLarge;
  } else if (size == 0) {
    result = WholeFile::kEmpty;
  }
  if (result != WholeFile::kRead) {
    file->close();
    return result;
  }
  const std::uint32_t count = static_cast<std::uint32_t>(size);
  std::uint8_t start[kStartBytes];
  // Without acceptStart this is 0, so both checks below are skipped and the copy moves nothing.
  const std::uint32_t looked = acceptStart ? std::min(count, kStartBytes) : 0;
  std::uint32_t arrived = 0;
  // The count is compared as well, so a read that reports success but brings fewer bytes still
  // fails.
  if (looked != 0 && (!file->read(start, looked, arrived) || arrived != looked)) {
    file->close();
    return WholeFile::kShortRead;
  }
  if (looked != 0 && !acceptStart(start, looked)) {
    file->close();
    return WholeFile::kRefused;
  }
  std::uint8_t* const buffer = allocate(count);
  // The file's position is already past the start, so those bytes are copied, not read again. For
  // a 10000-byte file that was looked at, 4096 are copied and 5904 read.
  std::copy(start, start + looked, buffer);
  if (!file->read(buffer + looked, count - looked, arrived) || arrived != count - looked) {
    file->close();
    return WholeFile::kShortRead;
  }
  return file->close() ? WholeFile::kRead : WholeFile::kCloseFailed;
}

void sayUnread(Report& report, const std::string& path, WholeFile result) {
  switch (result) {
    case WholeFile::kCannotOpen:
      report.missing.push_back(path);
      report.say({Said::kCannotOpen, path, 0, 0, kOpenFailed});
      return;
    case WholeFile::kEmpty:
      report.say({Said::kEmpty, path, 0, 0, kEmpty});
      return;
    case WholeFile::kShortRead:
    case WholeFile::kSizeUnknown:
    case WholeFile::kTooLarge:
      report.say({Said::kCannotCopy, path, 0, 0, kCopyFailed});
      return;
    case WholeFile::kRead:
    case WholeFile::kCloseFailed:  // every byte is there, but the system reported an error
    case WholeFile::kRefused:      // not asked for by the converter
      return;
  }
}

bool readWholeFile(Io& io, const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::uint32_t& byteCount) {
  // Runs only for a size from 1 to 4 GiB less one byte, so earlier failures leave the old buffer
  // in place.
  const WholeFile result = readWhole(io.files, path, [&](std::uint32_t size) {
    bytes.reset(new std::uint8_t[size]);
    byteCount = size;
    return bytes.get();
  });
  // The buffer is only partly filled here, or the start could not be read. After kCloseFailed,
  // buffer and count stay, though the result is false.
  if (result == WholeFile::kShortRead) {
    bytes.reset();
  }
  // A file that cannot be opened is left out of this list, which is why byteCount then keeps its
  // earlier value.
  if (result == WholeFile::kEmpty || result == WholeFile::kShortRead ||
      result == WholeFile::kSizeUnknown || result == WholeFile::kTooLarge) {
    byteCount = 0;
  }
  sayUnread(io.report, path, result);
  return result == WholeFile::kRead;
}
