// OBJ texts as other programs write them, each beside its plain form (LF, no
// byte order mark, plain numbers and corners), which the way back must read
// alike: the reader's unit test and the end-to-end test share the table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct Dialect {
  const char* name;
  std::string text;
  std::string plain;
};

inline void PrintTo(const Dialect& c, std::ostream* os) {
  *os << c.name;
}

inline const char kQuad[] =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
    "f 1/1/1 2/2/1 3/1/1 4/2/1\nf 1/1/1 3/1/1 4/2/1\n";

// kQuad with each LF replaced by `end`.
inline std::string quadEndingWith(const std::string& end) {
  std::string text;
  for (const char c : std::string(kQuad)) {
    text += c == '\n' ? end : std::string(1, c);
  }
  return text;
}

inline const char kTriangleFace[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

inline std::vector<Dialect> objDialects() {
  return {
      {"CrLf", quadEndingWith("\r\n"), kQuad},
      {"CrOnly", quadEndingWith("\r"), kQuad},
      {"MixedLineEnds",
       "v 0 0 0\r\nv 1 0 0\rv 1 1 0\nv 0 1 0\r\rvt 0 0\n\r\nvt 1 1\nvn 0 0 1\r"
       "f 1/1/1 2/2/1 3/1/1 4/2/1\r\nf 1/1/1 3/1/1 4/2/1",
       kQuad},
      {"Utf8ByteOrderMark", "\xEF\xBB\xBF" + std::string(kQuad), kQuad},
      {"Continuation",
       "v 0 \\\n0 0\nv 1 0\\\r\n0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
       "f 1/1/1 \\\n2/2/1 \\\r3/1/1 4/2/1\nf 1/1/1 3/1/1 4/2/1\\\n",
       kQuad},
      // A comment's '\' is part of it: the next line is read.
      {"CommentEndingInABackslash", "# C:\\models\\\n" + std::string(kTriangleFace), kTriangleFace},
      {"TrailingSlashes", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/ 2/ 3/\nf 1// -2// 3//\n",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 3\n"},
      // A texture number and an empty normal, as some writers put it.
      {"TextureThenEmptyNormal", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nf 1/1/ 2/2/ 3/1/\n",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nf 1/1 2/2 3/1\n"},
      {"Signs",
       "v +1.5 +0 -2\nv +inf 1 0\nv 0 +1e1 +0.0e+0\nvt +.5 -0\nvn 0 0 +1\nf 1/1/1 2/1/1 3/1/1\n",
       "v 1.5 0 -2\nv inf 1 0\nv 0 10 0\nvt 0.5 -0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n"},
      // NaN and infinity as old Windows programs print them: in full, with
      // a sign and padding digits, after %e, and rounded to few decimals;
      // a '#' after "3." is a comment's.
      {"WindowsSpecials",
       "v 1.#IND -1.#IND 1.#INF\nv -1.#INF00 1.#QNAN0 -1.#SNAN\n"
       "v 1.#INF00e+000 -1.#IND00E-001 +1.#QNAN\nvt 1.$ -1.#J\nvn 1.#IO 1.#QNB -1.#SO\n"
       "v 1 -1.#R 3.#IND\nf 1 2 3\n",
       "v nan -nan inf\nv -inf nan -nan\nv inf -nan nan\nvt nan -nan\nvn nan nan -nan\n"
       "v 1 -nan 3\nf 1 2 3\n"},
      {"OldFaceSpelling", "v 0 0 0\nv 1 0 0\nv 0 1 0\nfo 1 2 3\nfo\t3 2 1\n",
       "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 1\n"},
      // Below half the smallest subnormal (2^-150, 7.00649...e-46) a value
      // is zero with its sign; above it, the smallest subnormal.
      {"BelowTheFloats", "v 1e-50 -1e-50 7.0064e-46\nv -1e-99999 7.0065e-46 0\nv 1 1 1\nf 1 2 3\n",
       "v 0 -0 0\nv -0 1.4e-45 0\nv 1 1 1\nf 1 2 3\n"},
  };
}
