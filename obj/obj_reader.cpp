#include "obj/obj_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/names.h"
#include "obj/float_text.h"
#include "obj/windows_specials.h"

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t';
}

// The line's tokens: runs of characters between spaces and tabs.
class Tokens {
 public:
  Tokens(const char* first, const char* last) : at_(first), last_(last) {}

  // The next token, or an empty one at the end of the line.
  std::string_view next() {
    while (at_ != last_ && isSpace(*at_)) {
      ++at_;
    }
    const char* start = at_;
    while (at_ != last_ && !isSpace(*at_)) {
      ++at_;
    }
    return std::string_view(start, static_cast<std::size_t>(at_ - start));
  }

 private:
  const char* at_;
  const char* last_;
};

// The most bytes of a piece of a line that a message quotes: the rest of a
// long one is cut off, so that no message is longer than a line.
constexpr std::size_t kQuotedBytes = 60;

// How much of `text` a message shows: all, or kQuotedBytes cut back to the
// start of a UTF-8 character.
std::size_t shownBytes(std::string_view text) {
  if (text.size() <= kQuotedBytes) {
    return text.size();
  }
  std::size_t length = kQuotedBytes;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    --length;
  }
  return length;
}

// `text` as a message shows it, with "..." where it was cut.
std::string cut(std::string_view text) {
  const std::size_t shown = shownBytes(text);
  return std::string(text.substr(0, shown)) + (shown < text.size() ? "..." : "");
}

// A piece of a line in double quotes, cut when long, its control bytes
// (below 32 but tab, and 127) and the characters that could disguise it
// escaped as a name's are (see escapedText), so that none reaches a
// terminal raw.
std::string quoted(std::string_view token) {
  const std::size_t shown = shownBytes(token);
  return "\"" + escapedText(std::string(token.substr(0, shown)), true) +
         (shown < token.size() ? "\"..." : "\"");
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether a well-formed finite number lies below 1 in magnitude by its
// decimal exponent: the place of its first digit other than 0, moved by its
// exponent. A number out of the float range is either far above 1 (beyond
// 3.4e38) or far below (under 7.1e-46), so this tells which.
bool isBelowOne(std::string_view text) {
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  long long place = 0;  // the power of ten of the first digit other than 0
  bool found = false;
  for (; at < text.size() && isDigit(text[at]); ++at) {
    if (found) {
      ++place;
    } else if (text[at] != '0') {
      found = true;
    }
  }
  if (at < text.size() && text[at] == '.') {
    long long decimals = 0;
    for (++at; at < text.size() && isDigit(text[at]); ++at) {
      ++decimals;
      if (!found && text[at] != '0') {
        found = true;
        place = -decimals;
      }
    }
  }
  long long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
      ++at;
    }
    // Far beyond any float's exponent, the digits that follow do not matter.
    constexpr long long kFar = 1LL << 40;
    for (; at < text.size() && isDigit(text[at]); ++at) {
      exponent = std::min(kFar, exponent * 10 + (text[at] - '0'));
    }
    exponent = negative ? -exponent : exponent;
  }
  return place + exponent < 0;
}

// A number: an optional sign ('+' or '-'), then what std::from_chars reads
// for a float. A value too small for the floats is zero with its sign.
bool readFloat(std::string_view token, float& value, std::string& what) {
  std::string_view number = token;
  if (!number.empty() && number[0] == '+') {
    number.remove_prefix(1);
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
      what = "malformed number: " + quoted(token);
      return false;
    }
  }
  switch (parseFloat(number.data(), number.data() + number.size(), value)) {
    case FloatParse::kOk:
      return true;
    case FloatParse::kOutOfRange:
      if (isBelowOne(number)) {
        value = number[0] == '-' ? -0.0f : 0.0f;
        return true;
      }
      what = "number out of the float range: " + quoted(token);
      return false;
    case FloatParse::kMalformed:
      break;
  }
  if (readWindowsSpecial(token, value)) {
    return true;
  }
  what = "malformed number: " + quoted(token);
  return false;
}

// Reads `count` numbers into `out`, then checks that what follows, up to
// `extra` more, is numbers too, and that nothing follows them.
bool parseNumbers(Tokens& tokens, const char* keyword, int count, int extra,
                  std::vector<float>& out, std::string& what) {
  for (int k = 0; k < count; ++k) {
    const std::string_view token = tokens.next();
    float value;
    if (token.empty()) {
      what = std::string(keyword) + " needs " + std::to_string(count) + " numbers";
      return false;
    }
    if (!readFloat(token, value, what)) {
      return false;
    }
    out.push_back(value);
  }
  for (int k = 0; k < extra; ++k) {
    const std::string_view token = tokens.next();
    float ignored;
    if (token.empty()) {
      return true;
    }
    if (!readFloat(token, ignored, what)) {
      return false;
    }
  }
  if (!tokens.next().empty()) {
    what = std::string(keyword) + " has more numbers than it takes";
    return false;
  }
  return true;
}

