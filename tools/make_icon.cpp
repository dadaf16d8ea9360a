// make_icon FILE: writes the program's icon (app/beetle2obj.ico).
#include <cstdio>
#include <fstream>

#include "tools/icon_generator.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon FILE\n");
    return 2;
  }
  const std::string icon = makeIcon();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(icon.data(), static_cast<std::streamsize>(icon.size()));
  out.close();
  return out ? 0 : 1;
}
