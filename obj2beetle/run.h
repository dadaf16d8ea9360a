// The whole run of obj2beetle, callable from a test:
//
//   obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]
//   obj2beetle --help       the usage on `output`, status 0
//   obj2beetle --version    "obj2beetle VERSION" on `output`, status 0
//
// It reads and writes through io.files; its messages go to io.messages
// (standard error).
//
// The run reads the OBJ file and writes OUTPUT.inf and, named by the
// converter's rules (folderOf and baseNameOf of OUTPUT.inf), the .ver, .nor
// and .tri beside it. With a template, an existing model file set, the bytes
// that the converter does not read are kept: the header's from offset 8 on,
// and the triangles' 32-bit values, each new triangle taking the value of
// the template triangle it is, or lies on, or lies nearest to (see
// face_values.h).
//
// Exit status 0 on success, 1 on failure, 2 on wrong usage (an OUTPUT named
// .obj is one). On success nothing is printed but these lines: a warning for
// faces that had to be fanned, one line saying how the values were found
// when any triangle is not one of the template's, and a warning for a model
// without faces. Messages go to io.messages as "obj2beetle: FILE:LINE: what
// is wrong" (with " (continued to line N)" after LINE for a statement that
// '\\' continued), or "obj2beetle: FILE: what is wrong" where no one line is
// at fault; a file name shows the folder as given, its control bytes
// escaped. It never overwrites, and writes all four files or none.
#pragma once

#include <ostream>

#include "model/io.h"

int runObj2Beetle(int argc, const char* const argv[], Io& io, std::ostream& output);
