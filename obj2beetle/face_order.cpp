// The faces' order as evidence: editors keep the order of the faces through
// moves, turns and mirrors, so the OBJ file's sequence of triangles is
// aligned with the template's as diff aligns two files' lines (Hunt and
// McIlroy, "An algorithm for differential file comparison", 1976): the
// triangles decided by an exact key are the anchors, and between two
// anchors (or before the first, after the last) the undecided triangles are
// paired with the template triangles not yet taken that lie between theirs,
// walked away from an anchor in the direction the anchors run (forwards, or
// backwards where the faces were reversed). Within such a gap the k-th
// triangle is paired with the k-th when the gap holds as many on both
// sides; otherwise the k-th copy of a texture key with the k-th copy of the
// same key, where both sides hold as many copies of it.
//
// Invariants: each template triangle is paired at most once (one paired
// twice, by anchors out of order, with neither); a gap looks at
// no more than 4 g + 16 template triangles for its g new ones, so the work
// is linear but for the sorting within gaps; and what comes out are only
// candidates, which the part fits accept or refuse by the geometry.
#include <algorithm>
#include <utility>

#include "obj2beetle/value_stages.h"

namespace {

// Pairs the new triangles `gap` with the template triangles `there`, each
// walked away from the same anchor; `whole` when `there` holds every
// template triangle of the gap.
void pairGap(const ValueIndex& index, const std::vector<std::uint32_t>& gap,
             const std::vector<std::uint32_t>& there, bool whole,
             std::vector<TrianglePair>& candidates) {
  const auto add = [&](std::uint32_t f, std::uint32_t t) {
    TrianglePair pair{f, t};
    pair.known = index.matchingCorners(f, t, pair.corner);
    candidates.push_back(pair);
  };
  const auto fits = [&](std::uint32_t f, std::uint32_t t) {
    const std::uint64_t key = index.newTextureKey[f];
    return key == kNoKey || key == index.templateTextureKey[t];
  };
  if (whole && gap.size() == there.size()) {
    for (std::size_t k = 0; k < gap.size(); ++k) {
      if (fits(gap[k], there[k])) {
        add(gap[k], there[k]);
      }
    }
    return;
  }
  // Without a key on the new side, that would pair them all in their order,
  // which only as many on both sides allows (above).
  if (std::none_of(gap.begin(), gap.end(),
                   [&index](std::uint32_t f) { return index.newTextureKey[f] != kNoKey; })) {
    return;
  }
  // By key: (key, place in the walk) on each side, sorted, so that the
  // copies of one key follow each other in their order. The new triangles
  // without a key go with the template triangles whose key no new triangle
  // of the gap shows.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> mine;
  for (std::uint32_t k = 0; k < gap.size(); ++k) {
    mine.emplace_back(index.newTextureKey[gap[k]], k);
  }
  std::sort(mine.begin(), mine.end());
  const auto shownHere = [&mine](std::uint64_t key) {
    return key != kNoKey &&
           std::binary_search(mine.begin(), mine.end(), std::make_pair(key, 0u),
                              [](const auto& a, const auto& b) { return a.first < b.first; });
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> theirs;
  for (std::uint32_t k = 0; k < there.size(); ++k) {
    const std::uint64_t key = index.templateTextureKey[there[k]];
    theirs.emplace_back(shownHere(key) ? key : kNoKey, k);
  }
  std::sort(theirs.begin(), theirs.end());
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < mine.size() && b < theirs.size()) {
    const std::uint64_t key = mine[a].first;
    if (theirs[b].first < key) {
      ++b;
      continue;
    }
    std::size_t aEnd = a;
    while (aEnd < mine.size() && mine[aEnd].first == key) {
      ++aEnd;
    }
    std::size_t bEnd = b;
    while (bEnd < theirs.size() && theirs[bEnd].first == key) {
      ++bEnd;
    }
    if (aEnd - a == bEnd - b) {
      for (std::size_t k = 0; k < aEnd - a; ++k) {
        add(gap[mine[a + k].second], there[theirs[b + k].second]);
      }
    }
    a = aEnd;
    b = bEnd;
  }
}

// The template triangles of `open` (in order) from just past `t` on (`step`
// +1 or -1), at most `most` of them, stopping before `end` (kNone for
// none); `whole` says whether the walk reached its end within `most`.
std::vector<std::uint32_t> walkOpen(const std::vector<std::uint32_t>& open, std::uint32_t t,
                                    int step, std::uint32_t end, std::size_t most, bool& whole) {
  std::vector<std::uint32_t> there;
  whole = false;
  if (step > 0) {
    auto at = std::upper_bound(open.begin(), open.end(), t);
    for (; at != open.end() && (end == kNone || *at < end); ++at) {
      if (there.size() == most) {
        return there;
      }
      there.push_back(*at);
    }
  } else {
    auto at = std::lower_bound(open.begin(), open.end(), t);
    while (at != open.begin()) {
      --at;
      if (end != kNone && *at <= end) {
        break;
      }
      if (there.size() == most) {
        return there;
      }
      there.push_back(*at);
    }
  }
  whole = true;
  return there;
}

// The numbers from `first` to before `end`, up or down.
std::vector<std::uint32_t> numbersFrom(std::uint32_t first, std::uint32_t end, bool down) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t f = first; f < end; ++f) {
    numbers.push_back(f);
  }
  if (down) {
    std::reverse(numbers.begin(), numbers.end());
  }
  return numbers;
}

