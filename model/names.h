// How the files of a model file set and its OBJ file are named from the
// header's path, and how names are compared where the file system folds
// case. Both `/` and `\` count as separators.
#pragma once

#include <array>
#include <string>

#include "model/model_format.h"

// Everything before the last separator, followed by `\`; empty when the path
// has no separator. "m/car.inf" gives "m\".
std::string folderOf(const std::string& path);

// Everything up to and with the last separator, as given; empty when the
// path has none. "m/car.inf" gives "m/".
std::string givenFolderOf(const std::string& path);

// The file name without its extension. After a separator the name is cut at
// its first full stop ("C:\m.d\car.hi.inf" gives "car"); a bare name is cut at
// its last one ("car.hi.inf" gives "car.hi").
std::string baseNameOf(const std::string& path);

// The OBJ file's extension, as the converter writes it.
constexpr const char kObjExtension[] = ".obj";

// Where the converter writes the OBJ file of the header at `headerPath`:
// folderOf + baseNameOf + ".obj".
std::string objPathOf(const std::string& headerPath);

// Where the file with `extension` (".ver", ".nor", ".tri", or the OBJ
// file's ".obj") of the set in `folder` (as folderOf gives it) with
// `baseName` is: folder + baseName + extension.
std::string companionPathOf(const std::string& folder, const std::string& baseName,
                            const std::string& extension);

// The same for the set whose header is at `headerPath`: its folderOf and
// baseNameOf.
std::string companionPathOf(const std::string& headerPath, const std::string& extension);

// The four files of the set whose header is at `headerPath`, by their place
// in kModelExtensions: the paths the file system is given (the header's as
// given, its companions' by the rules above) and the names a message shows,
// with the folder as the user wrote it ("m/car.hi.inf" gives "m\car.ver" and
// "m/car.ver").
struct ModelFileNames {
  std::array<std::string, kModelFileCount> paths;
  std::array<std::string, kModelFileCount> asGiven;
};
ModelFileNames modelFileNamesOf(const std::string& headerPath);

// Whether the file name of `path` ends in `extension` (".obj"), its letters
// in any case (A-Z, as foldedName compares them).
bool hasExtension(const std::string& path, const char* extension);

// The file name alone: what follows the last separator ("m\n/car.obj"
// gives "car.obj").
std::string fileNameOf(const std::string& path);

// A name as a message shows it: each control byte (below 32, and 127) as
// \n, \r, \t or \xNN, and, in UTF-8, each character that could disguise
// it (the C1 controls U+0080 to U+009F, the line and paragraph separators
// U+2028 and U+2029, the bidirectional embeddings, overrides and isolates
// U+202A to U+202E and U+2066 to U+2069) as \uNNNN, so that none reaches a
// terminal raw, a name that holds a line end cannot pass for two lines, and
// "x\u202eexe.inf" cannot show as "xfni.exe". `\` itself stays as it is:
// it separates folders.
std::string escapedName(const std::string& name);

// The same for any text a message quotes, keeping tabs as they are where
// `tabAsIs`.
std::string escapedText(const std::string& text, bool tabAsIs);

// A name as a file system that folds case and takes either separator sees
// it: `/` as `\`, and A-Z as a-z. No locale takes part: every other byte,
// letters outside ASCII among them, stays as it is.
std::string foldedName(std::string name);
