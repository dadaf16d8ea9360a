// floor_writer: the least that a converter which hands every line to the
// system as soon as it is complete can do. It reads a finished OBJ file whole
// (as the converter reads its inputs) and writes it to OUTPUT with one
// write() per line. Linked statically like the converter, and started the
// same way, so that both pay the same start of a process.
//
//   floor_writer INPUT.obj OUTPUT.obj
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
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

  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
  return close(out) == 0 ? 0 : 1;
}