// Resolves one index of a corner: from 1, or counted back from the `count`
// elements read so far when negative. The digits are read here, saturating,
// so that no number, however long, overflows.
bool resolveIndex(std::string_view text, std::size_t count, const char* kind, std::uint32_t& number,
                  std::string& what) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  constexpr std::uint64_t kFar = std::numeric_limits<std::uint64_t>::max() / 10 - 10;
  std::uint64_t magnitude = 0;
  for (const char c : digits) {
    if (!isDigit(c)) {
      what = "malformed " + std::string(kind) + " index: " + quoted(text);
      return false;
    }
    magnitude = std::min(kFar, magnitude * 10 + static_cast<std::uint64_t>(c - '0'));
  }
  if (digits.empty()) {
    what = "malformed " + std::string(kind) + " index: " + quoted(text);
    return false;
  }
  if (magnitude == 0) {
    what = std::string(kind) + " index 0: indices count from 1";
    return false;
  }
  if (magnitude > count) {
    what = std::string(kind) + " index " + cut(text) +
           (negative ? " reaches back before the first of the " : " is beyond the ") +
           std::to_string(count) + " read so far";
    return false;
  }
  number = static_cast<std::uint32_t>(negative ? count - magnitude + 1 : magnitude);
  return true;
}

// One corner: p, p/t, p//n or p/t/n; p/ and p// are p alone, p/t/ is p/t.
bool parseCorner(std::string_view token, const ObjData& data, ObjCorner& corner,
                 std::string& what) {
  const std::size_t firstSlash = token.find('/');
  const std::string_view position = token.substr(0, firstSlash);
  if (!resolveIndex(position, data.positionCount(), "position", corner.position, what)) {
    return false;
  }
  if (firstSlash == std::string_view::npos || firstSlash + 1 == token.size() ||
      token.substr(firstSlash) == "//") {
    return true;
  }
  const std::string_view rest = token.substr(firstSlash + 1);
  const std::size_t secondSlash = rest.find('/');
  const std::string_view texture = rest.substr(0, secondSlash);
  if (secondSlash == std::string_view::npos) {  // p/t
    return resolveIndex(texture, data.texCoordCount(), "texture", corner.texture, what);
  }
  const std::string_view normal = rest.substr(secondSlash + 1);
  if (normal.find('/') != std::string_view::npos || (normal.empty() && texture.empty())) {
    what = "malformed corner: " + quoted(token);
    return false;
  }
  if (!texture.empty() &&
      !resolveIndex(texture, data.texCoordCount(), "texture", corner.texture, what)) {
    return false;
  }
  return normal.empty() ||  // p/t/
         resolveIndex(normal, data.normalCount(), "normal", corner.normal, what);
}

// One statement, begun on line `line`; false with `what` on a fault.
bool parseLine(const char* first, const char* last, std::size_t line, ObjData& data,
               std::string& what) {
  Tokens tokens(first, last);
  const std::string_view keyword = tokens.next();
  if (keyword.empty()) {
    return true;
  }
  if (keyword == "v") {
    return parseNumbers(tokens, "v", 3, std::numeric_limits<int>::max() / 2, data.positions, what);
  }
  if (keyword == "vt") {  // u [v [w]]: v is 0 when absent; w is checked, then ignored
    float numbers[3] = {0.0f, 0.0f, 0.0f};
    int read = 0;
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
      if (read == 3) {
        what = "vt has more numbers than it takes";
        return false;
      }
      if (!readFloat(token, numbers[read++], what)) {
        return false;
      }
    }
    if (read == 0) {
      what = "vt needs at least 1 number";
      return false;
    }
    data.texCoords.push_back(numbers[0]);
    data.texCoords.push_back(numbers[1]);
    return true;
  }
  if (keyword == "vn") {
    return parseNumbers(tokens, "vn", 3, 0, data.normals, what);
  }
  if (keyword == "f" || keyword == "fo") {  // "fo", the old spelling of "f"
    const std::size_t start = data.corners.size();
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
      ObjCorner corner;
      if (!parseCorner(token, data, corner, what)) {
        return false;
      }
      data.corners.push_back(corner);
    }
    if (data.corners.size() - start < 3) {
      what = "a face needs at least three corners, this one has " +
             std::to_string(data.corners.size() - start);
      return false;
    }
    data.faceStarts.push_back(static_cast<std::uint32_t>(start));
    data.faceLines.push_back(static_cast<std::uint32_t>(line));
    return true;
  }
  return true;  // a statement without use here
}

