// The whole run of the converter, callable from a test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/chooser.h"
#include "model/io.h"

using ChooseFile = std::function<std::string(const std::vector<FilterPair>& filter,
                                             WindowHandle owner, std::uint32_t flags)>;

// Converts the model whose header is argv[1] (or, without an argument, the
// file `choose` returns) into folder + base name + ".obj". Arguments after the
// first are ignored. Returns the exit status, which is 0 on every path.
int runConversion(int argc, const char* const argv[], Io& io, const ChooseFile& choose);
