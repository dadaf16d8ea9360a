// The whole run of obj2beetle, callable from a test:
//
//   obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]
//   obj2beetle --help       the usage on `output`, status 0
//   obj2beetle --version    "obj2beetle VERSION" on `output`, status 0
//
// It reads and writes through io.files; its messages go to io.messages
// (standard error).
//
// reads the OBJ file and writes OUTPUT.inf and, named by the converter's
// rules (folderOf and baseNameOf of OUTPUT.inf), the .ver, .nor and .tri
// beside it. With a template, an existing model file set, the bytes that the
// converter does not read are kept: the header's from offset 8 on, and the
// triangles' 32-bit values when the template has as many triangles.
//
// Exit status 0 on success (nothing is printed, but a warning for a model
// without faces), 1 on failure, 2 on wrong usage (an OUTPUT named .obj is
// one). Messages go to `errors` as "obj2beetle: FILE:LINE: what is wrong",
// or "obj2beetle: FILE: what is wrong" where no one line is at fault; a
// file name shows the folder as given. It never overwrites, and writes all
// four files or none.
#pragma once

#include <ostream>

#include "model/io.h"

int runObj2Beetle(int argc, const char* const argv[], Io& io, std::ostream& output);
