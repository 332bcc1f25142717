#include "linkcheck/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace linkcheck {

namespace {

// What a signal handler needs to put the terminal back.
termios savedTermios;
volatile sig_atomic_t rawActive = 0;
volatile sig_atomic_t cursorHidden = 0;
volatile sig_atomic_t screenDrawn = 0;

// SIGABRT too: an exception that leaves main ends in abort. SIGPIPE: the
// output went to a pipe whose reader has gone, the keys still come from the terminal.
constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGPIPE};
struct sigaction previousActions[sizeof handledSignals / sizeof handledSignals[0]];

void writeAll(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Async-signal-safe: tcsetattr and write only.
void restoreTerminal()
{
    if (cursorHidden) {
        static const char show[] = "\x1b[?25h";
        writeAll(show, sizeof show - 1);
        cursorHidden = 0;
    }
    if (rawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
        rawActive = 0;
    }
    if (screenDrawn) {
        // Below the last row of the screen, on a line of its own.
        static const char below[] = "\x1b[25;1H\n";  // column 1 already: no CR needed
        writeAll(below, sizeof below - 1);
        screenDrawn = 0;
    }
}

void onSignal(int sig)
{
    restoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

uint8_t scanCodeOfTilde(int number)
{
    switch (number) {
    case 1: case 7: return 0x47;  // Home
    case 2: return 0x52;          // Insert
    case 3: return 0x53;          // Delete
    case 4: case 8: return 0x4F;  // End
    case 5: return 0x49;          // Page Up
    case 6: return 0x51;          // Page Down
    case 11: case 12: case 13: case 14: case 15: return uint8_t(0x3B + number - 11);  // F1-F5
    case 17: case 18: case 19: case 20: case 21: return uint8_t(0x40 + number - 17);  // F6-F10
    case 23: return 0x85;  // F11
    case 24: return 0x86;  // F12
    default: return 0;
    }
}

uint8_t scanCodeOfFinal(char final)
{
    switch (final) {
    case 'A': return 0x48;  // Up
    case 'B': return 0x50;  // Down
    case 'C': return 0x4D;  // Right
    case 'D': return 0x4B;  // Left
    case 'E': return 0x4C;  // keypad centre
    case 'F': return 0x4F;  // End
    case 'H': return 0x47;  // Home
    case 'P': return 0x3B;  // F1
    case 'Q': return 0x3C;  // F2
    case 'R': return 0x3D;  // F3
    case 'S': return 0x3E;  // F4
    default: return 0;
    }
}

} // namespace

void DecodeTerminalKeys(std::string& input, std::string& keys, bool final)
{
    size_t i = 0;
    auto emit = [&keys](uint8_t scan) {
        if (scan != 0) {
            keys += '\0';
            keys += static_cast<char>(scan);
        }
    };
    while (i < input.size()) {
        if (input[i] != '\x1b') {
            keys += input[i++];
            continue;
        }
        if (i + 1 >= input.size()) {
            if (!final)
                break;
            keys += input[i++];
            continue;
        }
        const char intro = input[i + 1];
        if (intro == 'O') {
            if (i + 2 >= input.size()) {
                if (!final)
                    break;
                i = input.size();
                continue;
            }
            emit(scanCodeOfFinal(input[i + 2]));
            i += 3;
            continue;
        }
        if (intro != '[') {
            keys += input[i++];  // Esc, then whatever followed it
            continue;
        }
        // Linux console F1-F5: ESC [ [ A-E.
        if (i + 2 < input.size() && input[i + 2] == '[') {
            if (i + 3 >= input.size()) {
                if (!final)
                    break;
                i = input.size();
                continue;
            }
            const char f = input[i + 3];
            if (f >= 'A' && f <= 'E')
                emit(uint8_t(0x3B + (f - 'A')));
            i += 4;
            continue;
        }
        size_t j = i + 2;
        int first = -1;
        int number = 0;
        bool inFirst = true;
        while (j < input.size() && static_cast<unsigned char>(input[j]) >= 0x20 &&
               static_cast<unsigned char>(input[j]) <= 0x3F) {
            const char c = input[j];
            if (inFirst && c >= '0' && c <= '9') {
                number = number * 10 + (c - '0');
                first = number;
            } else {
                inFirst = false;
            }
            ++j;
        }
        if (j >= input.size()) {
            if (!final)
                break;
            i = input.size();
            continue;
        }
        const char fin = input[j];
        emit(fin == '~' ? scanCodeOfTilde(first) : scanCodeOfFinal(fin));
        i = j + 1;
    }
    input.erase(0, i);
}

TerminalConsole::TerminalConsole()
{
    // The cursor is hidden even when only the output is a terminal.
    for (size_t k = 0; k < std::size(handledSignals); ++k) {
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(handledSignals[k], &sa, &previousActions[k]);
    }
    // A pipe or a file gives keys too, and its end is seen.
    keys_ = true;
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &savedTermios) != 0)
        return;
    termios raw = savedTermios;
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);  // ISIG stays: Ctrl+C ends the program
    raw.c_iflag &= ~(IXON | ICRNL);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0)
        rawActive = 1;
}

TerminalConsole::~TerminalConsole()
{
    restoreTerminal();
    for (size_t k = 0; k < std::size(handledSignals); ++k)
        sigaction(handledSignals[k], &previousActions[k], nullptr);
}

bool TerminalConsole::readInput(int timeoutMs)
{
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno != EINTR) {
        keys_ = false;
        ended_ = true;
    }
    if (ready <= 0)
        return false;
    if (p.revents & POLLNVAL) {
        keys_ = false;  // no standard input at all
        ended_ = true;
        return false;
    }
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        input_.append(buf, static_cast<size_t>(n));
        return true;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        keys_ = false;  // the end of a pipe or file, or the terminal went away
        ended_ = true;
    }
    return false;
}

int TerminalConsole::pollKey()
{
    if (decoded_.empty() && keys_) {
        readInput(0);
        DecodeTerminalKeys(input_, decoded_, false);
        if (!input_.empty()) {
            // The rest of an escape sequence follows within a few milliseconds;
            // if nothing comes it was the Esc key.
            readInput(30);
            DecodeTerminalKeys(input_, decoded_, true);
        }
    }
    if (decoded_.empty())
        return -1;
    const int key = static_cast<unsigned char>(decoded_.front());
    decoded_.erase(0, 1);
    return key;
}

void TerminalConsole::waitInput(uint32_t ms)
{
    if (!decoded_.empty())
        return;
    if (!keys_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, static_cast<int>(ms));
}

uint32_t TerminalConsole::millis()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t TerminalConsole::millisOfSecond()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000);
}

void TerminalConsole::gotoXY(int column, int row)
{
    screenDrawn = 1;
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row, column);
    writeAll(buf, static_cast<size_t>(n));
}

void TerminalConsole::clearScreen()
{
    screenDrawn = 1;
    write("\x1b[2J");
}

void TerminalConsole::showCursor(bool visible)
{
    write(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorHidden = visible ? 0 : 1;
}

void TerminalConsole::write(std::string_view utf8)
{
    writeAll(utf8.data(), utf8.size());
}

void TerminalConsole::bell()
{
    write("\a");
}

} // namespace linkcheck
