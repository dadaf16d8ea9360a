// make_icon beetle2obj|obj2beetle FILE: writes that program's icon
// (app/beetle2obj.ico, obj2beetle/obj2beetle.ico).
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/icon_generator.h"

// Returns 0 on success, 1 when writing fails and 2 for wrong arguments, which are rejected before
// the file is opened and emptied.
int main(int argc, char* argv[]) {
  if (argc != 3 ||
      (std::strcmp(argv[1], "beetle2obj") != 0 && std::strcmp(argv[1], "obj2beetle") != 0)) {
    std::fprintf(stderr, "usage: make_icon beetle2obj|obj2beetle FILE\n");
    return 2;
  }
  const std::string icon =
      makeIcon(std::strcmp(argv[1], "beetle2obj") == 0 ? Icon::kConverter : Icon::kWayBack);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
  // Closing flushes the buffered bytes, so a late write error still shows in the stream's state
  // below.
  out.close();
  return out ? 0 : 1;
}
