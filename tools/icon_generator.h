// Draws the program's icon, a beetle seen from above, and encodes it as a
// Windows .ico file with 16, 32 and 48 pixel images (32-bit, with alpha).
// The drawing uses integer arithmetic only, so every build makes the same
// bytes.
#pragma once

#include <string>

std::string makeIcon();
