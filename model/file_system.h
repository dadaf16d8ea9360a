// The narrow file layer the converter reads and writes through. Only the
// platform implementation (file_system_posix.cpp, or its Windows peer) touches
// the operating system; the logic above it takes paths and bytes, so tests and
// fuzzers can hand it an in-memory implementation instead.
//
// Paths are Windows path strings: either `/` or `\` separates folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// An input file opened for reading. Destroying it closes it if close() has not
// been called.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The file's size in bytes; false when it cannot be learned.
  virtual bool size(std::uint64_t& byteCount) = 0;
  // Reads up to `count` bytes into `buffer`; `arrived` tells how many came.
  // Short only at the end of the file or on an error.
  virtual bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& arrived) = 0;
  // Closes the file; false when the system reports an error.
  virtual bool close() = 0;
};

// An output file being written. An existing regular file at its path is
// replaced only by a complete one: the bytes go into a new file beside it,
// which commit() moves over the old one in one step. Destroying the file
// before a successful commit() closes it and removes what was written beside,
// so a failed or abandoned write leaves the old file as it was.
//
// A path that names something other than a regular file (a device, a FIFO)
// is written in place instead; commit() then has nothing left to do.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Hands all `count` bytes to the system at once (nothing stays buffered in
  // the program); false on any error.
  virtual bool write(const char* data, std::size_t count) = 0;
  // Closes the file; false when the system reports an error.
  virtual bool close() = 0;
  // After a successful close(): puts the written file at its path, replacing
  // what stood there. False on failure; the written file is then removed.
  virtual bool commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing regular file (or a link to one) for reading while others
  // may read it too. Null when it does not exist or is not a regular file.
  virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;
  // Starts writing the file at `path`, which replaces an existing one on
  // commit() (see OutputFile), keeping its permission bits. Null when the
  // file cannot be written: a folder, a link (see isLink), a file that may
  // not be written, or no room for a new file beside it.
  virtual std::unique_ptr<OutputFile> createForWriting(const std::string& path) = 0;
  // True when both paths name one existing file (by identity, not by string).
  virtual bool isSameFile(const std::string& first, const std::string& second) = 0;
  // Starts writing a new file at `path`. Like createForWriting, the bytes go
  // into a temporary file beside it; but commit() puts that in place only if
  // nothing stands at `path` then, in one step, and never replaces anything.
  // Null when the file cannot be created (no such folder, no permission).
  virtual std::unique_ptr<OutputFile> createNew(const std::string& path) = 0;
  // Whether anything is at `path`: a file, a folder, a link (even one that
  // leads nowhere).
  virtual bool exists(const std::string& path) = 0;
  // Whether `path` is a link (a symbolic link, or on Windows a reparse
  // point), even one that leads nowhere. Nothing is written through one: an
  // output there would land wherever it leads.
  virtual bool isLink(const std::string& path) = 0;
  // Removes the file at `path`; false when it cannot.
  virtual bool remove(const std::string& path) = 0;
  // Whether no file can be named `path`: its file name, or the whole path,
  // is longer than the system takes.
  virtual bool isNameTooLong(const std::string& path) = 0;
};

// The file system of the platform the program was built for.
FileSystem& platformFileSystem();
