/*
 * Splits and rebuilds the paths of a model file set, and makes names fit to compare or to print.
 * The path helpers work on the text alone, without asking the file system: one finds the folder,
 * another the base name, and the companion paths are joined from the two. Folding serves
 * comparisons and escaping serves messages; neither result goes into the paths built here.
 */
#include "model/names.h"

#include <cstdint>

namespace {

constexpr const char kSeparators[] = "/\\";

}  // namespace

std::string folderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of(kSeparators);
  if (separator == std::string::npos) {
    return {};
  }
  // The separator found is dropped and a backslash put in its place, so a file at the root,
  // "/car.inf", gives "\" and not an empty folder.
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
    // Without a full stop, find gives npos and substr keeps the whole name; "m/.inf" gives an
    // empty base name.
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
  names.paths[kHeaderFile] = names.asGiven[kHeaderFile] = headerPath;
  // Starts after the header, whose path is never rebuilt: "m/car.hi.inf" would come back as
  // "m\car.inf", another file.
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
  // The length test comes first because the subtraction below would wrap round for a name shorter
  // than the extension.
  return name.size() >= ending.size() &&
         foldedName(name.substr(name.size() - ending.size())) == ending;
}

namespace {

// How many bytes at `at` make one of the characters that could disguise a
// name (0 for none), and its code point.
std::size_t disguisingCharacter(const std::string& text, std::size_t at, std::uint32_t& code) {
  // Past the end this reads as 0, which no range below accepts, so a sequence cut off by the end
  // of the text is not matched.
  const auto byte = [&text](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
  };
  // C1 controls, U+0080 to U+009F: C2 80 to C2 9F.
  if (byte(at) == 0xC2 && byte(at + 1) >= 0x80 && byte(at + 1) <= 0x9F) {
    // After C2 the second byte equals the code point: C2 85 is U+0085.
    code = byte(at + 1);
    return 2;
  }
  // U+2028 to U+202E (the line and paragraph separators and the embeddings
  // and overrides): E2 80 A8 to AE; U+2066 to U+2069 (the isolates): E2 81
  // A6 to A9.
  if (byte(at) == 0xE2 && byte(at + 1) == 0x80 && byte(at + 2) >= 0xA8 && byte(at + 2) <= 0xAE) {
    // For example E2 80 AE gives 0x2000 + 0x2E, which is U+202E.
    code = 0x2000 + (byte(at + 2) - 0x80);
    return 3;
  }
  if (byte(at) == 0xE2 && byte(at + 1) == 0x81 && byte(at + 2) >= 0xA6 && byte(at + 2) <= 0xA9) {
    code = 0x2040 + (byte(at + 2) - 0x80);
    return 3;
  }
  return 0;
}

}  // namespace

std::string escapedText(const std::string& text, bool tabAsIs) {
  static const char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const unsigned char byte = static_cast<unsigned char>(c);
    std::uint32_t code;
    if (const std::size_t length = disguisingCharacter(text, at, code); length != 0) {
      escaped += "\\u";
      // Four digits, highest first: 0x202E comes out as 202e.
      for (int shift = 12; shift >= 0; shift -= 4) {
        escaped += kHex[(code >> shift) & 15];
      }
      // The loop's own increment steps over the last byte of the sequence.
      at += length - 1;
    } else if ((byte >= 32 && byte != 127) || (c == '\t' && tabAsIs)) {
      // Bytes from 128 up land here too, so other UTF-8 text passes unchanged.
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

std::string escapedName(const std::string& name) {
  return escapedText(name, false);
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
