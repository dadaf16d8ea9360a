/*
 * Splits a path at its last separator and joins the parts again with other extensions to name the
 * files of a set. It works on the text alone and asks nothing of the file system. folderOf and
 * baseNameOf feed the paths to open, while givenFolderOf keeps the user's separator for messages.
 */
#include "model/names.h"

namespace {

constexpr const char kSeparators[] = "/\\";

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  if (separator == std::string::npos) {
    return {};
  }
  // Only the last separator is rewritten: "a/b/car.inf" gives "a/b\".
  return path.substr(0, separator) + '\\';
}

std::string givenFolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string baseNameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  if (separator != std::string::npos) {
    const std::string name = path.substr(separator + 1);
    // Without a full stop, find gives npos and substr keeps the whole name.
    return name.substr(0, name.find('.'));
  }
  return path.substr(0, path.rfind('.'));
}

std::string objPathOf(const std::string& headerPath) {
  return companionPathOf(headerPath, kObjExtension);
}

std::string companionPathOf(const std::string& folder, const std::string& baseName,
                            const std::string& extension) {
  return folder + baseName + extension;
}

std::string companionPathOf(const std::string& headerPath, const std::string& extension) {
  return companionPathOf(folderOf(headerPath), baseNameOf(headerPath), extension);
}

ModelFileNames modelFileNamesOf(const std::string& headerPath) {
  const std::string givenFolder = givenFolderOf(headerPath);
  const std::string folder = folderOf(headerPath);
  const std::string baseName = baseNameOf(headerPath);
  ModelFileNames names;
  // The header keeps the path it was given. Rebuilt by the companions' rules, "m/car.hi.inf" would
  // become "m\car.inf", another file.
  names.paths[kHeaderFile] = names.asGiven[kHeaderFile] = headerPath;
  for (std::size_t file = kHeaderFile + 1; file < kModelFileCount; ++file) {
    names.paths[file] = companionPathOf(folder, baseName, kModelExtensions[file]);
    names.asGiven[file] = givenFolder + baseName + kModelExtensions[file];
  }
  return names;
}

std::string fileNameOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool hasExtension(const std::string& path, const char* extension) {
  const std::string name = fileNameOf(path);
  const std::string ending = foldedName(extension);
  // The length test comes first because the subtraction below it would wrap for a name shorter
  // than the extension.
  return name.size() >= ending.size() &&
         foldedName(name.substr(name.size() - ending.size())) == ending;
}

std::string escapedName(const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (const char c : name) {
    // Where char is signed, bytes from 128 up are negative and would count as below 32, so the
    // letters of a UTF-8 name would be escaped.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      escaped += "\\x";
      // High half first, always two digits: byte 27 becomes \x1b.
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

std::string foldedName(std::string name) {
  for (char& c : name) {
    if (c == '/') {
      c = '\\';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return name;
}
