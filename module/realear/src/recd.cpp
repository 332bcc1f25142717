/*
 * Runs the command exchange that reads ten RECD values, one per test frequency, from an MQ7
 * analyzer, and stores them together with REDD values derived from them. StartRECDtest checks the
 * connected analyzer, opens the port and calls runMq7Exchange, which makes one Mq7Run per pass;
 * storeRecd then fills the entries of the chosen ear. Within a run the audiometer screen comes
 * first, then the ear, the output device, the choice of curve and the reading. A failed command in
 * the measuring part travels as ExchangeFailed up to Mq7Run::run, which reports it and returns an
 * empty optional.
 */
#include "realear/recd.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/settings.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/mq7.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <initializer_list>

namespace zam::realear {

// Entry i belongs to kRecdFrequencies[i], so 250 has 3 and 8000 has 13. The values are whole
// numbers, as convertReading's results are, which is why exact float comparison works against
// them.
const std::array<float, 10> averageRECD{3, 3, 4, 5, 7, 9, 9, 10, 11, 13};

namespace {

constexpr std::array<int16_t, 10> kRecdFrequencies{250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
constexpr int16_t kRecdCurve = 4;
// Upper limit on polls of the selected curve, so an analyzer that does not reach kRecdCurve ends
// the run instead of looping forever.
constexpr int kCurveTries = 21;

int16_t port() { return host::instrumentPorts.analyzerPort; }

// A failed send or read: the run ends with it.
struct ExchangeFailed {
    link::LinkResultCode code;
};

// One pass over the analyzer. The object holds status_ by reference, so the caller's function must
// outlive it; runMq7Exchange builds and runs it in a single expression.
class Mq7Run {
public:
    Mq7Run(Mq7Member member, int32_t ear, const std::function<void(const std::string&)>& status)
        : member_(member), ear_(ear), status_(status) {}

    std::optional<Mq7Readings> run();

private:
    // A command, its reply read when `read`; the reply's words copied out under the lock.
    std::array<int16_t, 20> exchange(int16_t cmd, std::initializer_list<int16_t> data, bool read) {
        link::ExchangeLock hold;
        // Room for two data words: callers must pass no more, since the copy below does not check
        // the length.
        std::array<int16_t, 2> words{};
        std::copy(data.begin(), data.end(), words.begin());
        if (const auto r = link::sendCommand(cmd, static_cast<int16_t>(data.size()), words, port()); r != 0)
            throw ExchangeFailed{r};
        std::array<int16_t, 20> reply{};
        if (read) {
            if (const auto r = link::readReply(port()); r != 0) throw ExchangeFailed{r};
            std::copy_n(link::replyBuffer.begin(), reply.size(), reply.begin());
        }
        return reply;
    }
    void send(int16_t cmd, std::initializer_list<int16_t> data = {}) { exchange(cmd, data, false); }
    std::array<int16_t, 20> ask(int16_t cmd, std::initializer_list<int16_t> data = {}) { return exchange(cmd, data, true); }
    void sync() { link::sendSyncCommand(port()); }
    void say(const std::string& text) {
        if (status_) status_(text);
    }
    std::string aborted() const {
        return member_ == Mq7Member::ReddWindow ? "REDD measurement has been aborted." : "RECD measurement has been aborted.";
    }
    bool screenReady(host::BusyPointer& busy);
    std::optional<Mq7Readings> measure(host::BusyPointer& busy);

    Mq7Member member_;
    int32_t ear_;
    const std::function<void(const std::string&)>& status_;
    // Tells the failure handler in run() whether the curve selection still has to be closed on the
    // analyzer.
    bool selecting_ = false; // step 9 was reached: command 62 [0] ends the run
};

// Steps 2 and 3: the audiometer screen, with the professional's consent.
bool Mq7Run::screenReady(host::BusyPointer& busy) {
    int16_t screen = 0, second = 0;
    {
        link::ExchangeLock hold;
        link::readAnalyzerScreen(screen, second);
    }
    // Only the command variant runs checkAnalyzerScreen. The screen is read again afterwards so
    // that the test below judges the state after the check, not before it.
    if (member_ == Mq7Member::RecdCommand) {
        if (link::checkAnalyzerScreen(screen) != 0) return false;
        link::ExchangeLock hold;
        link::readAnalyzerScreen(screen, second);
    }
    if (screen == link::screen::MQ7Audiometer && second == 0) return true;
    std::array<int16_t, 2> words{link::screen::MQ7Audiometer, 0};
    while (true) {
        link::LinkResultCode r;
        {
            // The lock covers the send alone and is released before the message box, so it is not
            // held while the user decides.
            link::ExchangeLock hold;
            r = link::sendCommand(59, 2, words, port());
        }
        if (r == 0) return true;
        busy.end();
        if (ui::msgBox("Could not communicate with a KORVA instrument.", ui::mb::RetryCancel | ui::mb::Critical,
                       "Communication Error") != ui::mb::Retry)
            return false;
    }
}

// Returns nothing when the user declines the output device or the curve cannot be selected; a
// failed command leaves by exception. The REDD window and the two RECD members share the curve
// part and differ in the steps around it.
std::optional<Mq7Readings> Mq7Run::measure(host::BusyPointer& busy) {
    Mq7Readings out;
    // Version 220 reports the curve number one lower: a reply of 3 counts as curve 4. The offset
    // is added to each reply of command 113.
    const int16_t offset = link::identification.machineVersion == 220 ? 1 : 0;
    // From version 222 on, all ten values are first asked for in one reply; older versions go
    // straight to one reading per frequency.
    const bool block = link::identification.machineVersion >= 222;

    // Step 4: the ear.
    if (member_ == Mq7Member::ReddWindow) {
        say("Setting up the ear...");
        sync();
    } else {
        sync();
        link::waitSeconds(1);
        // The analyzer's ear word is the reverse of the module's: ear 0 is sent as 1, a different
        // ear as 0.
        send(75, {static_cast<int16_t>(ear_ == 0 ? 1 : 0)});
        sync();
        link::waitSeconds(1);
    }
    // Steps 5 and 6: the output device.
    if (member_ == Mq7Member::ReddWindow) {
        say("Setting up the output device (speaker, earphone, ...etc. ...");
        send(106, {1, 2});
        out.outputDevice = 2;
        say("Reading REDD measurement...");
    } else {
        const auto r = ask(105);
        // The first word of the reply is kept so that command 106 below can send it back unchanged
        // while replacing only the output device.
        const int16_t kept = r[0];
        out.outputDevice = r[1];
        if (out.outputDevice != 2 && out.outputDevice != 3) {
            const std::string text = "MQ7 Audiometer 'output device' parameter is set to: '" +
                                     link::mq7OutputDeviceName(out.outputDevice) +
                                     "'. This output device setting is not compatible with  the RECD measurements. "
                                     "The 'output device' will be set to 'Two Insert Earphones'.";
            if (ui::msgBox(text, ui::mb::YesNo, host::kApplicationTitle) != ui::mb::Yes) {
                ui::msgBox("RECD measurement has been aborted.", ui::mb::OKOnly, host::kApplicationTitle);
                return std::nullopt;
            }
            // Recorded in the result as well, since it is handed back to the caller with the
            // readings.
            out.outputDevice = 3;
            send(106, {kept, 3});
        }
    }
    // Steps 7 and 8.
    if (member_ == Mq7Member::RecdCommand) {
        send(0, {0});
        send(52, {0});
        send(4, {0});
        ask(143);
        sync();
    }
    // Step 9 on: the RECD curve.
    send(62, {1});
    selecting_ = true;
    bool selected = false;
    // Each miss sends command 72 [2] and asks again. Leaving the loop without a match closes the
    // selection before the user is told.
    for (int i = 0; i < kCurveTries && !selected; ++i) {
        if (ask(113)[0] + offset == kRecdCurve) selected = true;
        else send(72, {2});
    }
    if (!selected) {
        send(62, {0});
        selecting_ = false;
        busy.end();
        ui::msgBox(aborted(), ui::mb::OKOnly, host::kApplicationTitle);
        return std::nullopt;
    }
    send(112, {kRecdCurve, 1});
    const int16_t curve = static_cast<int16_t>(ask(113)[0] + offset);
    if (block) {
        send(16);
        sync();
        link::waitSeconds(1);
        const auto r = ask(25, {curve});
        for (size_t i = 0; i < 10; ++i) {
            // The ten values sit in words 10 to 19 of the twenty-word reply, in the order of
            // kRecdFrequencies.
            out.readings[i] = convertReading(r[10 + i]);
            // One usable value is enough to accept the block. A word that rounds to 0 does not
            // count, so a reply of zeros and -32768 falls back to reading each frequency.
            if (out.readings[i] != 0 && out.readings[i] != -32768) out.blockValuesFound = true;
        }
    }
    if (!out.blockValuesFound) {
        bool average = true;
        // Stops at the first frequency that differs from the average; only ten matches out of ten
        // keep the flag set and lead to the extra commands below.
        for (size_t i = 0; i < 10 && average; ++i) {
            send(2, {kRecdFrequencies[i]});
            sync();
            if (convertReading(ask(21)[0]) != averageRECD[i]) average = false;
        }
        if (average) {
            send(62, {1});
            send(72, {3});
            sync();
            send(62, {0});
        }
        send(16);
        sync();
        link::waitSeconds(5);
    }
    send(62, {0});
    // Cleared only after command 62 [0] went through, so a failure in that send still makes run()
    // try it once more.
    selecting_ = false;
    if (member_ == Mq7Member::ReddWindow) ask(143);
    // Single readings are taken after the selection is closed, and only if the block gave nothing
    // usable.
    if (!out.blockValuesFound)
        for (size_t i = 0; i < 10; ++i) {
            send(2, {kRecdFrequencies[i]});
            out.readings[i] = convertReading(ask(21)[0]);
        }
    return out;
}

// Two layers of handlers: the inner one turns a failed command into a message with its cause, the
// outer one catches the rest. Both give an empty result, so no exception of a run reaches the
// caller.
std::optional<Mq7Readings> Mq7Run::run() {
    host::BusyPointer busy;
    const char* trap = member_ == Mq7Member::ReddWindow ? "REDDtestMQ7_Error: " : "RECDtestMQ7_Error: ";
    try {
        // The command variant is exempt because StartRECDtest has already tested the version
        // before calling.
        if (member_ != Mq7Member::RecdCommand && link::identification.machineVersion < 220) {
            busy.end();
            ui::msgBox(member_ == Mq7Member::ReddWindow ? "This version of MQ7 doesn't support REDD RS232 interface "
                                                        : "This version of MQ7 doesn't support RECD RS232 interface ",
                       ui::mb::OKOnly, host::moduleTitle);
            return std::nullopt;
        }
        if (!screenReady(busy)) return std::nullopt;
        try {
            return measure(busy);
        } catch (const ExchangeFailed& failed) {
            if (selecting_) {
                link::ExchangeLock hold;
                std::array<int16_t, 1> zero{0};
                // The result is ignored on purpose of control flow: the run has already failed,
                // and the first failure's code is the one reported.
                link::sendCommand(62, 1, zero, port());
            }
            busy.end();
            ui::msgBox(link::commErrorText(failed.code) + "\n" + aborted(), ui::mb::OKOnly, host::kApplicationTitle);
            return std::nullopt;
        }
    } catch (...) {
        host::showErrorMessage(trap, true, ui::mb::OKOnly);
        return std::nullopt;
    }
}

} // namespace

// The same ten corrections apply to each output device, as the argument is not used. They follow
// the order of kRecdFrequencies.
std::array<float, 10> getREDDCorrection(int16_t) { return {14.0f, 5.5f, 2.0f, 0.0f, 2.0f, 3.0f, 3.5f, 5.5f, 2.0f, 0.0f}; }

// Hundredths to whole units, halves going to the even number: 250 gives 2 and 350 gives 4. The
// word -32768 passes through unscaled, because storeRecd tests for it as the mark of a missing
// reading.
float convertReading(int16_t word) {
    if (word == -32768 || word == 0) return word;
    return static_cast<float>(runtime::roundHalfEven(static_cast<float>(word) / 100.0f));
}

bool isAverageCurve(const std::array<float, 10>& readings) { return readings == averageRECD; }

std::optional<Mq7Readings> runMq7Exchange(Mq7Member member, int32_t ear,
                                          const std::function<void(const std::string&)>& status) {
    return Mq7Run(member, ear, status).run();
}

// The ear must be a valid index of both tables; at() throws otherwise, before a value is written.
// A missing reading becomes -999 in both rows. REDD is the reading plus its correction, rounded
// half to even: at 500 a reading of 3 gives 8.5 and so 8, a reading of 4 gives 9.5 and so 10.
void storeRecd(const Mq7Readings& r, int32_t ear, audiogram::RealEarValues& values) {
    const auto correction = getREDDCorrection(r.outputDevice);
    auto& recd = values.RECDValues.at(static_cast<size_t>(ear));
    auto& redd = values.REDDValues.at(static_cast<size_t>(ear));
    for (size_t i = 0; i < 10; ++i) {
        if (r.readings[i] == -32768) {
            recd[i] = redd[i] = -999.0;
        } else {
            recd[i] = r.readings[i];
            redd[i] = runtime::roundHalfEven(r.readings[i] + correction[i]);
        }
    }
}

void StartRECDtest(audiogram::RealEarValues& values, int32_t ear, const std::function<void()>& display) {
    host::PushBusyPointer();
    try {
        const int16_t type = link::GetMachineType(port());
        using namespace link::machine;
        if (type != MQ7 && type != MQ3 && type != MQ4 && type != MQ8 && type != MQ2) {
            host::PopPointer();
            ui::msgBox("Please make sure you have the correct  analyzer connected!", ui::mb::OKOnly | ui::mb::Critical,
                       "ZAM-DSL:   Error");
            return;
        }
        if (link::openAnalyzerPort(port(), false) != 0) {
            host::ResetPointer();
            return;
        }
        switch (type) {
        case MQ7:
            if (link::identification.machineVersion >= 220) {
                if (const auto r = runMq7Exchange(Mq7Member::RecdCommand, ear)) storeRecd(*r, ear, values);
                // The display callback runs even if the exchange returned nothing; in that case
                // the stored values are as they were.
                if (display) display();
            } else {
                ui::msgBox("This version of KORVA MQ7 doesn't support RECD with this KORVA NOAH audiometer module. "
                           "Please upgrade your KORVA MQ7 software.",
                           ui::mb::OKOnly, host::moduleTitle);
            }
            break;
        case MQ3: ui::msgBox("KORVA MQ3 is not supported.", ui::mb::OKOnly, host::moduleTitle); break;
        case MQ4: ui::msgBox("KORVA MQ4 is not supported.", ui::mb::OKOnly, host::moduleTitle); break;
        default: ui::msgBox("This KORVA analyzer is not supported.", ui::mb::OKOnly, host::moduleTitle); break;
        }
        host::ResetPointer();
    } catch (...) {
        host::showErrorMessage("StartRECDtest_ERR: ", false, ui::mb::OKOnly);
    }
}

} // namespace zam::realear
