/*
 * Keeps a text screen in memory and feeds it keys from a queue on a simulated clock. Written UTF-8
 * is decoded into one cell per character, with wrapping and scrolling, and the read methods encode
 * the cells again. Queued keys carry a due time; waitInput moves the clock forward, and pollKey
 * hands out only what is due by then.
 */
#include "linkcheck/console.h"

#include <algorithm>

namespace linkcheck {

// The first byte tells the length and the others carry six bits each: U+2550 becomes E2 95 90.
std::string encodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

ScreenBuffer::ScreenBuffer()
{
    clearScreen();
}

void ScreenBuffer::queueKey(uint32_t atMs, int byte)
{
    // A new key goes behind those with the same time, so queueKeys keeps its bytes in order and
    // the front is the earliest.
    auto pos = std::upper_bound(keys_.begin(), keys_.end(), atMs,
                                [](uint32_t at, const Key& k) { return at < k.at; });
    keys_.insert(pos, Key{atMs, byte & 0xFF});
}

void ScreenBuffer::queueKeys(uint32_t atMs, std::string_view bytes)
{
    for (unsigned char b : bytes)
        queueKey(atMs, b);
}

int ScreenBuffer::pollKey()
{
    if (keys_.empty() || keys_.front().at > now_)
        return -1;
    int b = keys_.front().byte;
    keys_.pop_front();
    return b;
}

// Advances the clock instead of sleeping, and stops at the next key: at 100, a wait of 50 with a
// key due at 120 ends at 120. A key already due leaves the time unchanged.
void ScreenBuffer::waitInput(uint32_t ms)
{
    uint32_t until = now_ + ms;
    if (!keys_.empty() && keys_.front().at > now_ && keys_.front().at < until)
        until = keys_.front().at;
    if (!keys_.empty() && keys_.front().at <= now_)
        return;
    now_ = until;
}

void ScreenBuffer::gotoXY(int column, int row)
{
    column_ = std::clamp(column, 1, columns);
    row_ = std::clamp(row, 1, rows);
}

void ScreenBuffer::clearScreen()
{
    for (auto& r : cells_)
        r.fill(U' ');
}

void ScreenBuffer::put(char32_t c)
{
    // Wrapping waits for the next character, so filling the bottom right cell does not scroll the
    // screen yet.
    if (column_ > columns) {
        column_ = 1;
        ++row_;
    }
    if (row_ > rows) {
        std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
        cells_.back().fill(U' ');
        row_ = rows;
    }
    cells_[row_ - 1][column_ - 1] = c;
    ++column_;
}

void ScreenBuffer::write(std::string_view utf8)
{
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = utf8[i];
        char32_t c = b;
        size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra) {
            // The mask keeps the lead byte's data bits: 0xE2 has two bytes to follow, and 0x3F >>
            // 2 leaves 2. A character must be complete within one call, as nothing is carried
            // over.
            c = b & (0x3F >> extra);
            for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += extra + 1;
        if (c == U'\r') {
            column_ = 1;
        } else if (c == U'\n') {
            column_ = 1;
            if (++row_ > rows) {
                std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
                cells_.back().fill(U' ');
                row_ = rows;
            }
        } else if (c == U'\a') {
            bell();
        } else {
            put(c);
        }
    }
}

// Length counts cells, not bytes. Columns off the screen are skipped, and a row off the screen
// gives an empty string.
std::string ScreenBuffer::text(int column, int row, int length) const
{
    std::string out;
    if (row < 1 || row > rows)
        return out;
    for (int c = column; c < column + length && c <= columns; ++c)
        if (c >= 1)
            out += encodeUtf8(cells_[row - 1][c - 1]);
    return out;
}

std::string ScreenBuffer::row(int r) const
{
    return text(1, r, columns);
}

std::string ScreenBuffer::dump() const
{
    std::string out;
    for (int r = 1; r <= rows; ++r) {
        out += row(r);
        out += '\n';
    }
    return out;
}

// Searches row by row, so text that wraps onto the next row is not found.
bool ScreenBuffer::contains(std::string_view utf8) const
{
    for (int r = 1; r <= rows; ++r)
        if (row(r).find(utf8) != std::string::npos)
            return true;
    return false;
}

} // namespace linkcheck
