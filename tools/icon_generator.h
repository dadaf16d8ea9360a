// Draws the program's icon, a beetle seen from above, and encodes it as a
// Windows .ico file with 16, 24, 32 and 48 pixel images (32-bit DIBs, with
// alpha) and a 256 pixel one stored as PNG.
// The drawing uses integer arithmetic only, so every build makes the same
// bytes.
#pragma once

#include <string>

std::string makeIcon();

// The icon drawn at `size` × `size` pixels: rows from the top, each pixel red,
// green, blue and alpha.
std::string drawIconPixels(int size);
