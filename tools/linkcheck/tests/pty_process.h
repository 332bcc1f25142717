#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <termios.h>

#include "linkcheck/console.h"

namespace linkcheck::testing {

// A program run on its own pseudo-terminal of 80x25. Its output is kept as
// bytes and drawn on a screen buffer through the ANSI sequences it uses.
class PtyProcess {
public:
    // env entries replace or add variables; an empty value removes one.
    PtyProcess(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}, const std::string& workDir = {});
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    void send(const std::string& bytes);
    // Reads output until the condition holds on the screen; false at the timeout.
    bool waitFor(const std::function<bool(const ScreenBuffer&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));
    bool waitForText(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Reads output until the program ends; its wait status, or nothing at the timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // The terminal's settings before the program started, and now.
    const termios& initialSettings() const { return initial_; }
    termios terminalSettings() const;
    const std::string& output() const { return output_; }
    const ScreenBuffer& screen() const { return screen_; }

private:
    bool readSome(int timeoutMs);
    void feed(const std::string& bytes);

    int master_ = -1;
    int slave_ = -1;
    int pid_ = -1;
    std::optional<int> status_;
    std::string output_;
    std::string pending_;  // an escape sequence or UTF-8 character cut by a read
    ScreenBuffer screen_;
    termios initial_{};
};

} // namespace linkcheck::testing
