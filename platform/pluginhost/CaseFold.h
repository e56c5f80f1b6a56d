#pragma once
#include <string_view>

// Simple Unicode case folding: the one-code-point folding of c (U+0041 -> U+0061,
// U+0391 -> U+03B1, U+0410 -> U+0430, U+1E9E -> U+00DF), or c itself. Covers all of Unicode.
char32_t simpleCaseFold(char32_t c);

// Orders two UTF-8 texts case-insensitively by their simply folded code points; texts that
// fold alike are ordered by their exact bytes, so only identical texts compare equal.
// Returns exactly -1, 0 or 1. A byte that is not part of well-formed UTF-8 counts as a
// character of its own after every Unicode character.
int compareTextIgnoringCase(std::string_view a, std::string_view b);

// Exact byte order, returning exactly -1, 0 or 1.
int compareTextExactly(std::string_view a, std::string_view b);
