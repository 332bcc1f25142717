#pragma once
// Free texts of the private record (notes, reliability, special tests): one character per
// word, each the character's Windows-1252 code. The core holds them as UTF-8.
#include "noahdata/records.h"

#include <span>
#include <string>
#include <string_view>

namespace zam::noahdata {

// The text's first words.size() characters (not bytes), one code per word from word 0; a
// character outside the code page is stored as "?". Words beyond the text keep their value.
void putTextWords(std::string_view text, std::span<Integer> words);

// The text of the words; a word that is no character code (negative, above 255) or 0 reads
// as a blank, and the trailing blanks are dropped, so an unset tail gives no text.
std::string textFromWords(std::span<const Integer> words);

} // namespace zam::noahdata
