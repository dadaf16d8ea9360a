// Reads one file whole into a freshly allocated buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/io.h"

// On success `bytes` holds the whole file and `byteCount` its size. On failure
// one message goes to io.messages:
//   "Failed to Open File\n"                  the file cannot be opened (missing,
//                                            not a regular file, no access);
//   "Failed to read file. File is Empty?\n"  it has no bytes (byteCount is 0);
//   "Failed to copy file into memory\n"      its size cannot be learned or held
//                                            in 32 bits, or the read fell short
//                                            (byteCount is 0, bytes absent).
// When the file cannot be opened, `bytes` and `byteCount` are left untouched.
// The file is closed before the function returns, on every path.
bool readWholeFile(Io& io, const std::string& path, std::unique_ptr<std::uint8_t[]>& bytes,
                   std::uint32_t& byteCount);
