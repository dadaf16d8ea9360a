// What the conversion talks to: the file layer and the record of the run,
// which prints the user's messages as they are said (see model/report.h).
#pragma once

#include "model/file_system.h"
#include "model/report.h"

struct Io {
  FileSystem& files;
  Report& report;
};
