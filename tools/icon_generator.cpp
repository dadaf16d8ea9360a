#include "tools/icon_generator.h"

#include "tools/png_writer.h"

#include <cstdint>
#include <vector>

namespace {

struct Color {
  std::uint8_t r, g, b;
};

// An ellipse in units of a hundredth of the icon's edge, y downwards.
struct Ellipse {
  std::int64_t x, y, rx, ry;
  Color color;
};

const Color kDark = {0x26, 0x26, 0x26};
const Color kShell = {0x2E, 0x8B, 0x57};
const Color kSeam = {0x1E, 0x5E, 0x3A};
// The way back's beetle: amber, with a pale rim that shows it on a dark
// background too.
const Color kAmberShell = {0xF0, 0x9A, 0x1A};
const Color kAmberSeam = {0xA8, 0x5E, 0x00};
const Color kRim = {0xF4, 0xF4, 0xF4};
constexpr std::int64_t kRimWidth = 4;  // hundredths of the edge

// The converter's beetle, head up. Painted in order; a later shape covers
// an earlier one.
const Ellipse kShapes[] = {
    {22, 42, 14, 4, kDark},   {78, 42, 14, 4, kDark},  // legs
    {20, 58, 15, 4, kDark},   {80, 58, 15, 4, kDark},  //
    {22, 74, 14, 4, kDark},   {78, 74, 14, 4, kDark},  //
    {38, 9, 4, 4, kDark},     {62, 9, 4, 4, kDark},    // feelers
    {50, 24, 15, 12, kDark},                           // head
    {50, 60, 27, 33, kShell},                          // shell
    {50, 60, 1, 33, kSeam},                            // where the wings meet
    {40, 52, 5, 5, kDark},    {60, 52, 5, 5, kDark},   // spots
    {41, 72, 4, 4, kDark},    {59, 72, 4, 4, kDark},
};

constexpr int kSamples = 4;  // per pixel and axis

bool operator==(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The way back's colour for one of the converter's.
Color amberFor(const Color& color) {
  return color == kShell ? kAmberShell : color == kSeam ? kAmberSeam : color;
}

// The shapes of an icon, in painting order. The way back's beetle is the
// converter's turned head down, amber, on its rim: told apart at a glance
// by its outline, its colour and its way.
std::vector<Ellipse> shapesOf(Icon icon) {
  std::vector<Ellipse> shapes;
  if (icon == Icon::kConverter) {
    shapes.assign(std::begin(kShapes), std::end(kShapes));
    return shapes;
  }
  for (const Ellipse& e : kShapes) {
    shapes.push_back({e.x, 100 - e.y, e.rx + kRimWidth, e.ry + kRimWidth, kRim});
  }
  for (const Ellipse& e : kShapes) {
    shapes.push_back({e.x, 100 - e.y, e.rx, e.ry, amberFor(e.color)});
  }
  return shapes;
}

void appendU16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void appendU32(std::string& out, std::uint32_t value) {
  appendU16(out, value & 0xFFFF);
  appendU16(out, value >> 16);
}

// The topmost shape under a sample point, or null. The point and the shapes
// are compared in units of 1 / (200 × grid): the point (2k + 1) × 100, a
// shape coordinate c as c × 2 × grid.
const Ellipse* shapeAt(const std::vector<Ellipse>& shapes, std::int64_t px, std::int64_t py,
                       std::int64_t grid) {
  const Ellipse* top = nullptr;
  for (const Ellipse& e : shapes) {
    // Inside when (dx / (rx·2·grid))² + (dy / (ry·2·grid))² ≤ 1, multiplied
    // out; the radii stay in hundredths, so that the products fit 64 bits at
    // every size.
    const std::int64_t dx = px - e.x * 2 * grid, dy = py - e.y * 2 * grid;
    const std::int64_t scale = 2 * grid;
    if (dx * dx * e.ry * e.ry + dy * dy * e.rx * e.rx <=
        e.rx * e.rx * e.ry * e.ry * scale * scale) {
      top = &e;
    }
  }
  return top;
}

}  // namespace

std::string drawIconPixels(int size, Icon icon) {
  const std::vector<Ellipse> shapes = shapesOf(icon);
  const std::int64_t grid = std::int64_t{size} * kSamples;
  std::string pixels;
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      std::uint32_t r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const std::int64_t px = (2 * (column * kSamples + sx) + 1) * 100;
          const std::int64_t py = (2 * (row * kSamples + sy) + 1) * 100;
          if (const Ellipse* e = shapeAt(shapes, px, py, grid)) {
            r += e->color.r;
            g += e->color.g;
            b += e->color.b;
            ++covered;
          }
        }
      }
      const std::uint32_t all = kSamples * kSamples;
      pixels.push_back(static_cast<char>(covered ? r / covered : 0));
      pixels.push_back(static_cast<char>(covered ? g / covered : 0));
      pixels.push_back(static_cast<char>(covered ? b / covered : 0));
      pixels.push_back(static_cast<char>(covered * 255 / all));
    }
  }
  return pixels;
}

namespace {

// A DIB of `size` × `size` pixels, BGRA rows bottom up, then an empty mask.
std::string encodeDib(int size, Icon icon) {
  const std::string rgba = drawIconPixels(size, icon);
  std::string pixels;
  const std::size_t rowBytes = static_cast<std::size_t>(size) * 4;
  for (int row = size - 1; row >= 0; --row) {
    for (std::size_t at = row * rowBytes; at < (row + 1) * rowBytes; at += 4) {
      pixels.push_back(rgba[at + 2]);
      pixels.push_back(rgba[at + 1]);
      pixels.push_back(rgba[at]);
      pixels.push_back(rgba[at + 3]);
    }
  }
  const std::size_t maskRow = ((static_cast<std::size_t>(size) + 31) / 32) * 4;
  const std::string mask(maskRow * static_cast<std::size_t>(size), '\0');

  std::string image;
  appendU32(image, 40);  // BITMAPINFOHEADER
  appendU32(image, static_cast<std::uint32_t>(size));
  appendU32(image, static_cast<std::uint32_t>(2 * size));  // the image and its mask
  appendU16(image, 1);                                     // planes
  appendU16(image, 32);                                    // bits per pixel
  appendU32(image, 0);                                     // no compression
  appendU32(image, static_cast<std::uint32_t>(pixels.size() + mask.size()));
  for (int i = 0; i < 4; ++i) {
    appendU32(image, 0);  // resolution and palette: unused
  }
  return image + pixels + mask;
}

}  // namespace

std::string makeIcon(Icon which) {
  // The small images as DIBs, which every Windows reads; the large one as PNG,
  // as Windows Vista and later expect it (a DIB of that size would be 256 KiB).
  const int sizes[] = {16, 24, 32, 48, 256};
  std::vector<std::string> images;
  for (int size : sizes) {
    images.push_back(size == 256 ? encodePng(256, 256, drawIconPixels(256, which))
                                 : encodeDib(size, which));
  }
  std::string icon;
  appendU16(icon, 0);  // reserved
  appendU16(icon, 1);  // an icon
  appendU16(icon, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A width and height of 256 are written as 0.
    icon.push_back(static_cast<char>(sizes[i] & 0xFF));  // width
    icon.push_back(static_cast<char>(sizes[i] & 0xFF));  // height
    icon.push_back(0);                                   // no palette
    icon.push_back(0);                                   // reserved
    appendU16(icon, 1);                                  // planes
    appendU16(icon, 32);                                 // bits per pixel
    appendU32(icon, static_cast<std::uint32_t>(images[i].size()));
    appendU32(icon, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) {
    icon += image;
  }
  return icon;
}
