// The files of the page: those the user gave it, read only, and those the
// programs write, which the page offers for download. The programs run on it
// as on any file system.
//
// The given files keep the names the browser reports ("car.inf", or
// "models/car.inf" from a folder). A path the programs ask for finds a given
// file the way Windows finds one: `/` and `\` alike, and letters in any case
// (A to Z only), so that the converter's "m\car.ver" finds "M/CAR.VER". An
// exact name is preferred to a folded one.
//
// What the programs write goes apart, under the path they asked for: it never
// replaces a given file, and a given file never stands in the way of a new one.
#pragma once

#include <string>
#include <vector>

#include "model/file_system.h"
#include "model/file_system_memory.h"

class PageFiles final : public FileSystem {
 public:
  // Adds a file the user gave; a later one of the same name replaces it.
  void give(const std::string& name, std::string bytes);
  // The given file a path finds, or an empty string.
  std::string find(const std::string& path) const;
  // The names of the given files, in the order they were given.
  const std::vector<std::string>& givenNames() const { return order_; }

  // The files written so far, by path; take() hands one over and forgets it.
  std::vector<std::string> writtenNames() const;
  bool take(const std::string& path, std::string& bytes);

  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> createForWriting(const std::string& path) override;
  bool isSameFile(const std::string& first, const std::string& second) override;
  std::unique_ptr<OutputFile> createNew(const std::string& path) override;
  bool exists(const std::string& path) override;
  // The page's files are what the browser gave and what the runs wrote:
  // none is a link.
  bool isLink(const std::string&) override { return false; }
  bool remove(const std::string& path) override;
  bool isNameTooLong(const std::string& path) override;

 private:
  MemoryFileSystem given_;
  MemoryFileSystem written_;
  std::vector<std::string> order_;
};
