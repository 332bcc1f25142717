#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace linkcheck {

// The text console the tool draws on and reads its keys from: the terminal,
// or an 80x25 buffer in tests.
class Console {
public:
    virtual ~Console() = default;

    // Next byte of keyboard input, or -1 when none waits. A key without a
    // character (function and cursor keys) arrives as two bytes: 0, then the
    // key's scan code.
    virtual int pollKey() = 0;
    // Returns when input may be waiting, or after ms milliseconds.
    virtual void waitInput(uint32_t ms) = 0;
    // True once the input has ended (a pipe or file read to its end) and every
    // key before the end has been taken.
    virtual bool inputEnded() { return false; }
    // Millisecond clock that only moves forward.
    virtual uint32_t millis() = 0;
    // Millisecond part (0 to 999) of the time of day.
    virtual uint32_t millisOfSecond() = 0;

    virtual void gotoXY(int column, int row) = 0;  // 1-based
    virtual void clearScreen() = 0;                // the cursor stays where it is
    virtual void showCursor(bool visible) = 0;
    virtual void write(std::string_view utf8) = 0;
    virtual void bell() = 0;
};

// An 80x25 character screen with a virtual clock: time moves only while the
// program waits for input, and scripted keys arrive at their given times.
class ScreenBuffer final : public Console {
public:
    static constexpr int columns = 80;
    static constexpr int rows = 25;

    ScreenBuffer();

    void queueKey(uint32_t atMs, int byte);
    void queueKeys(uint32_t atMs, std::string_view bytes);
    // The input ends at atMs, after the keys queued before it.
    void endInput(uint32_t atMs) { inputEndsAt_ = atMs; }
    void advance(uint32_t ms) { now_ += ms; }

    // One row (1-based) as UTF-8, all 80 cells.
    std::string row(int row) const;
    // length cells from (column, row), as UTF-8.
    std::string text(int column, int row, int length) const;
    // The whole screen, rows joined by line feeds.
    std::string dump() const;
    bool contains(std::string_view utf8) const;

    int cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }
    bool cursorVisible() const { return cursorVisible_; }
    int bells() const { return bells_; }
    uint32_t now() const { return now_; }

    int pollKey() override;
    void waitInput(uint32_t ms) override;
    bool inputEnded() override { return keys_.empty() && now_ >= inputEndsAt_; }
    uint32_t millis() override { return now_; }
    uint32_t millisOfSecond() override { return now_ % 1000; }
    void gotoXY(int column, int row) override;
    void clearScreen() override;
    void showCursor(bool visible) override { cursorVisible_ = visible; }
    void write(std::string_view utf8) override;
    void bell() override { ++bells_; }

private:
    void put(char32_t c);

    struct Key {
        uint32_t at;
        int byte;
    };
    std::array<std::array<char32_t, columns>, rows> cells_{};
    int column_ = 1;
    int row_ = 1;
    bool cursorVisible_ = true;
    int bells_ = 0;
    uint32_t now_ = 0;
    uint32_t inputEndsAt_ = UINT32_MAX;
    std::deque<Key> keys_;
};

// UTF-8 encoding of one code point.
std::string encodeUtf8(char32_t c);

} // namespace linkcheck
