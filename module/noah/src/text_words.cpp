#include "noahdata/text_words.h"

#include "runtime/codepage.h"

namespace zam::noahdata {

void putTextWords(std::string_view text, std::span<Integer> words) {
    const std::u32string chars = runtime::utf8ToChars(text);
    for (std::size_t i = 0; i < chars.size() && i < words.size(); ++i)
        words[i] = static_cast<Integer>(runtime::windows1252Code(chars[i]).value_or('?'));
}

std::string textFromWords(std::span<const Integer> words) {
    std::u32string chars;
    chars.reserve(words.size());
    for (Integer w : words)
        chars.push_back(w > 0 && w <= 255 ? runtime::windows1252Char(static_cast<std::uint8_t>(w)) : U' ');
    while (!chars.empty() && chars.back() == U' ') chars.pop_back();
    return runtime::charsToUtf8(chars);
}

} // namespace zam::noahdata