// The most template triangles that a gap of `g` new ones is paired with.
std::size_t boundOf(std::size_t g) {
  return 4 * g + 16;
}

// A template triangle paired twice (anchors out of order) is paired with
// neither.
void dropTwicePaired(std::vector<TrianglePair>& candidates, std::size_t templateFaces) {
  std::vector<std::uint8_t> times(templateFaces, 0);
  for (const TrianglePair& pair : candidates) {
    times[pair.t] = static_cast<std::uint8_t>(std::min(times[pair.t] + 1, 2));
  }
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [&times](const TrianglePair& pair) { return times[pair.t] > 1; }),
                   candidates.end());
}

}  // namespace

std::vector<TrianglePair> alignFaceOrder(const ValueIndex& index, const ValueDecisions& decisions) {
  std::vector<TrianglePair> candidates;
  const std::uint32_t faces = index.mesh.faceCount;
  // The decided new triangles (the anchors), in order, and the template
  // triangles still to be had, in theirs.
  std::vector<bool> taken(index.templateFaces, false);
  std::vector<std::uint32_t> anchors;
  for (std::uint32_t f = 0; f < faces; ++f) {
    if (decisions.decided(f)) {
      anchors.push_back(f);
      taken[decisions.match[f]] = true;
    }
  }
  std::vector<std::uint32_t> open;
  for (const std::uint32_t t : index.usable) {
    if (!taken[t]) {
      open.push_back(t);
    }
  }
  if (open.empty() || anchors.size() == faces) {
    return candidates;
  }
  if (anchors.empty()) {
    // The whole model is one gap, paired with the template from its start.
    const std::vector<std::uint32_t> gap = numbersFrom(0, faces, false);
    const std::size_t most = boundOf(gap.size());
    const std::vector<std::uint32_t> there(
        open.begin(), open.begin() + static_cast<std::ptrdiff_t>(std::min(open.size(), most)));
    pairGap(index, gap, there, open.size() <= most, candidates);
    return candidates;
  }
  const auto matchOf = [&](std::size_t anchor) { return decisions.match[anchors[anchor]]; };
  const auto stepBetween = [&](std::size_t a, std::size_t b) {
    return matchOf(b) >= matchOf(a) ? 1 : -1;
  };
  // A gap paired with the open template triangles walked from an anchor's.
  const auto pairWalked = [&](const std::vector<std::uint32_t>& gap, std::uint32_t from, int step,
                              std::uint32_t end) {
    if (!gap.empty()) {
      bool whole;
      const std::vector<std::uint32_t> there =
          walkOpen(open, from, step, end, boundOf(gap.size()), whole);
      pairGap(index, gap, there, whole, candidates);
    }
  };
  // Before the first anchor, walked back from it; between two, from the
  // first towards the second; after the last, on from it.
  const std::size_t last = anchors.size() - 1;
  pairWalked(numbersFrom(0, anchors.front(), true), matchOf(0), last > 0 ? -stepBetween(0, 1) : -1,
             kNone);
  for (std::size_t a = 0; a < last; ++a) {
    pairWalked(numbersFrom(anchors[a] + 1, anchors[a + 1], false), matchOf(a),
               stepBetween(a, a + 1), matchOf(a + 1));
  }
  pairWalked(numbersFrom(anchors.back() + 1, faces, false), matchOf(last),
             last > 0 ? stepBetween(last - 1, last) : 1, kNone);
  dropTwicePaired(candidates, index.templateFaces);
  return candidates;
}
