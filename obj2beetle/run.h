// The whole run of obj2beetle, callable from a test:
//
//   obj2beetle MODEL.obj OUTPUT.inf [TEMPLATE.inf]
//   obj2beetle MODEL.obj    beside it (a file dropped on the program): see below
//   obj2beetle --help       the usage on `output`, status 0
//   obj2beetle --version    "obj2beetle VERSION" on `output`, status 0
//
// It reads and writes through io.files; its messages go to io.report
// (printed on standard error).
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
//
// Given MODEL.obj alone, it names the set itself, beside the OBJ file, from
// the OBJ file's base name (the converter's naming rule): MODEL.inf and its
// companions when none of the four exists; otherwise, when MODEL.inf exists
// (the model the OBJ file was made from), with it as the template, the first
// of MODEL-2.inf, MODEL-3.inf, ... whose four files are all free (no further
// full stop: it would end the base name). It then says what it wrote.
#pragma once

#include <ostream>
#include <string>

#include "model/io.h"

// Its messages are said to io.report, which records them and prints them in
// the form above (nameLinesBy), with the status, the files written and
// missing, the template and how the values were found.
int runObj2Beetle(int argc, const char* const argv[], Io& io, std::ostream& output);

// The header that stands beside an OBJ file as the model it was made from,
// and so its template: the OBJ file's folder as given and base name, with
// ".inf" ("m/car.obj" gives "m/car.inf").
std::string templateBeside(const std::string& objPath);
