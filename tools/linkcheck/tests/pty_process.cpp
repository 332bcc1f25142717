/*
 * Runs a program on a pseudo-terminal and turns what it prints into a screen that tests can query.
 * The constructor forks; readSome takes bytes from the master side, keeps them in output_ and
 * passes them to feed, which draws on screen_. Reading happens only inside waitFor and wait, so
 * the screen is as recent as the last of these calls.
 */
#include "pty_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace linkcheck::testing {

PtyProcess::PtyProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const std::string& workDir)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slaveName = ptsname(master_);
    // The parent keeps this side open too, so the settings can still be read after the program has
    // ended.
    slave_ = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0)
        throw std::runtime_error("cannot open " + slaveName);
    // Set before the fork, so that the program finds 80x25 when it starts.
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &size);
    tcgetattr(slave_, &initial_);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Names in env are left out here even when their value is empty, which is how an empty
        // value removes a variable.
        if (!env.count(entry.substr(0, entry.find('='))))
            envStrings.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (!value.empty())
            envStrings.push_back(name + "=" + value);
    // The pointers refer into envStrings, so that vector must be complete first: a later push_back
    // could move the strings. The same holds for argStrings.
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // A new session has no controlling terminal, so the open below, made without O_NOCTTY, can
        // supply one.
        setsid();
        const int tty = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
        if (tty < 0)
            _exit(126);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        if (tty > 2)
            ::close(tty);
        ::close(master_);
        ::close(slave_);
        if (!workDir.empty() && chdir(workDir.c_str()) != 0)
            _exit(126);
        // Ignored signals stay ignored across execve, so both are put back to their defaults.
        signal(SIGINT, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers
        // inherited from the parent.
        _exit(127);
    }
}

PtyProcess::~PtyProcess()
{
    // A set status_ means the child was already reaped, and its pid may belong to another process
    // by now.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int st = 0;
        waitpid(pid_, &st, 0);
    }
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
}

void PtyProcess::send(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from done. Errors other
        // than an interruption drop the rest.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR)
            return;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

bool PtyProcess::readSome(int timeoutMs)
{
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0)
        return false;
    const std::string chunk(buf, static_cast<size_t>(n));
    output_ += chunk;
    feed(chunk);
    return true;
}

void PtyProcess::feed(const std::string& bytes)
{
    std::string in = pending_ + bytes;
    pending_.clear();
    size_t i = 0;
    std::string text;
    auto flushText = [&] {
        screen_.write(text);
        text.clear();
    };
    while (i < in.size()) {
        const unsigned char c = in[i];
        if (c == 0x1b) {
            // Text before a sequence must be drawn first, at the cursor position that applied to
            // it.
            flushText();
            if (i + 1 >= in.size()) {
                pending_ = in.substr(i);
                return;
            }
            if (in[i + 1] != '[') {
                i += 2;
                continue;
            }
            size_t j = i + 2;
            // A byte from 0x40 to 0x7E ends the sequence. In 5;10H it is H, and the cursor goes to
            // column 10 of row 5; a bare H leaves both at 1.
            while (j < in.size() && !(in[j] >= 0x40 && in[j] <= 0x7E))
                ++j;
            if (j >= in.size()) {
                pending_ = in.substr(i);
                return;
            }
            const std::string params = in.substr(i + 2, j - i - 2);
            const char final = in[j];
            if (final == 'H') {
                int row = 1, col = 1;
                std::sscanf(params.c_str(), "%d;%d", &row, &col);
                screen_.gotoXY(col, row);
            } else if (final == 'J' && params == "2") {
                screen_.clearScreen();
            } else if (params == "?25" && (final == 'h' || final == 'l')) {
                screen_.showCursor(final == 'h');
            }
            i = j + 1;
            continue;
        }
        // Keep a UTF-8 character whole.
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A lead byte 0xE2 asks for 3 bytes; if only 2 have arrived, they wait in pending_.
        if (i + len > in.size()) {
            flushText();
            pending_ = in.substr(i);
            return;
        }
        text.append(in, i, len);
        i += len;
    }
    flushText();
}

bool PtyProcess::waitFor(const std::function<bool(const ScreenBuffer&)>& condition,
                         std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Tested before the first read, so a screen that already fits returns at once.
    while (!condition(screen_)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        readSome(50);
    }
    return true;
}

bool PtyProcess::waitForText(const std::string& text, std::chrono::milliseconds timeout)
{
    return waitFor([&text](const ScreenBuffer& s) { return s.contains(text); }, timeout);
}

std::optional<int> PtyProcess::wait(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            status_ = st;
            break;
        }
        if (std::chrono::steady_clock::now() > end)
            return std::nullopt;
        // Keeps emptying the terminal, since a program blocked on a full buffer would not end.
        readSome(20);
    }
    // Fetches what the program wrote just before it ended.
    while (readSome(0)) {
    }
    return status_;
}

termios PtyProcess::terminalSettings() const
{
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

} // namespace linkcheck::testing
