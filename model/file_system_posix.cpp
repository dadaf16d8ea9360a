// The file layer on POSIX systems. Path strings are Windows paths: each `\`
// becomes `/` before the system sees it, so no file with a backslash in its
// name is ever created. Only regular files (or links to them) open for
// reading; folders, FIFOs and devices fail at once and never block.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "model/file_system.h"

namespace {

std::string systemPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Owns one file descriptor; closes it once.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  int get() const { return fd_; }

  // Gives the descriptor up without closing it.
  void release() { fd_ = -1; }

  bool close() {
    if (fd_ < 0) {
      return true;
    }
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }

 private:
  int fd_;
};

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}

  bool size(std::uint64_t& byteCount) override {
    struct stat info;
    if (::fstat(fd_.get(), &info) != 0 || info.st_size < 0) {
      return false;
    }
    byteCount = static_cast<std::uint64_t>(info.st_size);
    return true;
  }

  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& arrived) override {
    // One request from the caller; the system may hand a large one over in
    // pieces, so this loops until the count, the end of the file or an error.
    arrived = 0;
    while (arrived < count) {
      const ssize_t got = ::read(fd_.get(), buffer + arrived, count - arrived);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        return false;
      }
      if (got == 0) {
        break;
      }
      arrived += static_cast<std::uint32_t>(got);
    }
    return true;
  }

  bool close() override { return fd_.close(); }

 private:
  Descriptor fd_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}

  bool write(const char* data, std::size_t count) override {
    while (count > 0) {
      const ssize_t put = ::write(fd_.get(), data, count);
      if (put < 0 && errno == EINTR) {
        continue;
      }
      if (put <= 0) {
        return false;
      }
      data += put;
      count -= static_cast<std::size_t>(put);
    }
    return true;
  }

  bool close() override { return fd_.close(); }

 private:
  Descriptor fd_;
};

// Clears O_NONBLOCK again once the open has got past a FIFO or device.
bool makeBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open.
    Descriptor fd(::open(systemPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !makeBlocking(fd.get())) {
      return nullptr;
    }
    return adopt<PosixInputFile>(fd);
  }

  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override {
    // O_NONBLOCK makes a FIFO without a reader fail instead of blocking.
    Descriptor fd(::open(systemPath(path).c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666));
    if (fd.get() < 0 || !makeBlocking(fd.get())) {
      return nullptr;
    }
    return adopt<PosixOutputFile>(fd);
  }

  bool isSameFile(const std::string& first, const std::string& second) override {
    struct stat a;
    struct stat b;
    return ::stat(systemPath(first).c_str(), &a) == 0 &&
           ::stat(systemPath(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
  }

 private:
  // Hands the open descriptor over to a file object; should making that object
  // fail, `fd` still closes it.
  template <typename File>
  static std::unique_ptr<File> adopt(Descriptor& fd) {
    auto file = std::make_unique<File>(fd.get());
    fd.release();
    return file;
  }
};

}  // namespace

FileSystem& platformFileSystem() {
  static PosixFileSystem files;
  return files;
}
