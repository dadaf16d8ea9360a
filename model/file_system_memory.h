// A file system held in memory, for tests, the fuzzer and the page: paths are
// plain keys (no separator is interpreted), and every call is recorded unless
// `logCalls` is off (the page's files live as long as the page). An output
// is held apart until it is committed, and only then replaces `files[path]`,
// as a temporary file renamed over the old one does.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/file_system.h"

class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;          // path -> bytes
  std::map<std::string, std::uint64_t> sizeReports;  // path -> size that size() reports instead
  std::set<std::string> unwritable;                  // paths that cannot be created
  std::uint64_t writeLimit = UINT64_MAX;             // bytes an output takes before writes fail
  bool closeAfterWritingFails = false;
  bool commitFails = false;       // putting a written file in place fails (a failed rename)
  int commitsBeforeFailing = -1;  // when not -1: commits that succeed before all fail
  std::set<std::string> folders;  // paths that exist without being files
  std::size_t nameLimit = 255;    // bytes of a path that can be created

  bool logCalls = true;              // whether `opened` and `created` are kept
  std::vector<std::string> opened;   // paths asked for reading, in order
  std::vector<std::string> created;  // paths asked for writing, in order
  int openNow = 0;                   // files open at this moment
  int pendingNow = 0;                // outputs written but not yet in place or discarded
  int writeCalls = 0;                // write() calls on output files

  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override;
  bool isSameFile(const std::string& first, const std::string& second) override;
  std::unique_ptr<OutputFile> createNew(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool remove(const std::string& path) override;
  bool isNameTooLong(const std::string& path) override;
};
