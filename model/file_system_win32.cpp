// The file layer on Windows: CreateFileA, GetFileSize, ReadFile and
// CloseHandle for the inputs, CreateFileA and WriteFile for the output.
// Path strings go to the system as they are, in the ANSI code page.
//
// An output that replaces a file on disk is written into a temporary file
// beside it (CREATE_NEW) and moved over it once complete with MoveFileExA
// and MOVEFILE_REPLACE_EXISTING; an output that names a device is written in
// place.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "model/file_system.h"
#include "model/names.h"
#include "model/temporary_name.h"

namespace {

// Owns one handle; closes it once.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { close(); }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Gives the handle up without closing it.
  HANDLE release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

  bool close() {
    if (!valid()) {
      return true;
    }
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != 0;
  }

 private:
  HANDLE handle_;
};

class Win32InputFile final : public InputFile {
 public:
  explicit Win32InputFile(HANDLE handle) : handle_(handle) {}

  bool size(std::uint64_t& byteCount) override {
    // The high part is asked for too, so that a file of 4 GiB or more is seen
    // for what it is rather than by its low 32 bits.
    DWORD high = 0;
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(handle_.get(), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
      return false;
    }
    byteCount = (std::uint64_t{high} << 32) | low;
    return true;
  }

  bool read(std::uint8_t* buffer, std::uint32_t count, std::uint32_t& arrived) override {
    DWORD got = 0;
    const BOOL ok = ReadFile(handle_.get(), buffer, count, &got, nullptr);
    arrived = got;
    return ok != 0;
  }

  bool close() override { return handle_.close(); }

 private:
  Handle handle_;
};

// Hands all bytes to the system.
bool writeAll(HANDLE handle, const char* data, std::size_t count) {
  while (count > 0) {
    const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD put = 0;
    if (!WriteFile(handle, data, chunk, &put, nullptr) || put == 0) {
      return false;
    }
    data += put;
    count -= put;
  }
  return true;
}

// An output written in place: a device.
class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}

  bool write(const char* data, std::size_t count) override {
    return writeAll(handle_.get(), data, count);
  }
  bool close() override { return handle_.close(); }
  bool commit() override { return true; }

 private:
  Handle handle_;
};

// How a temporary output takes its target's name: moved over whatever stands
// there, or only where nothing does (a new file never replaces one).
enum class Placing { kReplacing, kOnlyWhereNothingIs };

// An output written into a temporary file beside its target, which takes the
// target's name on commit() as `placing` says.
class Win32TemporaryOutput final : public OutputFile {
 public:
  Win32TemporaryOutput(HANDLE handle, std::string temporary, std::string target, Placing placing)
      : handle_(handle),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        placing_(placing) {}
  Win32TemporaryOutput(const Win32TemporaryOutput&) = delete;
  Win32TemporaryOutput& operator=(const Win32TemporaryOutput&) = delete;
  ~Win32TemporaryOutput() override {
    handle_.close();
    if (!committed_) {
      DeleteFileA(temporary_.c_str());
    }
  }

  bool write(const char* data, std::size_t count) override {
    return writeAll(handle_.get(), data, count);
  }
  bool close() override { return handle_.close(); }
  bool commit() override {
    // The move is refused while any program has the old file open, even for
    // a moment (another run looking at it, a virus scanner): it is tried
    // again for about a second before it counts as failed.
    // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing name.
    const DWORD flags = placing_ == Placing::kReplacing ? MOVEFILE_REPLACE_EXISTING : 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (MoveFileExA(temporary_.c_str(), target_.c_str(), flags)) {
        committed_ = true;
        return true;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
        break;
      }
      Sleep(20);
    }
    return false;
  }

 private:
  Handle handle_;
  std::string temporary_;
  std::string target_;
  Placing placing_;
  bool committed_ = false;
};

// A different seed for every temporary name this process tries.
std::uint64_t nextSeed() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return mixBits((std::uint64_t{GetCurrentProcessId()} << 32) ^
                 static_cast<std::uint64_t>(now.QuadPart)) ^
         counter.fetch_add(1);
}

