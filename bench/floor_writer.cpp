// floor_writer: the least that a converter which hands every line to the
// system as soon as it is complete, and replaces an existing output only by a
// complete one, can do. It reads a finished OBJ file whole (as the converter
// reads its inputs) and writes it with one write() per line into a new file
// beside OUTPUT, which it then renames over OUTPUT, as the converter does.
// With --in-place it writes OUTPUT itself, emptied first (the old way, which
// loses the old file when a write fails). Linked statically like the
// converter, and started the same way, so that both pay the same start of a
// process.
//
//   floor_writer [--in-place] INPUT.obj OUTPUT.obj
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

int main(int argc, char* argv[]) {
  const bool inPlace = argc == 4 && std::strcmp(argv[1], "--in-place") == 0;
  if (argc != (inPlace ? 4 : 3)) {
    return 2;
  }
  const char* const input = argv[inPlace ? 2 : 1];
  const std::string output = argv[inPlace ? 3 : 2];
  const int in = open(input, O_RDONLY);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0) {
    return 1;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::unique_ptr<char[]> bytes(new char[size]);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t part = read(in, bytes.get() + got, size - got);
    if (part <= 0) {
      return 1;
    }
    got += static_cast<std::size_t>(part);
  }
  close(in);

  const std::string written = inPlace ? output : output + ".floor.tmp";
  const int out = inPlace ? open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                          : open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (out < 0) {
    return 1;
  }
  const char* start = bytes.get();
  const char* const end = start + size;
  while (start < end) {
    const void* newline = std::memchr(start, '\n', static_cast<std::size_t>(end - start));
    const char* stop = newline != nullptr ? static_cast<const char*>(newline) + 1 : end;
    const auto length = static_cast<std::size_t>(stop - start);
    if (write(out, start, length) != static_cast<ssize_t>(length)) {
      return 1;
    }
    start = stop;
  }
  if (close(out) != 0) {
    return 1;
  }
  return inPlace || std::rename(written.c_str(), output.c_str()) == 0 ? 0 : 1;
}
