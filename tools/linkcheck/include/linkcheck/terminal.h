#pragma once
#include <string>

#include "linkcheck/console.h"

namespace linkcheck {

// The process's terminal through ANSI sequences. Keys come from standard
// input, a terminal or not; when it is a terminal it is put in raw mode (no
// echo, no line editing; Ctrl+C still raises SIGINT) until the object goes,
// and SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT and SIGPIPE restore it and the
// cursor before the signal takes its usual effect. Whichever way the program
// ends, once anything was drawn the cursor is left on a fresh line below the
// 25-row screen, so the shell's prompt does not land inside it.
class TerminalConsole final : public Console {
public:
    TerminalConsole();
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    int pollKey() override;
    void waitInput(uint32_t ms) override;
    bool inputEnded() override { return ended_ && input_.empty() && decoded_.empty(); }
    uint32_t millis() override;
    uint32_t millisOfSecond() override;
    void gotoXY(int column, int row) override;
    void clearScreen() override;
    void showCursor(bool visible) override;
    void write(std::string_view utf8) override;
    void bell() override;

private:
    bool readInput(int timeoutMs);

    bool keys_ = false;   // standard input may still give keys
    bool ended_ = false;  // standard input reached its end or failed
    std::string input_;   // bytes read and not yet decoded
    std::string decoded_; // key bytes in their one- or two-byte form
};

// Turns terminal input bytes into key bytes: escape sequences of cursor and
// function keys become 0 followed by the key's scan code, unknown sequences
// are dropped, a lone escape is the Esc key. Decoded bytes are appended to
// keys; an incomplete sequence at the end stays in input unless final is set.
void DecodeTerminalKeys(std::string& input, std::string& keys, bool final);

} // namespace linkcheck
