// What the stages that find a written-back model's triangle values share:
// the template and the new model indexed once, by the keys that tell what a
// triangle is (its positions and its texture coordinates as the converter
// writes them), and the decisions made so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "model/mesh.h"
#include "model/report.h"

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// The key of a triangle that has none (see textureKeyOf).
constexpr std::uint64_t kNoKey = std::numeric_limits<std::uint64_t>::max();

// Three numbers below 2^21 in one key.
inline std::uint64_t packed(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
  return (x << 42) | (y << 21) | z;
}

// The most template triangles of one set of texture coordinates that are
// told apart from each other; a set shared by more is no guide.
constexpr std::size_t kMostSharing = 64;

// Numbers for the distinct keys of a list, and for the keys of a second list
// the number of the same key in the first (kNone where it is not).
struct Numbering {
  std::vector<std::uint32_t> ofTemplate;
  std::vector<std::uint32_t> ofNew;
};

// Built in steps, each as a stage first needs it, so that a model whose
// triangles are all the template's (the usual case) costs no more than
// numbering their positions: the positions and the usable template
// triangles at once, then indexTextures(), then indexParts().
struct ValueIndex {
  ValueIndex(const Mesh& from, const Mesh& mesh);
  // The texture coordinates: `textures`, the triangles' texture keys,
  // `byTexture` and `textureTolerance`.
  void indexTextures();
  // `ownPosition`, `ownTexture` and the parts.
  void indexParts();

  const Mesh& from;
  const Mesh& mesh;
  std::size_t templateVertices = 0;  // the positions 16-bit indices reach
  std::size_t templateFaces = 0;     // 0 without values to take
  // The template triangles whose corners lie within its positions, in
  // their order; no other is ever taken.
  std::vector<std::uint32_t> usable;

  Numbering positions;  // the template's distinct positions, and the new ones among them
  Numbering textures;   // the same for texture coordinates
  // Each new position and texture coordinate numbered among the new ones'.
  std::vector<std::uint32_t> ownPosition;
  std::vector<std::uint32_t> ownTexture;

  // Each triangle's texture key, kNoKey where its three coordinates are not
  // three the template shows (for the new ones) or not three different ones.
  std::vector<std::uint64_t> templateTextureKey;  // by template triangle
  std::vector<std::uint64_t> newTextureKey;       // by new triangle
  // The usable template triangles by texture key, then number.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byTexture;

  // The connected parts of the new model: triangles that share a position
  // (the same coordinates, whatever their vertex) are of one part.
  std::vector<std::uint32_t> partOf;  // by new triangle
  std::size_t partCount = 0;

  // How far a position or texture coordinate written to six decimals and
  // read again may be from the template's.
  double tolerance = 0;
  double textureTolerance = 0;

  // The template triangles of a texture key, as [first, last) of byTexture.
  std::pair<std::size_t, std::size_t> sharing(std::uint64_t key) const;

  // Which corner of template triangle t each of new triangle f's corners
  // is, by their positions or else their texture coordinates; false when
  // neither tells.
  bool matchingCorners(std::uint32_t f, std::uint32_t t, std::uint8_t corner[3]) const;

  // Corner k of a triangle, in doubles.
  void templateCorner(std::uint32_t t, int k, double out[3]) const;
  void newCorner(std::uint32_t f, int k, double out[3]) const;
};

// The decisions of the stages, by new triangle: the template triangle whose
// value it takes (kNone while undecided) and what decided it.
struct ValueDecisions {
  explicit ValueDecisions(std::size_t triangles)
      : match(triangles, kNone), evidence(triangles, Evidence::kNone) {}

  void decide(std::uint32_t f, std::uint32_t t, Evidence why) {
    match[f] = t;
    evidence[f] = why;
  }
  bool decided(std::uint32_t f) const { return match[f] != kNone; }

  std::vector<std::uint32_t> match;
  std::vector<Evidence> evidence;
};
