// The colours the preview gives the triangles' values: one of sixteen for
// each of the values a model's legend lists (its commonest, in their
// order), grey for any other. The legend and the drawing both take them
// from here.
export const kValueColours = [
  0x4e79a7, 0xf28e2b, 0x59a14f, 0xe15759, 0x76b7b2, 0xedc948, 0xb07aa1, 0xff9da7, 0x9c755f,
  0xa0cbe8, 0x8cd17d, 0xffbe7d, 0x499894, 0xd4a6c8, 0x17becf, 0xbcbd22,
];
export const kOtherValueColour = 0x8a8f98;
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
