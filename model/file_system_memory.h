// A file system held in memory, for the page and the tests: paths are plain
// keys (no separator is interpreted). An output is held apart until it is
// committed, and only then replaces `files[path]`, as a temporary file
// renamed over the old one does; a new file (createNew) is put in place only
// if nothing stands at its path by then.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "model/file_system.h"

class MemoryFileSystem : public FileSystem {
 public:
  // The longest path it takes, as a system that takes names of 255 bytes.
  static constexpr std::size_t kNameLimit = 255;

  std::map<std::string, std::string> files;  // path -> bytes

  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override;
  bool isSameFile(const std::string& first, const std::string& second) override;
  std::unique_ptr<OutputFile> createNew(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool isLink(const std::string& path) override;
  bool remove(const std::string& path) override;
  bool isNameTooLong(const std::string& path) override;
};
