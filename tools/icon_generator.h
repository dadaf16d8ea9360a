// Draws a program's icon, a beetle seen from above, and encodes it as a
// Windows .ico file with 16, 24, 32 and 48 pixel images (32-bit DIBs, with
// alpha) and a 256 pixel one stored as PNG.
// The drawing uses integer arithmetic only, so every build makes the same
// bytes.
#pragma once

#include <string>

// The converter's beetle (app/beetle2obj.ico), or obj2beetle's
// (obj2beetle/obj2beetle.ico): the way back's is the same beetle turned head
// down, amber instead of green, with a pale rim.
enum class Icon { kConverter, kWayBack };

std::string makeIcon(Icon which);

// The icon drawn at `size` × `size` pixels: rows from the top, each pixel red,
// green, blue and alpha.
std::string drawIconPixels(int size, Icon icon);
