/*
 * Wraps the files of the in-memory file system so that tests can watch them and make them fail. A
 * path is recorded before anything can go wrong; then the base class opens or creates the file,
 * and the wrapper passes calls on to it unless a knob asks for a failure or another size. The
 * wrappers keep references into the TestFileSystem, so it must outlive the files it hands out.
 */
#include "tests/test_file_system.h"

#include <utility>

namespace {

// Counts itself in one of the file system's counters while it lasts.
class Count {
 public:
  explicit Count(int& count) : count_(&count) { ++*count_; }
  Count(const Count&) = delete;
  Count& operator=(const Count&) = delete;
  ~Count() { end(); }
  // Clearing the pointer makes a second call do nothing: close() ends the count early, and the
  // destructor must not lower it again.
  void end() {
    if (count_ != nullptr) {
      --*count_;
      count_ = nullptr;
    }
  }

 private:
  int* count_;
};

class WatchedInput final : public InputFile {
 public:
  WatchedInput(std::unique_ptr<InputFile> file, const std::uint64_t* reportedSize, int& openNow)
      : file_(std::move(file)), reportedSize_(reportedSize), open_(openNow) {}

  bool size(std::uint64_t& byteCount) override {
    if (reportedSize_ != nullptr) {
      byteCount = *reportedSize_;
      return true;
    }
    return file_->size(byteCount);
  }

  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& arrived) override {
    return file_->read(buffer, count, arrived);
  }

  bool close() override {
    open_.end();
    return file_->close();
  }

 private:
  std::unique_ptr<InputFile> file_;
  // Points into the sizeReports map, or is null for the true size; the entry must stay while the
  // file is in use.
  const std::uint64_t* reportedSize_;
  Count open_;
};

class WatchedOutput final : public OutputFile {
 public:
  WatchedOutput(std::unique_ptr<OutputFile> file, TestFileSystem& files)
      : file_(std::move(file)), files_(files), open_(files.openNow), pending_(files.pendingNow) {}

  bool write(const char* data, std::size_t count) override {
    ++files_.writeCalls;
    // The limit is on the output's total, and a write that would pass it is refused whole: with a
    // limit of 10 and 8 written, 3 more bytes fail, yet 2 still fit.
    if (written_ + count > files_.writeLimit) {
      return false;
    }
    written_ += count;
    return file_->write(data, count);
  }

  bool close() override {
    open_.end();
    return file_->close() && !files_.closeAfterWritingFails;
  }

  bool commit() override {
    // The output stops being pending even if the commit then fails.
    pending_.end();
    // From 2, two commits lower the number to 0 and later ones fail; -1 is not lowered and sets no
    // limit.
    if (files_.commitFails || files_.commitsBeforeFailing == 0) {
      return false;
    }
    if (files_.commitsBeforeFailing > 0) {
      --files_.commitsBeforeFailing;
    }
    return file_->commit();
  }

 private:
  std::unique_ptr<OutputFile> file_;
  TestFileSystem& files_;
  std::uint64_t written_ = 0;
  Count open_;
  Count pending_;
};

}  // namespace

std::unique_ptr<InputFile> TestFileSystem::openForReading(const std::string& path) {
  opened.push_back(path);
  std::unique_ptr<InputFile> file = MemoryFileSystem::openForReading(path);
  if (!file) {
    return nullptr;
  }
  const auto report = sizeReports.find(path);
  return std::make_unique<WatchedInput>(
      std::move(file), report != sizeReports.end() ? &report->second : nullptr, openNow);
}

std::unique_ptr<OutputFile> TestFileSystem::createForWriting(const std::string& path) {
  created.push_back(path);
  if (unwritable.count(path) != 0) {
    return nullptr;
  }
  return watched(MemoryFileSystem::createForWriting(path));
}

std::unique_ptr<OutputFile> TestFileSystem::createNew(const std::string& path) {
  created.push_back(path);
  if (unwritable.count(path) != 0) {
    return nullptr;
  }
  return watched(MemoryFileSystem::createNew(path));
}

bool TestFileSystem::isLink(const std::string& path) {
  return links.count(path) != 0;
}

bool TestFileSystem::exists(const std::string& path) {
  return MemoryFileSystem::exists(path) || folders.count(path) != 0 || links.count(path) != 0;
}

bool TestFileSystem::isNameTooLong(const std::string& path) {
  return path.size() > nameLimit;
}

std::unique_ptr<OutputFile> TestFileSystem::watched(std::unique_ptr<OutputFile> output) {
  // A failed create stays null and raises no counter.
  if (!output) {
    return nullptr;
  }
  return std::make_unique<WatchedOutput>(std::move(output), *this);
}
