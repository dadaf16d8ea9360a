// Sets that grow by joining, for the parts of a model (the triangles joined
// through the corners they share): union-find (Tarjan, "Efficiency of a good
// but not linear set union algorithm", JACM 22(2), 1975) with path halving.
// Of two roots joined, the lower stays the root, so a set's root is its
// lowest member.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

class UnionFind {
 public:
  explicit UnionFind(std::size_t count) : parent_(count) {
    for (std::size_t k = 0; k < count; ++k) {
      parent_[k] = static_cast<std::uint32_t>(k);
    }
  }

  std::uint32_t root(std::uint32_t member) {
    while (parent_[member] != member) {
      assert(parent_[member] < member);  // a root is its set's lowest member
      parent_[member] = parent_[parent_[member]];
      member = parent_[member];
    }
    return member;
  }

  void join(std::uint32_t a, std::uint32_t b) {
    a = root(a);
    b = root(b);
    parent_[a < b ? b : a] = a < b ? a : b;
  }

 private:
  std::vector<std::uint32_t> parent_;
};
