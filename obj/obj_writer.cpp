// Writes a Mesh as a Wavefront OBJ text file:
//
//   Beetle Crazy Cup/Beetle Buggin'/Kafer
//   https://<forum host>/viewtopic.php?p=<post>#p<post>
//   (empty line)
//   # Num Vertices N           then N lines "v x y z"
//   (empty line)
//   # Num Texture Vertices N   then N lines "vt u v"
//   (empty line)
//   # Num Normals N            then N lines "vn x y z"
//   (empty line)
//   # Num Faces M              then M lines "f a b c"
//
// Every line, the last too, ends with CR LF on every platform, and each line
// is handed to the system as soon as it is complete. A face corner is written
// P+1/A+1/A+1 from its position index P and its attribute index A, and the
// corners go in kCornerOrder (0, 2, 1), which reverses the winding. A section whose
// array is absent (its file could not be read) keeps its comment line with
// the header's count and has no records.
//
// An existing file is replaced only once the new one is complete (see
// OutputFile); a failed write leaves it as it was.
#include <cstring>

#include "model/mesh.h"
#include "model/model_format.h"
#include "obj/number_format.h"

namespace {

constexpr const char kUnableToOpen[] = "Unable to open file";
constexpr const char kWriteFailed[] = "Failed to write file\n";

// The forum thread the banner points to; a reserved example domain.
constexpr const char kForumHost[] = "forum.example.org";
constexpr const char kForumPost[] = "4096";

// A line is built with a cursor into its buffer that the pieces below take
// and return, so that it stays in a register: a cursor kept in memory would
// have to be stored and read again around every character written, since a
// character may alias anything.

// A piece of fixed text, its length known where it is written.
template <std::size_t N>
char* put(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + N - 1;
}

// One face corner: P+1/A+1/A+1. The second number is made once and its text
// copied: a word of eight bytes holds it (at most five digits) and whatever
// follows, which the next piece overwrites.
char* putCorner(char* at, std::uint16_t position, std::uint16_t attribute) {
  at = formatUnsigned(at, position + 1u);
  *at++ = '/';
  char* const texture = at;
  at = formatUnsigned(at, attribute + 1u);
  *at++ = '/';
  const auto length = static_cast<std::size_t>(at - texture) - 1;
  std::uint64_t word;
  std::memcpy(&word, texture, sizeof word);
  std::memcpy(at, &word, sizeof word);
  return at + length;
}

// Writes each line whole, ended by CR LF. After the first failed write
// nothing more is written.
class LineWriter {
 public:
  explicit LineWriter(OutputFile& file) : file_(file) {}

  // Where the next line begins.
  char* start() { return line_; }

  // Ends the line that runs from start() to `end` and hands it to the system.
  void endLine(char* end) {
    end = put(end, "\r\n");
    if (ok_) {
      ok_ = file_.write(line_, static_cast<std::size_t>(end - line_));
    }
  }

  bool ok() const { return ok_; }

 private:
  OutputFile& file_;
  // The longest line is a normal: "vn " and three coordinates, two spaces, CR LF;
  // the pieces may write a few bytes past their end.
  char line_[3 + 3 * kMaxCoordinateLength + 2 + 2 + 8];
  bool ok_ = true;
};

// The records of one section: `keyword` (with its space), then `width`
// coordinates a line. Kept out of line, with the width a plain argument, so
// that the formatter's code is there once: after every system call the
// processor comes back to cold caches, and a small loop is fetched again
// sooner than three copies of it.
template <std::size_t N>
__attribute__((noinline)) void writeVectors(LineWriter& out, const char (&keyword)[N],
                                            const float* values, std::uint32_t count, int width) {
  if (values == nullptr) {
    return;
  }
  const float* end = values + static_cast<std::size_t>(count) * width;
  for (const float* v = values; v != end; v += width) {
    char* at = formatCoordinate(put(out.start(), keyword), v[0]);
    for (int k = 1; k < width; ++k) {
      *at++ = ' ';
      at = formatCoordinate(at, v[k]);
    }
    out.endLine(at);
  }
}

// A comment line that opens a section: its text and the count.
template <std::size_t N>
void writeCount(LineWriter& out, const char (&text)[N], std::uint32_t count) {
  out.endLine(out.start());  // the empty line before it
  out.endLine(formatUnsigned(put(out.start(), text), count));
}

}  // namespace

void Mesh::writeObj(Io& io, const std::string& path) const {
  const std::unique_ptr<OutputFile> file = io.files.createForWriting(path);
  if (!file) {
    io.report.say({Said::kCannotCreate, path, 0, 0, kUnableToOpen});
    return;
  }
  LineWriter out(*file);

  out.endLine(put(out.start(), "Beetle Crazy Cup/Beetle Buggin'/Kafer"));
  char* at = put(put(put(out.start(), "https://"), kForumHost), "/viewtopic.php?p=");
  out.endLine(put(put(put(at, kForumPost), "#p"), kForumPost));

  writeCount(out, "# Num Vertices ", vertexCount);
  writeVectors(out, "v ", positions.get(), vertexCount, 3);
  writeCount(out, "# Num Texture Vertices ", vertexCount);
  writeVectors(out, "vt ", texCoords.get(), vertexCount, 2);
  writeCount(out, "# Num Normals ", vertexCount);
  writeVectors(out, "vn ", normals.get(), vertexCount, 3);
  writeCount(out, "# Num Faces ", faceCount);
  if (positionIndices && attributeIndices) {
    const std::size_t faces = faceCount;
    for (std::size_t f = 0; f < faces; ++f) {
      const std::uint16_t* p = &positionIndices[3 * f];
      const std::uint16_t* a = &attributeIndices[3 * f];
      constexpr int first = kCornerOrder[0], second = kCornerOrder[1], third = kCornerOrder[2];
      at = putCorner(put(out.start(), "f "), p[first], a[first]);
      *at++ = ' ';
      at = putCorner(at, p[second], a[second]);
      *at++ = ' ';
      out.endLine(putCorner(at, p[third], a[third]));
    }
  }

  // Only a complete file takes the place of the old one; on any failure the
  // file is dropped (when `file` goes) and the old one stays as it was.
  const bool closed = file->close();
  if (!out.ok() || !closed || !file->commit()) {
    io.report.say({Said::kCannotWrite, path, 0, 0, kWriteFailed});
  } else {
    io.report.written.push_back(path);
  }
}
