#pragma once
// What the module program's end-to-end tests share: a command's output, korva-sim as a
// process, the program's state as a fresh process has it, and a bounded wait.
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "link/identification.h"
#include "link/ports.h"

#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace zam::apptest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: the machine may be loaded and the build instrumented.
constexpr int kWaitMs = 60000;

inline std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        if (::pclose(p) != 0) out = "FAILED: " + out;
    }
    return out;
}

// The korva-sim processes the test has started and not yet stopped.
inline std::vector<pid_t>& simulatorProcesses() {
    static std::vector<pid_t> pids;
    return pids;
}

// Stops them at once: for a test that ends without its destructors.
inline void stopSimulatorProcesses() {
    for (pid_t pid : simulatorProcesses()) ::kill(pid, SIGKILL);
    for (pid_t pid : simulatorProcesses()) ::waitpid(pid, nullptr, 0);
    simulatorProcesses().clear();
}

// korva-sim as a user runs it, linked as COM<com> in `dir`; stopped with the test.
class SimulatorProcess {
public:
    SimulatorProcess(const fs::path& dir, int com, const fs::path& log, const std::string& model = "tax100",
                     const std::string& script = {}) {
        std::vector<std::string> args{KORVA_SIM, "--port", std::to_string(com), "--dir", dir.string(), "--model", model};
        if (!script.empty()) args.insert(args.end(), {"--script", script});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, KORVA_SIM, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0) simulatorProcesses().push_back(pid_);
    }
    ~SimulatorProcess() {
        std::erase(simulatorProcesses(), pid_);
        if (pid_ <= 0 || ended_) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(10ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;
    bool running() {
        if (pid_ > 0 && !ended_ && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            ended_ = true;
            std::erase(simulatorProcesses(), pid_);
        }
        return pid_ > 0 && !ended_;
    }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// What a fresh process of the module program starts with.
inline void freshProgramState() {
    host::noahSession = {};
    host::moduleFlags.reset();
    host::audiometerSettings = {};
    host::instrumentPorts = {};
    host::autoBaudSearch = false;
    host::generalDateFormat.clear();
    link::identification = {};
    link::scanState = {};
}

// The pointer moved to `at` in `target`, as the window system reports a move inside the window
// it has entered already (QTest::mouseMove on a widget has the window entered anew each time).
inline void pointerTo(QWidget* target, QPoint at) {
    QWidget* top = target->window();
    QTest::mouseMove(top->windowHandle(), top->mapFromGlobal(target->mapToGlobal(at)));
}

// Bounded wait on a condition, the events running meanwhile.
template <class Done>
bool waitFor(Done done) {
    return QTest::qWaitFor(done, kWaitMs);
}

} // namespace zam::apptest