// The longest names beside `target`: 255 characters to a name, and, where
// the target's full path is within MAX_PATH, a path within it too, counted
// as the target is written (a longer path opens only where the system's
// long-path setting is on, and then so does the temporary one).
NameLimits limitsBeside(const std::string& target) {
  NameLimits limits;
  const DWORD full = GetFullPathNameA(target.c_str(), 0, nullptr, nullptr);  // with its NUL
  if (full != 0 && full <= MAX_PATH) {
    const long long added =
        static_cast<long long>(full - 1) - static_cast<long long>(target.size());
    limits.path = static_cast<std::size_t>(std::max(0LL, (MAX_PATH - 1) - added));
  }
  return limits;
}

// Creates a new temporary file beside `target`, under a name that does not
// exist yet (CREATE_NEW, tried again under another name when it is taken).
std::unique_ptr<OutputFile> createTemporaryOutput(const std::string& target, Placing placing) {
  const NameLimits limits = limitsBeside(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporaryPathFor(target, nextSeed(), limits);
    const HANDLE handle = CreateFileA(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      return std::make_unique<Win32TemporaryOutput>(handle, std::move(temporary), target, placing);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return nullptr;
    }
  }
  return nullptr;
}

// The path that a handle's file really has, links followed (in the form
// \\?\C:\folder\name). False when the system cannot tell.
bool finalPathOf(HANDLE handle, std::string& path) {
  std::string buffer(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleA(handle, &buffer[0], static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) {
      return false;
    }
    if (length < buffer.size()) {
      path.assign(buffer, 0, length);
      return true;
    }
    buffer.assign(length + 1, '\0');  // the size it needs, with its NUL
  }
  return false;
}

// Volume and file index of an existing file or folder.
bool identityOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  Handle handle(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return handle.valid() && GetFileInformationByHandle(handle.get(), &info) != 0;
}

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    Handle handle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    // Only files on disk: a device or a pipe fails as a missing file does.
    if (!handle.valid() || GetFileType(handle.get()) != FILE_TYPE_DISK) {
      return nullptr;
    }
    auto file = std::make_unique<Win32InputFile>(handle.get());
    handle.release();
    return file;
  }

  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override {
    // What stands at the path decides how it is written. Opening it for
    // writing, without creating or emptying it, tells whether it may be
    // written at all (a read-only file, a folder, a file that another program
    // holds locked may not) and what it is. It shares everything, so that it
    // never stands in the way of another run's move.
    Handle probe(CreateFileA(path.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.valid()) {
      return GetLastError() == ERROR_FILE_NOT_FOUND
                 ? createTemporaryOutput(path, Placing::kReplacing)
                 : nullptr;
    }
    if (GetFileType(probe.get()) != FILE_TYPE_DISK) {
      // A device is written in place, never moved over.
      auto file = std::make_unique<Win32OutputFile>(probe.get());
      probe.release();
      return file;
    }
    // A link to a file stays a link: the file it leads to, by its final
    // path, is the one replaced. (Wine shows a Unix link as a plain file but
    // gives its target's path here too.)
    std::string target;
    if (!finalPathOf(probe.get(), target)) {
      target = path;
    }
    probe.close();
    return createTemporaryOutput(target, Placing::kReplacing);
  }

  bool isSameFile(const std::string& first, const std::string& second) override {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return identityOf(first, a) && identityOf(second, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }

  std::unique_ptr<OutputFile> createNew(const std::string& path) override {
    return createTemporaryOutput(path, Placing::kOnlyWhereNothingIs);
  }

  bool exists(const std::string& path) override {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  bool isLink(const std::string& path) override {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  bool remove(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

  bool isNameTooLong(const std::string& path) override {
    return fileNameOf(path).size() > NameLimits{}.name || limitsBeside(path).path < path.size();
  }
};

}  // namespace

FileSystem& platformFileSystem() {
  static Win32FileSystem files;
  return files;
}
