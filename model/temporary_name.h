// The name of the file that a new output is written into before it replaces
// the old one: the output's own name, a full stop, eight letters and digits
// drawn from `seed`, and ".tmp", in the same folder (car.obj -> car.obj.k3x9q0za.tmp),
// so a user who finds one left by a run that was killed knows what it was.
#pragma once

#include <cstdint>
#include <string>

std::string temporaryPathFor(const std::string& path, std::uint64_t seed);

// Mixes the bits of `value` well enough that neighbouring inputs (a process
// id, a clock, a counter) give unrelated names.
std::uint64_t mixBits(std::uint64_t value);
