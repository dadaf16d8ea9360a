// The file layer on POSIX systems. Path strings are Windows paths: each `\`
// becomes `/` before the system sees it, so no file with a backslash in its
// name is ever created. Only regular files (or links to them) open for
// reading; folders, FIFOs and devices fail at once and never block.
//
// An output that replaces a regular file is written into a temporary file
// beside it, created exclusively, and renamed over it once complete; an
// output that names a device or a FIFO is written in place.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "model/file_system.h"
#include "model/names.h"
#include "model/place_new.h"
#include "model/temporary_name.h"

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

// Hands all bytes to the system, going on after a signal or a partial write.
bool writeAll(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, data, count);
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

// An output written in place: a device or a FIFO.
class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}

  bool write(const char* data, std::size_t count) override {
    return writeAll(fd_.get(), data, count);
  }
  bool close() override { return fd_.close(); }
  bool commit() override { return true; }

 private:
  Descriptor fd_;
};

// How a temporary output takes its target's name: renamed over whatever
// stands there, or only where nothing does (a new file never replaces one).
enum class Placing { kReplacing, kOnlyWhereNothingIs };

// An output written into a temporary file beside its target, which takes the
// target's name on commit() as `placing` says.
class PosixTemporaryOutput final : public OutputFile {
 public:
  PosixTemporaryOutput(int fd, std::string temporary, std::string target, Placing placing)
      : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)), placing_(placing) {}
  PosixTemporaryOutput(const PosixTemporaryOutput&) = delete;
  PosixTemporaryOutput& operator=(const PosixTemporaryOutput&) = delete;
  ~PosixTemporaryOutput() override {
    fd_.close();
    if (!committed_) {
      ::unlink(temporary_.c_str());
    }
  }

  bool write(const char* data, std::size_t count) override {
    return writeAll(fd_.get(), data, count);
  }
  bool close() override { return fd_.close(); }
  bool commit() override {
    committed_ = placing_ == Placing::kReplacing
                     ? ::rename(temporary_.c_str(), target_.c_str()) == 0
                     : placeNew(temporary_, target_);
    return committed_;
  }

 private:
  Descriptor fd_;
  std::string temporary_;
  std::string target_;
  Placing placing_;
  bool committed_ = false;
};

// What a temporary output is made with.
struct TemporaryOutputOptions {
  Placing placing = Placing::kReplacing;
  // The permission bits of the file it replaces, which it takes; when absent,
  // the default ones (0666 less the umask).
  bool keepMode = false;
  mode_t mode = 0;
};

// A different seed for every temporary name this process tries.
std::uint64_t nextSeed() {
  static std::atomic<std::uint64_t> counter{0};
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return mixBits((static_cast<std::uint64_t>(::getpid()) << 32) ^
                 static_cast<std::uint64_t>(now.tv_nsec) ^
                 (static_cast<std::uint64_t>(now.tv_sec) << 20)) ^
         counter.fetch_add(1);
}

// Creates a new temporary file beside `target` (which is a system path), with
// the options' permission bits. The name is never one that exists: creation
// is exclusive and tried again under another name when it is taken.
std::unique_ptr<OutputFile> createTemporaryOutput(const std::string& target,
                                                  const TemporaryOutputOptions& options) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporaryPathFor(target, nextSeed());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
      continue;
    }
    if (fd < 0) {
      return nullptr;
    }
    auto file =
        std::make_unique<PosixTemporaryOutput>(fd, std::move(temporary), target, options.placing);
    if (options.keepMode && ::fchmod(fd, options.mode) != 0) {
      return nullptr;  // the file's destructor removes the temporary file
    }
    return file;
  }
  return nullptr;
}

// Replacing a file whose permission bits the output keeps.
TemporaryOutputOptions keepingModeOf(const struct stat& info) {
  TemporaryOutputOptions options;
  options.keepMode = true;
  options.mode = info.st_mode & 07777;
  return options;
}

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
    const std::string target = systemPath(path);
    // What stands at the path decides how it is written. Opening it for
    // writing, without creating or emptying it, tells whether it may be
    // written at all and what it is; O_NONBLOCK makes a FIFO without a reader
    // fail instead of blocking, and O_NOFOLLOW a link fail, wherever it leads.
    Descriptor probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (probe.get() < 0) {
      struct stat link;
      if (errno != ENOENT || ::lstat(target.c_str(), &link) == 0) {
        return nullptr;  // a folder, a link, a file that may not be written, ...
      }
      return createTemporaryOutput(target, {});
    }
    struct stat info;
    if (::fstat(probe.get(), &info) != 0) {
      return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
      // A device or a FIFO with a reader is written in place, never renamed over.
      return makeBlocking(probe.get()) ? adopt<PosixOutputFile>(probe) : nullptr;
    }
    probe.close();
    return createTemporaryOutput(target, keepingModeOf(info));
  }

  bool isSameFile(const std::string& first, const std::string& second) override {
    struct stat a;
    struct stat b;
    return ::stat(systemPath(first).c_str(), &a) == 0 &&
           ::stat(systemPath(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
  }

  std::unique_ptr<OutputFile> createNew(const std::string& path) override {
    TemporaryOutputOptions options;
    options.placing = Placing::kOnlyWhereNothingIs;
    return createTemporaryOutput(systemPath(path), options);
  }

  bool exists(const std::string& path) override {
    struct stat info;
    return ::lstat(systemPath(path).c_str(), &info) == 0;
  }

  bool isLink(const std::string& path) override {
    struct stat info;
    return ::lstat(systemPath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  bool remove(const std::string& path) override { return ::unlink(systemPath(path).c_str()) == 0; }

  bool isNameTooLong(const std::string& path) override {
    const std::string target = systemPath(path);
    return fileNameOf(target).size() > NAME_MAX || target.size() >= PATH_MAX;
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
