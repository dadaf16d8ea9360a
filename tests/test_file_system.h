// The in-memory file system with what the tests and fuzzers need besides:
// every call recorded, the files open and the outputs pending counted, and
// knobs that make a size, a create, a write, a close or a commit fail.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/file_system_memory.h"

class TestFileSystem final : public MemoryFileSystem {
 public:
  std::map<std::string, std::uint64_t> sizeReports;  // path -> size that size() reports instead
  std::set<std::string> unwritable;                  // paths that cannot be created
  std::uint64_t writeLimit = UINT64_MAX;             // bytes an output takes before writes fail
  bool closeAfterWritingFails = false;
  bool commitFails = false;            // putting a written file in place fails (a failed rename)
  int commitsBeforeFailing = -1;       // when not -1: commits that succeed before all fail
  std::set<std::string> folders;       // paths that exist without being files
  std::set<std::string> links;         // paths that are links (to nowhere, here)
  std::size_t nameLimit = kNameLimit;  // bytes of a path that can be created

  std::vector<std::string> opened;   // paths asked for reading, in order
  std::vector<std::string> created;  // paths asked for writing, in order
  int openNow = 0;                   // files open at this moment
  int pendingNow = 0;                // outputs written but not yet in place or discarded
  int writeCalls = 0;                // write() calls on output files

  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override;
  std::unique_ptr<OutputFile> createNew(const std::string& path) override;
  bool exists(const std::string& path) override;
  bool isLink(const std::string& path) override;
  bool isNameTooLong(const std::string& path) override;

 private:
  std::unique_ptr<OutputFile> watched(std::unique_ptr<OutputFile> output);
};
