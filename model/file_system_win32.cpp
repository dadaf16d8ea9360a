// The file layer on Windows: CreateFileA, GetFileSize, ReadFile and
// CloseHandle for the inputs, CreateFileA and WriteFile for the output.
// Path strings go to the system as they are, in the ANSI code page.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "model/file_system.h"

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

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}

  bool write(const char* data, std::size_t count) override {
    while (count > 0) {
      const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
      DWORD put = 0;
      if (!WriteFile(handle_.get(), data, chunk, &put, nullptr) || put == 0) {
        return false;
      }
      data += put;
      count -= put;
    }
    return true;
  }

  bool close() override { return handle_.close(); }

 private:
  Handle handle_;
};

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
    Handle handle(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      return nullptr;
    }
    auto file = std::make_unique<Win32OutputFile>(handle.get());
    handle.release();
    return file;
  }

  bool isSameFile(const std::string& first, const std::string& second) override {
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    return identityOf(first, a) && identityOf(second, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  }
};

}  // namespace

FileSystem& platformFileSystem() {
  static Win32FileSystem files;
  return files;
}
