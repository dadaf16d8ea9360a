// The name of the file that a new output is written into before it takes its
// target's place: the target's own name, a full stop, eight letters and digits
// drawn from `seed`, and ".tmp", in the same folder (car.obj ->
// car.obj.k3x9q0za.tmp), so a user who finds one left by a run that was
// killed knows what it was.
//
// Where that name would pass what the system can name (a file name longer
// than limits.name bytes, or a path longer than limits.path), the target's
// name is cut short before the suffix; and where even the suffix does not
// fit, the name is as many of the drawn letters and digits as fit. So every
// target that can be named has a temporary name beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

struct NameLimits {
  std::size_t name = 255;                                      // bytes of one file name
  std::size_t path = std::numeric_limits<std::size_t>::max();  // bytes of a whole path
};

std::string temporaryPathFor(const std::string& path, std::uint64_t seed,
                             const NameLimits& limits = {});

// Mixes the bits of `value` well enough that neighbouring inputs (a process
// id, a clock, a counter) give unrelated names.
std::uint64_t mixBits(std::uint64_t value);
