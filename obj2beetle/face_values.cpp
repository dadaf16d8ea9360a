#include "obj2beetle/face_values.h"

#include "obj2beetle/value_index.h"
#include "obj2beetle/value_stages.h"

ValueOrigins takeValues(const Mesh& from, Mesh& mesh) {
  const ValueIndex index(from, mesh);
  ValueDecisions decisions(mesh.faceCount);
  if (!index.usable.empty()) {
    takeSameCorners(index, decisions);
    takeOneTexture(index, decisions);
    const std::vector<TrianglePair> candidates = alignFaceOrder(index, decisions);
    const PartFits fits = fitParts(index, candidates, decisions);
    placeTheRest(index, fits, decisions);
  }

  ValueOrigins origins;
  for (std::uint32_t f = 0; f < mesh.faceCount; ++f) {
    const std::uint32_t t = decisions.match[f];
    mesh.faceValues[f] = t != kNone ? from.faceValues[t] : 0;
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
        if (origins.doubt++ == 0) {
          origins.firstInDoubt = f;
        }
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
