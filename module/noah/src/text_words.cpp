/*
 * Converts between UTF-8 text and word arrays that hold one Windows-1252 code per word.
 */
#include "noahdata/text_words.h"

#include "runtime/codepage.h"

namespace zam::noahdata {

// Words beyond the text keep their old content, and characters beyond the span are dropped.
void putTextWords(std::string_view text, std::span<Integer> words) {
    const std::u32string chars = runtime::utf8ToChars(text);
    for (std::size_t i = 0; i < chars.size() && i < words.size(); ++i)
        words[i] = static_cast<Integer>(runtime::windows1252Code(chars[i]).value_or('?'));
}

std::string textFromWords(std::span<const Integer> words) {
    auto charOf = [](Integer w) {
        return w > 0 && w <= 255 ? runtime::windows1252Char(static_cast<std::uint8_t>(w)) : U' ';
    };
    // Trailing words that read as blanks are cut, so {72, 105, 32, 0} gives "Hi".
    std::size_t end = words.size();
    while (end > 0 && charOf(words[end - 1]) == U' ') --end;
    // Each character of the ASCII range is its byte; the others take their UTF-8 bytes.
    std::string text(end, ' ');
    std::size_t i = 0;
    for (; i < end; ++i) {
        const Integer w = words[i];
        // The second loop resumes at this same i, so the word that stopped the byte pass is still
        // converted.
        if (w >= 0x80) break;
        if (w > 0) text[i] = static_cast<char>(w);
    }
    if (i == end) return text;
    text.resize(i);
    for (; i < end; ++i) {
        const char32_t c = charOf(words[i]);
        if (c < 0x80)
            text.push_back(static_cast<char>(c));
        else
            text += runtime::charsToUtf8(std::u32string_view(&c, 1));
    }
    return text;
}

} // namespace zam::noahdata
