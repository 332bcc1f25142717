// korva-sim: runs the instrument simulator on a pty until it is killed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <optional>
#include <string>

#include "korva/sim/models.h"
#include "korva/sim/script.h"
#include "korva/sim/simulator.h"

namespace {

// The stream is a parameter so that requested help goes to standard output and the help after a
// bad argument to standard error.
void usage(std::ostream& out) {
    out << "usage: korva-sim [options]\n"
                 "  --port N        COM number to link (default 1: COM1)\n"
                 "  --dir DIR       folder of the link (default $VOSTCOM_DEVICE_DIR)\n"
                 "  --mode M        checksum or crc (default checksum)\n"
                 "  --baud B        the instrument's baud (default 9600)\n"
                 "  --interval MS   poll interval in ms (default 50)\n"
                 "  --model M       an instrument the module knows, with its commands: tax100, tax102,\n"
                 "                  tax108, vorp, mq1, mq2, mq3, mq4, mq7 or mq8 (its identity; --version\n"
                 "                  still overrides the version)\n"
                 "  --script FILE   with --model: play the steps of FILE, one a line, while the module\n"
                 "                  talks to the instrument (\"after N [CODE] ACTION\" or \"wait MS ACTION\";\n"
                 "                  actions set R V..., bits R M, clear R M, state V, ready V, errors V,\n"
                 "                  hangup, silence CODE, noanswer CODE)\n"
                 "  --version V     software version reported by command 28 (default 1)\n"
                 "  --type T        machine type reported by command 28 (default 100)\n"
                 "  --submodel S    sub-model reported by command 28 (default 0)\n"
                 "  --identity S,C  the two identity numbers of command 28 (default 0,0)\n"
                 "  --no-pacing     send bytes without their wire time\n"
                 "  --silent        neither poll nor answer\n";
}

// Reads a whole number within min and max, and writes out only on success. Base 0 takes decimal,
// 0x hex and, after a leading zero, octal: "010" is 8.
bool number(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 0);
    // The tests catch, in order, overflow of long, text without digits (the empty text too),
    // trailing characters such as in "50ms", and a value out of range.
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    korva::sim::Config config;
    long comNumber = 1;
    std::optional<korva::sim::Model> model;
    // Kept apart from config.identity because attaching a model replaces the whole identity; the
    // version is then put back from here.
    std::optional<uint16_t> version;
    std::optional<std::string> scriptPath;
    // Read before the options, so that --dir overrides it.
    if (const char* dir = std::getenv("VOSTCOM_DEVICE_DIR")) config.deviceDir = dir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long v = 0;
        bool ok = true;
        // Options without a value are handled before the check for one, so they can stand last on
        // the command line and do not swallow the next argument.
        if (arg == "--no-pacing") {
            config.pacing = false;
            continue;
        }
        if (arg == "--silent") {
            config.silent = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            usage(std::cout);
            return 0;
        }
        if (!value) {
            usage(std::cerr);
            return 2;
        }
        // From here on the argument after the option is consumed, whichever option it is.
        ++i;
        if (arg == "--port") {
            ok = number(value, 1, 256, comNumber);
        } else if (arg == "--dir") {
            config.deviceDir = value;
        } else if (arg == "--mode") {
            std::string m = value;
            ok = m == "checksum" || m == "crc";
            // Any other word selects the checksum here, but ok is then false and the program ends
            // below before the mode is used.
            config.mode = m == "crc" ? korva::sim::Mode::Crc : korva::sim::Mode::Checksum;
        } else if (arg == "--baud") {
            ok = number(value, 300, 4000000, v);
            // After a failed parse v is still 0; that value never reaches the simulator, as the
            // check of ok after the chain ends the run.
            config.baud = static_cast<int>(v);
        } else if (arg == "--interval") {
            ok = number(value, 1, 60000, v);
            config.pollInterval = std::chrono::milliseconds(v);
        } else if (arg == "--version") {
            ok = number(value, 0, 0xFFFF, v);
            config.identity.version = static_cast<uint16_t>(v);
            version = config.identity.version;
        } else if (arg == "--model") {
            model = korva::sim::modelFromName(value);
            ok = model.has_value();
        } else if (arg == "--script") {
            scriptPath = value;
        } else if (arg == "--type") {
            ok = number(value, 0, 0xFFFF, v);
            config.identity.machineType = static_cast<uint16_t>(v);
        } else if (arg == "--submodel") {
            ok = number(value, 0, 0xFFFF, v);
            config.identity.subModel = static_cast<uint16_t>(v);
        } else if (arg == "--identity") {
            std::string s = value;
            auto comma = s.find(',');
            long a = 0, b = 0;
            // Both halves go through number(), so "0x12345,66" gives 74565 and 66. A missing
            // comma, an empty half or a second comma is refused.
            ok = comma != std::string::npos && number(s.substr(0, comma).c_str(), 0, 0xFFFFFFFFL, a) &&
                 number(s.substr(comma + 1).c_str(), 0, 0xFFFFFFFFL, b);
            config.identity.identityS = static_cast<uint32_t>(a);
            config.identity.identityC = static_cast<uint32_t>(b);
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "korva-sim: bad argument " << arg << " " << value << "\n";
            usage(std::cerr);
            return 2;
        }
    }
    if (config.deviceDir.empty()) {
        std::cerr << "korva-sim: no folder for the link (--dir or VOSTCOM_DEVICE_DIR)\n";
        return 2;
    }
    std::vector<korva::sim::ScriptStep> steps;
    // The script is read and parsed before the folder is made and the port opened, so a mistake in
    // it ends the run with nothing created.
    if (scriptPath) {
        if (!model) {
            std::cerr << "korva-sim: --script needs --model\n";
            return 2;
        }
        std::ifstream in(*scriptPath);
        if (!in) {
            std::cerr << "korva-sim: cannot read the script " << *scriptPath << "\n";
            return 2;
        }
        std::stringstream text;
        // An empty file sets the fail bit of text, but str() still returns the empty text, which
        // goes to parse() like any other.
        text << in.rdbuf();
        try {
            steps = korva::sim::Script::parse(text.str());
        } catch (const std::invalid_argument& e) {
            std::cerr << "korva-sim: " << *scriptPath << ": " << e.what() << "\n";
            return 2;
        }
    }
    // Users count from COM1, the simulator from 0: --port 3 becomes index 2.
    config.portIndex = static_cast<int>(comNumber - 1);
    // A missing folder is made, but not its parents: a mistyped path stays an error.
    std::error_code ec;
    if (!std::filesystem::is_directory(config.deviceDir, ec) && !std::filesystem::create_directory(config.deviceDir, ec)) {
        std::cerr << "korva-sim: cannot make the folder " << config.deviceDir.string() << ": "
                  << (ec ? ec.message() : "it exists and is not a folder") << "\n";
        return 1;
    }

    // The simulator's thread inherits the mask, so only sigwait sees the signals.
    sigset_t signals;
    // These signals end the wait loop below. Blocked, they stay pending for sigtimedwait instead
    // of killing the process, so the simulator's destructor still runs and removes the link.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        korva::sim::Simulator sim(config);
        std::shared_ptr<korva::sim::Instrument> instrument;
        if (model) {
            // This sets the model's own identity in the simulator, over what --type, --submodel
            // and --identity put in the config.
            instrument = korva::sim::attachModel(sim, *model);
            if (version) {
                // Reads the model's identity back and changes one field, so that machine type and
                // sub-model stay those of the model.
                auto id = sim.identity();
                id.version = *version;
                sim.setIdentity(id);
            }
            // Started last, since the steps count their commands and times from this call: the
            // handlers and the identity are in place by then.
            if (scriptPath) korva::sim::Script::play(sim, instrument, std::move(steps));
        }
        std::cout << "korva-sim: " << sim.devicePath().string() << " ("
                  << (config.mode == korva::sim::Mode::Crc ? "crc" : "checksum") << ", " << config.baud << " baud)"
                  << std::endl;
        // Nobody reads the command log here: emptied every second, a long run
        // does not grow it without end.
        const timespec second{1, 0};
        while (sigtimedwait(&signals, nullptr, &second) < 0) sim.clearCommands();
    } catch (const std::exception& e) {
        std::cerr << "korva-sim: " << e.what() << "\n";
        return 1;
    }
    // Reached after one of the three signals, with the simulator already destroyed at the end of
    // the try block.
    return 0;
}
