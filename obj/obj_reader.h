// Reads the Wavefront OBJ text that the way back from OBJ to a model file set
// needs: positions, texture coordinates, normals and faces.
//
//   v x y z [w ...]      a position (w and any colour values after it are
//                        checked to be numbers, then ignored)
//   vt u [v [w]]         a texture coordinate (v is 0 when absent)
//   vn x y z             a normal
//   f c c c ...          a face of three or more corners, each p, p/t, p//n
//                        ("fo", its old spelling, is read as "f")
//                        or p/t/n (p/ and p// are p alone, p/t/ is p/t,
//                        as some writers put it); numbers count
//                        from 1, or back from the last element read so far
//                        when negative
//
// Comments run from '#' to the end of the line; empty lines and every other
// statement (o, g, s, usemtl, mtllib, l, p, or one it does not know) are
// skipped. LF, CR LF and a lone CR each end a line, in any mix; a '\' just
// before a line's end joins the next line to it (but not at the end of a
// comment). Spaces and tabs separate. Numbers are an optional sign ('+' or
// '-') and what std::from_chars reads for a float: exact (correctly rounded),
// whatever the locale, "inf" and "nan" accepted, and NaN and infinity as
// old Windows programs print them ("-1.#IND00", "1.#INF00", "1.#QNAN0" and
// their rounded forms; see windows_specials.h), whose '#' starts no comment;
// a value too small for the floats is zero with its sign, one too large an
// error.
//
// The text is UTF-8 or ASCII, and a UTF-8 byte order mark at its start is
// skipped; a UTF-16 or UTF-32 one, or a NUL byte anywhere, means it is no
// OBJ text at all. Other bytes above 127 are taken as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One face corner, its numbers resolved to positive ones (from 1); 0 where
// the corner has no texture coordinate or no normal.
struct ObjCorner {
  std::uint32_t position = 0;
  std::uint32_t texture = 0;
  std::uint32_t normal = 0;
};

struct ObjData {
  std::vector<float> positions;  // x, y, z each
  std::vector<float> texCoords;  // u, v each
  std::vector<float> normals;    // x, y, z each
  std::vector<ObjCorner> corners;
  // Where each face's corners begin in `corners`; a face ends where the next
  // begins, the last at the end. (32 bits hold them: a text below 4 GiB has
  // fewer corners and lines.)
  std::vector<std::uint32_t> faceStarts;
  // The line each face begins on, as error messages count lines.
  std::vector<std::uint32_t> faceLines;

  std::size_t positionCount() const { return positions.size() / 3; }
  std::size_t texCoordCount() const { return texCoords.size() / 2; }
  std::size_t normalCount() const { return normals.size() / 3; }
};

struct ObjError {
  std::size_t line = 0;  // from 1; 0 when the whole text is at fault
  // Where the statement at fault ends: `line` but for one continued by '\'
  // onto the lines after it.
  std::size_t lastLine = 0;
  std::string what;
  // Whether the bytes are binary (a NUL among them): no text at all, a
  // model's own file, perhaps.
  bool binary = false;
};

// Whether bytes, a whole text or its start, may be OBJ text: false, with
// `error` an error of the whole text ("is not an OBJ text file (...)"), for
// a byte order mark of UTF-16 or UTF-32, or a NUL byte, which no text holds.
bool mayBeObjText(std::string_view bytes, ObjError& error);

// Reads the whole text. False on the first fault, which `error` describes.
bool readObj(const std::string& text, ObjData& data, ObjError& error);
