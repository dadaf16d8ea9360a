// Other POSIX systems: a hard link, which fails on an existing name, then
// the temporary name goes.
#include <unistd.h>

#include "model/place_new.h"

bool placeNew(const std::string& temporary, const std::string& target) {
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    return false;
  }
  ::unlink(temporary.c_str());
  return true;
}
