// How the POSIX file layer puts a new file in place without replacing
// anything: the one call that differs between POSIX systems, in a file per
// kind (place_new_linux.cpp, place_new_posix.cpp), picked by the build.
#pragma once

#include <string>

// Gives the file at `temporary` the name `target` only if nothing stands at
// `target`, in one step; the temporary name is gone once it succeeds. False
// otherwise, with errno saying why (EEXIST when `target` is taken).
bool placeNew(const std::string& temporary, const std::string& target);
