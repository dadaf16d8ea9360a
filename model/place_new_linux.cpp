// Linux: renameat2 with RENAME_NOREPLACE where the file system takes it;
// elsewhere (EINVAL: the file system has no such rename) the POSIX way, a
// hard link, which fails on an existing name as well, then the temporary
// name goes.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "model/place_new.h"

bool placeNew(const std::string& temporary, const std::string& target) {
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return false;
  }
  if (::link(temporary.c_str(), target.c_str()) != 0) {
    return false;
  }
  ::unlink(temporary.c_str());
  return true;
}
