// The colours the preview gives the triangles' values. A value's colour
// follows from the value alone, by the rule the Blender add-on follows too,
// so that a value looks the same in every model, before and after an edit,
// on the page and in Blender: its hue is the value times 2654435769 (2^32
// over the golden ratio) modulo 2^32, as a fraction of a turn, so that
// neighbouring values lie a golden angle (137.5 degrees) apart; saturation
// 0.65 and brightness 0.95, in sRGB. The legend and the drawing both take
// them from here.
export function valueColour(value) {
  const hue = (Math.imul(value >>> 0, 0x9e3779b9) >>> 0) / 2 ** 32;
  const [s, v] = [0.65, 0.95];
  // As Python's colorsys.hsv_to_rgb computes it, step for step.
  const i = Math.trunc(hue * 6.0);
  const f = hue * 6.0 - i;
  const p = v * (1.0 - s);
  const q = v * (1.0 - s * f);
  const t = v * (1.0 - s * (1.0 - f));
  const rgb = [
    [v, t, p],
    [q, v, p],
    [p, v, t],
    [p, q, v],
    [t, p, v],
    [v, p, q],
  ][i % 6];
  return rgb.reduce((colour, c) => colour * 256 + Math.round(c * 255), 0);
}
// A triangle seen from behind, in every look: a colour none of the above is.
export const kBackFaceColour = 0xe000e0;

// A colour as CSS writes it.
export function cssColour(colour) {
  return `#${colour.toString(16).padStart(6, '0')}`;
}

// A 32-bit value as the legend writes it: 0x and eight hexadecimal digits.
export function hexValue(value) {
  return `0x${(value >>> 0).toString(16).toUpperCase().padStart(8, '0')}`;
}
