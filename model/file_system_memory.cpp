/*
 * Reads are served straight from the strings in the `files` map, while each output gathers its
 * bytes in a buffer of its own until commit() moves them into the map. Readers and writers refer
 * back to the MemoryFileSystem that made them, so it must outlive them. Closing does nothing here;
 * commit() alone makes an output visible.
 */
#include "model/file_system_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

class MemoryInputFile final : public InputFile {
 public:
  explicit MemoryInputFile(const std::string& bytes) : bytes_(bytes) {}

  bool size(std::uint64_t& byteCount) override {
    byteCount = bytes_.size();
    return true;
  }

  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& arrived) override {
    // With 10 bytes and at_ at 8, a request for 4 yields 2 and the next yields 0, still returning
    // true. The minimum never exceeds `count`, so the cast loses nothing.
    arrived = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, bytes_.size() - at_));
    std::memcpy(buffer, bytes_.data() + at_, arrived);
    at_ += arrived;
    return true;
  }

  bool close() override { return true; }

 private:
  // The map entry's own string, not a copy: adding other paths leaves it valid, removing this one
  // does not.
  const std::string& bytes_;
  std::size_t at_ = 0;  // where the next read begins
};

class MemoryOutputFile final : public OutputFile {
 public:
  MemoryOutputFile(std::string path, MemoryFileSystem& files, bool replace)
      : path_(std::move(path)), files_(files), replace_(replace) {}

  bool write(const char* data, std::size_t count) override {
    bytes_.append(data, count);
    return true;
  }

  bool close() override { return true; }

  bool commit() override {
    if (!replace_ && files_.exists(path_)) {
      return false;
    }
    files_.files[path_] = std::move(bytes_);
    return true;
  }

 private:
  std::string path_;
  std::string bytes_;
  MemoryFileSystem& files_;
  bool replace_;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::openForReading(const std::string& path) {
  const auto file = files.find(path);
  if (file == files.end()) {
    return nullptr;
  }
  return std::make_unique<MemoryInputFile>(file->second);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createForWriting(const std::string& path) {
  return std::make_unique<MemoryOutputFile>(path, *this, true);
}

bool MemoryFileSystem::isSameFile(const std::string& first, const std::string& second) {
  // A path absent from the map is not the same file even as itself.
  return first == second && files.count(first) != 0;
}

std::unique_ptr<OutputFile> MemoryFileSystem::createNew(const std::string& path) {
  if (isNameTooLong(path)) {
    return nullptr;
  }
  return std::make_unique<MemoryOutputFile>(path, *this, false);
}

bool MemoryFileSystem::isLink(const std::string&) {
  return false;  // it holds no links
}

bool MemoryFileSystem::exists(const std::string& path) {
  return files.count(path) != 0;
}

bool MemoryFileSystem::remove(const std::string& path) {
  return files.erase(path) != 0;
}

bool MemoryFileSystem::isNameTooLong(const std::string& path) {
  return path.size() > kNameLimit;
}
