import { kValueHexDigits, kValuePrefix } from './model_format.js';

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

// What decided a written-back triangle's value (the run's evidence, by its
// code), as the look "How each value was found" shows it: the name the
// report gives it, the legend's words and its colour; a value in doubt in
// a red that stands out.
export const kEvidence = [
  { name: 'same', words: 'as in the template', colour: 0x5a9e5a },
  { name: 'texture', words: 'by their texture coordinates', colour: 0x3f7fd9 },
  { name: 'order', words: "by the faces' order", colour: 0x2bb3a8 },
  { name: 'lyingOn', words: 'split from a template triangle', colour: 0x9a6fd6 },
  { name: 'nearest', words: 'new: from their nearest template triangle', colour: 0xe0a030 },
  { name: 'inDoubt', words: 'in doubt: check them', colour: 0xff1f3d },
  { name: 'none', words: 'no template triangle: 0', colour: 0x8a8f98 },
];

// A colour as CSS writes it.
export function cssColour(colour) {
  return `#${colour.toString(16).padStart(6, '0')}`;
}

// A 32-bit value as the legend writes it: 0x and eight hexadecimal digits.
export function hexValue(value) {
  const digits = (value >>> 0).toString(16).toUpperCase().padStart(kValueHexDigits, '0');
  return `${kValuePrefix}${digits}`;
}
