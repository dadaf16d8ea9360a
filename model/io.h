// What the conversion talks to: the file layer and the stream that carries
// the user's messages (standard output in the program).
#pragma once

#include <ostream>

#include "model/file_system.h"

struct Io {
  FileSystem& files;
  std::ostream& messages;
};
