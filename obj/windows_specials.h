// NaN and infinity as the C library of old Windows compilers prints them,
// which the tools of a game of that age write into OBJ files: "1.#INF00",
// "-1.#IND00" (the indefinite NaN, as a normal of no length comes out),
// "1.#QNAN0", "1.#SNAN0", after %e "1.#INF00e+000", and the forms that
// rounding to few decimals makes of them, the digit after the last shown
// rounded up into the letters: "1.$", "1.#J", "1.#IO" (an infinity or an
// indefinite NaN: they cannot be told apart), "1.#R", "1.#QO", "1.#QNB",
// "1.#T", "1.#SO", "1.#SNB".
#pragma once

#include <string_view>

// Whether `token` (a sign, perhaps, then "1.") is one of those spellings;
// `value` is the infinity it stands for, or a quiet NaN (the rounded forms
// that may be either are taken as NaN), with the sign written.
bool readWindowsSpecial(std::string_view token, float& value);

// Whether the '#' at `hash` in a line's text [first, last) belongs to such a
// spelling rather than starting a comment: it follows "1." at a word's
// start, after a sign perhaps, and the word is one of them.
bool isWindowsSpecialHash(const char* first, const char* hash, const char* last);
