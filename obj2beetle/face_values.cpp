/*
 * Matches each new triangle with a template triangle in stages, then copies the matched values
 * across and counts them by the evidence that decided. One ValueIndex and one ValueDecisions go
 * through all the stages, so a stage sees what earlier ones settled. The order matters: texture
 * keys are indexed before the stages that look them up.
 */
#include "obj2beetle/face_values.h"

#include <algorithm>

#include "obj2beetle/value_index.h"
#include "obj2beetle/value_stages.h"

namespace {

bool allDecided(const ValueDecisions& decisions) {
  return std::all_of(decisions.match.begin(), decisions.match.end(),
                     [](std::uint32_t t) { return t != kNone; });
}

// The stages in their order; each runs only while a triangle is undecided.
void runStages(ValueIndex& index, ValueDecisions& decisions) {
  if (index.usable.empty()) {
    return;
  }
  // A doubt is left undecided, so allDecided is false while there is one and the early return
  // below drops none.
  const std::vector<TrianglePair> doubts = takeSameCorners(index, decisions);
  if (allDecided(decisions)) {
    return;
  }
  index.indexTextures();
  settleSameCorners(index, doubts, decisions);
  takeOneTexture(index, decisions);
  if (allDecided(decisions)) {
    return;
  }
  index.indexParts();
  const std::vector<TrianglePair> candidates = alignFaceOrder(index, decisions);
  const PartFits fits = fitParts(index, candidates, decisions);
  placeTheRest(index, fits, decisions);
}

}  // namespace

ValueOrigins takeValues(const Mesh& from, Mesh& mesh) {
  ValueIndex index(from, mesh);
  ValueDecisions decisions(mesh.faceCount);
  runStages(index, decisions);

  ValueOrigins origins;
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint32_t t = decisions.match[f];
    mesh.faceValues[f] = t != kNone ? from.faceValues[t] : 0;
    // A triangle without a match counts as kNone whatever evidence was noted for it, and the note
    // is reset to agree with the count.
    switch (t != kNone ? decisions.evidence[f] : Evidence::kNone) {
      case Evidence::kSame:
        ++origins.same;
        break;
      case Evidence::kTexture:
        ++origins.texture;
        break;
      case Evidence::kOrder:
        ++origins.order;
        break;
      case Evidence::kLyingOn:
        ++origins.split;
        break;
      case Evidence::kNew:
        ++origins.nearest;
        break;
      case Evidence::kInDoubt:
        ++origins.doubt;
        break;
      case Evidence::kNone:
        decisions.evidence[f] = Evidence::kNone;
        ++origins.none;
        break;
    }
  }
  origins.evidence = std::move(decisions.evidence);
  return origins;
}
