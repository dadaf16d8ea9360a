// A list of strings as the argument count and pointers that a run takes.
#pragma once

#include <string>
#include <vector>

class Arguments {
 public:
  // The strings must outlive the Arguments.
  explicit Arguments(const std::vector<std::string>& strings) {
    for (const std::string& s : strings) {
      pointers_.push_back(s.c_str());
    }
    count_ = static_cast<int>(pointers_.size());
    pointers_.push_back(nullptr);  // argv[argc] is null, as main's is
  }
  int count() const { return count_; }
  const char* const* values() const { return pointers_.data(); }

 private:
  std::vector<const char*> pointers_;
  int count_ = 0;
};
