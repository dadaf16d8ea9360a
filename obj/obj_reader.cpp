#include "obj/obj_reader.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "obj/float_text.h"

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

std::string quoted(std::string_view token) {
  return "\"" + std::string(token) + "\"";
}

bool readFloat(std::string_view token, float& value, std::string& what) {
  switch (parseFloat(token.data(), token.data() + token.size(), value)) {
    case FloatParse::kOk:
      return true;
    case FloatParse::kOutOfRange:
      what = "number out of the float range: " + quoted(token);
      return false;
    case FloatParse::kMalformed:
      break;
  }
  what = "malformed number: " + quoted(token);
  return false;
}

// Reads `count` numbers into `out`, then checks that what follows, up to
// `extra` more, is numbers too.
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
  if (extra >= 0 && !tokens.next().empty()) {
    what = std::string(keyword) + " has more numbers than it takes";
    return false;
  }
  return true;
}

// Resolves one index of a corner: from 1, or counted back from the `count`
// elements read so far when negative.
bool resolveIndex(std::string_view text, std::size_t count, const char* kind, std::uint32_t& number,
                  std::string& what) {
  long long value = 0;
  const char* const end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) {
    what = "malformed " + std::string(kind) + " index: " + quoted(text);
    return false;
  }
  if (value == 0) {
    what = std::string(kind) + " index 0: indices count from 1";
    return false;
  }
  if (value > 0 && static_cast<unsigned long long>(value) > count) {
    what = std::string(kind) + " index " + std::string(text) + " is beyond the " +
           std::to_string(count) + " read so far";
    return false;
  }
  if (value < 0 && static_cast<unsigned long long>(-value) > count) {
    what = std::string(kind) + " index " + std::string(text) +
           " reaches back before the first of the " + std::to_string(count) + " read so far";
    return false;
  }
  const long long resolved = value > 0 ? value : static_cast<long long>(count) + value + 1;
  number = static_cast<std::uint32_t>(resolved);
  return true;
}

bool parseCorner(std::string_view token, const ObjData& data, ObjCorner& corner,
                 std::string& what) {
  const std::size_t firstSlash = token.find('/');
  const std::string_view position = token.substr(0, firstSlash);
  if (!resolveIndex(position, data.positionCount(), "position", corner.position, what)) {
    return false;
  }
  if (firstSlash == std::string_view::npos) {
    return true;
  }
  const std::string_view rest = token.substr(firstSlash + 1);
  const std::size_t secondSlash = rest.find('/');
  const std::string_view texture = rest.substr(0, secondSlash);
  if (secondSlash == std::string_view::npos) {  // p/t
    return resolveIndex(texture, data.texCoordCount(), "texture", corner.texture, what);
  }
  const std::string_view normal = rest.substr(secondSlash + 1);
  if (normal.find('/') != std::string_view::npos || normal.empty()) {
    what = "malformed corner: " + quoted(token);
    return false;
  }
  if (!texture.empty() &&
      !resolveIndex(texture, data.texCoordCount(), "texture", corner.texture, what)) {
    return false;
  }
  return resolveIndex(normal, data.normalCount(), "normal", corner.normal, what);
}

// One statement; false with `what` on a fault.
bool parseLine(const char* first, const char* last, ObjData& data, std::string& what) {
  Tokens tokens(first, last);
  const std::string_view keyword = tokens.next();
  if (keyword.empty()) {
    return true;
  }
  ++data.lines;
  if (keyword == "v") {
    return parseNumbers(tokens, "v", 3, std::numeric_limits<int>::max() / 2, data.positions, what);
  }
  if (keyword == "vt") {
    const std::size_t before = data.texCoords.size();  // kept whole or not at all
    std::string_view u = tokens.next();
    float value;
    if (u.empty()) {
      what = "vt needs at least 1 number";
      return false;
    }
    if (!readFloat(u, value, what)) {
      return false;
    }
    data.texCoords.push_back(value);
    const std::string_view v = tokens.next();  // 0 when absent
    if (v.empty()) {
      data.texCoords.push_back(0.0f);
      return true;
    }
    if (!readFloat(v, value, what)) {
      data.texCoords.resize(before);
      return false;
    }
    data.texCoords.push_back(value);
    std::vector<float> ignored;
    return parseNumbers(tokens, "vt", 0, std::numeric_limits<int>::max() / 2, ignored, what);
  }
  if (keyword == "vn") {
    return parseNumbers(tokens, "vn", 3, 0, data.normals, what);
  }
  if (keyword == "f") {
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
    data.faceStarts.push_back(start);
    return true;
  }
  return true;  // a statement without use here
}

}  // namespace

bool readObj(const std::string& text, ObjData& data, ObjError& error) {
  const char* at = text.data();
  const char* const end = at + text.size();
  for (std::size_t line = 1; at < end; ++line) {
    const char* lineEnd = at;
    while (lineEnd != end && *lineEnd != '\n') {
      ++lineEnd;
    }
    const char* next = lineEnd == end ? end : lineEnd + 1;
    if (lineEnd != at && lineEnd[-1] == '\r') {
      --lineEnd;
    }
    // A comment runs to the end of the line.
    const char* stop = at;
    while (stop != lineEnd && *stop != '#') {
      ++stop;
    }
    if (!parseLine(at, stop, data, error.what)) {
      error.line = line;
      return false;
    }
    at = next;
  }
  return true;
}
