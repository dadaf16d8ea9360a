#include "model/file_system_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Counts itself in the file system's openNow while open.
class OpenCount {
 public:
  explicit OpenCount(int& count) : count_(&count) { ++*count_; }
  OpenCount(const OpenCount&) = delete;
  OpenCount& operator=(const OpenCount&) = delete;
  ~OpenCount() { close(); }
  void close() {
    if (count_ != nullptr) {
      --*count_;
      count_ = nullptr;
    }
  }

 private:
  int* count_;
};

class MemoryInputFile final : public InputFile {
 public:
  MemoryInputFile(const std::string& bytes, std::uint64_t reportedSize, int& openNow)
      : bytes_(bytes), reportedSize_(reportedSize), open_(openNow) {}

  bool size(std::uint64_t& byteCount) override {
    byteCount = reportedSize_;
    return true;
  }

  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& arrived) override {
    arrived = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, bytes_.size()));
    std::memcpy(buffer, bytes_.data(), arrived);
    return true;
  }

  bool close() override {
    open_.close();
    return true;
  }

 private:
  const std::string& bytes_;
  std::uint64_t reportedSize_;
  OpenCount open_;
};

class MemoryOutputFile final : public OutputFile {
 public:
  MemoryOutputFile(std::string path, MemoryFileSystem& files, bool replace)
      : path_(std::move(path)),
        files_(files),
        replace_(replace),
        open_(files.openNow),
        pending_(files.pendingNow) {}

  bool write(const char* data, std::size_t count) override {
    ++files_.writeCalls;
    if (bytes_.size() + count > files_.writeLimit) {
      return false;
    }
    bytes_.append(data, count);
    return true;
  }

  bool close() override {
    open_.close();
    return !files_.closeAfterWritingFails;
  }

  bool commit() override {
    pending_.close();
    if (files_.commitFails || files_.commitsBeforeFailing == 0 ||
        (!replace_ && files_.exists(path_))) {
      return false;
    }
    if (files_.commitsBeforeFailing > 0) {
      --files_.commitsBeforeFailing;
    }
    files_.files[path_] = std::move(bytes_);
    return true;
  }

 private:
  std::string path_;
  std::string bytes_;
  MemoryFileSystem& files_;
  bool replace_;
  OpenCount open_;
  OpenCount pending_;
};

}  // namespace

std::unique_ptr<InputFile> MemoryFileSystem::openForReading(const std::string& path) {
  if (logCalls) {
    opened.push_back(path);
  }
  const auto file = files.find(path);
  if (file == files.end()) {
    return nullptr;
  }
  const auto report = sizeReports.find(path);
  const std::uint64_t size = report != sizeReports.end() ? report->second : file->second.size();
  return std::make_unique<MemoryInputFile>(file->second, size, openNow);
}

std::unique_ptr<OutputFile> MemoryFileSystem::createForWriting(const std::string& path) {
  if (logCalls) {
    created.push_back(path);
  }
  if (unwritable.count(path) != 0) {
    return nullptr;
  }
  return std::make_unique<MemoryOutputFile>(path, *this, true);
}

bool MemoryFileSystem::isSameFile(const std::string& first, const std::string& second) {
  return first == second && files.count(first) != 0;
}

std::unique_ptr<OutputFile> MemoryFileSystem::createNew(const std::string& path) {
  if (logCalls) {
    created.push_back(path);
  }
  if (unwritable.count(path) != 0 || isNameTooLong(path)) {
    return nullptr;
  }
  return std::make_unique<MemoryOutputFile>(path, *this, false);
}

bool MemoryFileSystem::exists(const std::string& path) {
  return files.count(path) != 0 || folders.count(path) != 0;
}

bool MemoryFileSystem::remove(const std::string& path) {
  return files.erase(path) != 0;
}

bool MemoryFileSystem::isNameTooLong(const std::string& path) {
  return path.size() > nameLimit;
}