// Room for the faces that the text's lines beginning with "f" hold, their
// corners counted as the words after it: so that the lists of a large model
// are not copied as they grow, each copy needing twice their memory. Lines
// are found by their LF, so that the others cost a search for it alone. (A
// corner on a line continued by '\\', or in a file whose lines end in CR
// alone, goes uncounted; its list then grows.)
void reserveForFaces(const std::string& text, ObjData& data) {
  std::size_t faces = 0;
  std::size_t corners = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    const char* lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
    while (at < lineEnd && isSpace(*at)) {
      ++at;
    }
    // "f", or "fo", its old spelling.
    const std::ptrdiff_t keyword = lineEnd - at > 1 && at[0] == 'f' && at[1] == 'o' ? 2 : 1;
    if (lineEnd - at > keyword && at[0] == 'f' && isSpace(at[keyword])) {
      ++faces;
      bool inWord = false;
      for (const char* c = at + keyword; c < lineEnd && *c != '#'; ++c) {
        const bool word = !isSpace(*c) && *c != '\r';
        corners += word && !inWord ? 1 : 0;
        inWord = word;
      }
    }
    at = lineEnd + 1;
  }
  data.corners.reserve(corners);
  data.faceStarts.reserve(faces);
  data.faceLines.reserve(faces);
}

}  // namespace

bool mayBeObjText(std::string_view bytes, ObjError& error) {
  const auto startsWith = [bytes](const char* mark, std::size_t length) {
    return bytes.substr(0, length) == std::string_view(mark, length);
  };
  const char* const kSaveAsUtf8 = " text: save it as UTF-8)";
  const char* const kNotObj = "is not an OBJ text file (";
  error = ObjError();
  if (startsWith("\xFF\xFE\0\0", 4) || startsWith("\0\0\xFE\xFF", 4)) {
    error.what = std::string(kNotObj) + "UTF-32" + kSaveAsUtf8;
  } else if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
    error.what = std::string(kNotObj) + "UTF-16" + kSaveAsUtf8;
  } else if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    error.what = std::string(kNotObj) + "binary bytes at offset " + std::to_string(nul) +
                 ": is it a model header? the OBJ file comes first)";
    error.binary = true;
  }
  return error.what.empty();
}

namespace {

// A line of the text: its characters before its line break, and where the
// next line begins (after LF, CR LF or a lone CR).
struct TextLine {
  const char* begin;
  const char* end;
  const char* next;
};

TextLine lineAt(const char* at, const char* end) {
  const char* lineEnd = at;
  while (lineEnd != end && *lineEnd != '\n' && *lineEnd != '\r') {
    ++lineEnd;
  }
  const char* next = lineEnd;
  if (next != end) {
    next += *next == '\r' && next + 1 != end && next[1] == '\n' ? 2 : 1;
  }
  return {at, lineEnd, next};
}

// Where a line's statement ends: at the '#' that begins a comment, which
// runs to the end of the line (a '#' in a number as old Windows programs
// print NaN and infinity, "-1.#IND00", begins none), or at the line's end.
const char* statementEnd(const TextLine& line) {
  const char* stop = line.begin;
  while (stop != line.end && (*stop != '#' || isWindowsSpecialHash(line.begin, stop, line.end))) {
    ++stop;
  }
  return stop;
}

}  // namespace

bool readObj(const std::string& text, ObjData& data, ObjError& error) {
  if (!mayBeObjText(text, error)) {
    return false;
  }
  reserveForFaces(text, data);
  const char* at = text.data();
  const char* const end = at + text.size();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {  // UTF-8's byte order mark
    at += 3;
  }
  // A line that goes on in the next ones (a '\' before its end) is gathered
  // in `joined`; it counts as the line where it began.
  std::string joined;
  std::size_t joinedLine = 0;
  std::size_t line = 1;
  for (; at < end; ++line) {
    const TextLine here = lineAt(at, end);
    const char* const next = here.next;
    // A '\' at the end of a comment is part of it.
    const char* stop = statementEnd(here);
    if (stop == here.end && stop != at && stop[-1] == '\\') {
      if (joinedLine == 0) {
        joinedLine = line;
      }
      joined.append(at, stop - 1);
      joined += ' ';
      at = next;
      continue;
    }
    bool parsed;
    error.lastLine = line;
    if (joinedLine == 0) {
      parsed = parseLine(at, stop, line, data, error.what);
      error.line = line;
    } else {
      joined.append(at, stop);
      parsed =
          parseLine(joined.data(), joined.data() + joined.size(), joinedLine, data, error.what);
      error.line = joinedLine;
      joined.clear();
      joinedLine = 0;
    }
    if (!parsed) {
      return false;
    }
    at = next;
  }
  // A '\' on the last line joins nothing.
  if (joinedLine != 0 &&
      !parseLine(joined.data(), joined.data() + joined.size(), joinedLine, data, error.what)) {
    error.line = joinedLine;
    error.lastLine = line - 1;
    return false;
  }
  error.line = 0;
  error.lastLine = 0;
  return true;
}
