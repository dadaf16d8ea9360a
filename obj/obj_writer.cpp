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
// corners go in the order 0, 2, 1, which reverses the winding. A section whose
// array is absent (its file could not be read) keeps its comment line with
// the header's count and has no records.
//
// An existing file is replaced only once the new one is complete (see
// OutputFile); a failed write leaves it as it was.
#include <cstring>

#include "model/mesh.h"
#include "obj/number_format.h"

namespace {

constexpr const char kUnableToOpen[] = "Unable to open file";
constexpr const char kWriteFailed[] = "Failed to write file\n";

// The forum thread the banner points to; a reserved example domain.
constexpr const char kForumHost[] = "forum.example.org";
constexpr const char kForumPost[] = "4096";

// Builds one line at a time and writes it whole. After the first failed write
// nothing more is written.
class LineWriter {
 public:
  explicit LineWriter(OutputFile& file) : file_(file) {}

  // A piece of fixed text, its length known where it is written.
  template <std::size_t N>
  LineWriter& text(const char (&text)[N]) {
    std::memcpy(end_, text, N - 1);
    end_ += N - 1;
    return *this;
  }
  LineWriter& character(char c) {
    *end_++ = c;
    return *this;
  }
  LineWriter& number(std::uint32_t value) {
    end_ = formatUnsigned(end_, value);
    return *this;
  }
  LineWriter& coordinate(float value) {
    end_ = formatCoordinate(end_, value);
    return *this;
  }
  // One face corner: P+1/A+1/A+1. The second number is made once and its
  // text copied: a word of eight bytes holds it (at most five digits) and
  // whatever follows, which the next piece overwrites.
  LineWriter& corner(std::uint16_t position, std::uint16_t attribute) {
    number(position + 1u).character('/');
    char* const texture = end_;
    number(attribute + 1u).character('/');
    const auto length = static_cast<std::size_t>(end_ - texture) - 1;
    std::uint64_t word;
    std::memcpy(&word, texture, sizeof word);
    std::memcpy(end_, &word, sizeof word);
    end_ += length;
    return *this;
  }

  void endLine() {
    text("\r\n");
    if (ok_) {
      ok_ = file_.write(line_, static_cast<std::size_t>(end_ - line_));
    }
    end_ = line_;
  }

  bool ok() const { return ok_; }

 private:
  OutputFile& file_;
  // The longest line is a normal: "vn " and three coordinates, two spaces, CR LF;
  // the pieces may write a few bytes past their end.
  char line_[3 + 3 * kMaxCoordinateLength + 2 + 2 + 8];
  char* end_ = line_;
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
  for (const float* at = values; at != end; at += width) {
    out.text(keyword).coordinate(at[0]);
    for (int k = 1; k < width; ++k) {
      out.character(' ').coordinate(at[k]);
    }
    out.endLine();
  }
}

}  // namespace

void Mesh::writeObj(Io& io, const std::string& path) const {
  const std::unique_ptr<OutputFile> file = io.files.createForWriting(path);
  if (!file) {
    io.messages << kUnableToOpen;
    return;
  }
  LineWriter out(*file);

  out.text("Beetle Crazy Cup/Beetle Buggin'/Kafer").endLine();
  out.text("https://").text(kForumHost).text("/viewtopic.php?p=").text(kForumPost);
  out.text("#p").text(kForumPost).endLine();

  out.endLine();
  out.text("# Num Vertices ").number(vertexCount).endLine();
  writeVectors(out, "v ", positions.get(), vertexCount, 3);

  out.endLine();
  out.text("# Num Texture Vertices ").number(vertexCount).endLine();
  writeVectors(out, "vt ", texCoords.get(), vertexCount, 2);

  out.endLine();
  out.text("# Num Normals ").number(vertexCount).endLine();
  writeVectors(out, "vn ", normals.get(), vertexCount, 3);

  out.endLine();
  out.text("# Num Faces ").number(faceCount).endLine();
  if (positionIndices && attributeIndices) {
    const std::size_t faces = faceCount;
    for (std::size_t f = 0; f < faces; ++f) {
      const std::uint16_t* p = &positionIndices[3 * f];
      const std::uint16_t* a = &attributeIndices[3 * f];
      out.text("f ").corner(p[0], a[0]).character(' ').corner(p[2], a[2]).character(' ');
      out.corner(p[1], a[1]);
      out.endLine();
    }
  }

  // Only a complete file takes the place of the old one; on any failure the
  // file is dropped (when `file` goes) and the old one stays as it was.
  const bool closed = file->close();
  if (!out.ok() || !closed || !file->commit()) {
    io.messages << kWriteFailed;
  }
}
