/*
 * Serves file requests from two separate stores in memory. Opening for reading and comparing names
 * go through find() and see the given files alone, while creating, removing and existence checks
 * go to the written ones. Written bytes leave through take().
 */
#include "web/page_files.h"

#include <utility>

#include "model/names.h"

void PageFiles::give(const std::string& name, std::string bytes) {
  // Must run before the assignment below, which inserts the name. A replaced file keeps its first
  // place in order_.
  if (given_.files.count(name) == 0) {
    order_.push_back(name);
  }
  given_.files[name] = std::move(bytes);
}

std::string PageFiles::find(const std::string& path) const {
  if (given_.files.count(path) != 0) {
    return path;
  }
  // The earliest given wins: with "A.inf" then "a.inf", "A.INF" finds "A.inf".
  for (const std::string& name : order_) {
    if (foldedName(name) == foldedName(path)) {
      return name;
    }
  }
  return std::string();
}

std::vector<std::string> PageFiles::writtenNames() const {
  std::vector<std::string> names;
  for (const auto& file : written_.files) {
    names.push_back(file.first);
  }
  return names;
}

bool PageFiles::take(const std::string& path, std::string& bytes) {
  const auto file = written_.files.find(path);
  if (file == written_.files.end()) {
    return false;
  }
  // Moved out before erase() destroys the entry; on failure `bytes` is left untouched.
  bytes = std::move(file->second);
  written_.files.erase(file);
  return true;
}

std::unique_ptr<InputFile> PageFiles::openForReading(const std::string& path) {
  const std::string name = find(path);
  if (name.empty()) {
    return nullptr;
  }
  return given_.openForReading(name);
}

std::unique_ptr<OutputFile> PageFiles::createForWriting(const std::string& path) {
  return written_.createForWriting(path);
}

bool PageFiles::isSameFile(const std::string& first, const std::string& second) {
  const std::string name = find(first);
  // Without the empty check, two paths that find nothing would compare equal.
  return !name.empty() && name == find(second);
}

std::unique_ptr<OutputFile> PageFiles::createNew(const std::string& path) {
  return written_.createNew(path);
}

bool PageFiles::exists(const std::string& path) {
  return written_.exists(path);
}

bool PageFiles::remove(const std::string& path) {
  return written_.remove(path);
}

bool PageFiles::isNameTooLong(const std::string& path) {
  return written_.isNameTooLong(path);
}
