// Reads one file whole into a freshly allocated buffer: once, in one place,
// with the converter's messages and obj2beetle's as thin layers on top.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/io.h"

// What happened to a whole-file read.
enum class WholeFile {
  kRead,         // every byte arrived and the file closed
  kCannotOpen,   // missing, not a regular file, no access
  kSizeUnknown,  // its size cannot be learned
  kTooLarge,     // 4 GiB or more, which a 32-bit count cannot hold
  kEmpty,        // no bytes
  kShortRead,    // the read failed or fell short
  kCloseFailed,  // every byte arrived, but closing reported an error
  kRefused,      // its first bytes were refused (see AcceptStart)
};

// Gives the buffer for a file of `size` bytes (1 or more, below 4 GiB).
using AllocateBytes = std::function<std::uint8_t*(std::uint32_t size)>;

// Looks at the first kStartBytes bytes of a file (all of a smaller one)
// before anything else is allocated or read; false refuses the file.
constexpr std::uint32_t kStartBytes = 4096;
using AcceptStart = std::function<bool(const std::uint8_t* bytes, std::uint32_t count)>;

// Reads the file whole into what `allocate` gives, which is asked only once
// the size is known to fit and the file is not empty. With `acceptStart`,
// the file's start is read first and shown to it (two reads, then); without,
// the file is read in one. The file is closed before the function returns,
// on every path.
WholeFile readWhole(FileSystem& files, const std::string& path, const AllocateBytes& allocate,
                    const AcceptStart& acceptStart = nullptr);

// Says, in the converter's words, why the file at `path` could not be read
// (nothing where every byte arrived, or only closing failed):
//   "Failed to Open File"                  it cannot be opened (missing, not a
//                                          regular file, no access), which also
//                                          counts it among the report's missing;
//   "Failed to read file. File is Empty?"  it has no bytes;
//   "Failed to copy file into memory"      its size cannot be learned or held in
//                                          32 bits, or the read fell short.
void sayUnread(Report& report, const std::string& path, WholeFile result);

// Reads the file whole, as readWhole does, into `bytes`; on success
// `byteCount` holds its size. On failure it says why (sayUnread) and returns
// false: after a short read `bytes` is absent and `byteCount` 0, for an empty
// file or one whose size cannot be held `byteCount` is 0, and when the file
// cannot be opened both are left untouched. The file is closed before the
// function returns, on every path.
bool readWholeFile(Io& io, const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::uint32_t& byteCount);
