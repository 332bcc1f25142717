/*
 * Starts, runs and ends the live monitoring of a connected audiometer. Starting gathers ports,
 * settings and output limits on the window's thread, then creates a listening thread that opens
 * the link and identifies the model. Each pass on that thread reads the instrument, hands the
 * words and the former state to a pass function and gets back a new state and a list of effects.
 * The effects are applied on the window's thread, where they write points, redraw graphs and show
 * status. The listening_ flag belongs to the window's thread, and a stop takes hold when the next
 * effects have been applied.
 */
#include "listening/listening_control.h"

#include "audiogram/point_writers.h"
#include "host/error_report.h"
#include "host/max_output_limits.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/clock.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "link/status_label.h"
#include "link/tax_audiometer.h"
#include "link/vorp_client.h"
#include "link/vorp_registers.h"
#include "runtime/error.h"
#include "ui/message_box.h"

namespace zam::listening {

namespace {

constexpr const char* kIdleText =
    "(Press 'Listen' button  from the toolbar menu to start monitoring the KORVA Audiometer.)";
constexpr int16_t kTaxTab = 0;
constexpr int16_t kVorpTab = 6;
constexpr int32_t kIdleImage = 24;

bool isTax(int16_t t) { return t == link::machine::TAX100 || t == link::machine::TAX102; }

// A failed exchange: its code ends the pass and listening.
struct LinkLost {
    // Thrown by check and caught at the end of the pass, so the exchanges in between need no error
    // paths of their own.
    int32_t code;
};

void check(link::LinkResultCode r) {
    if (r != 0) throw LinkLost{r};
}

// One command and its reply; the reply's first `words` data words.
std::vector<int16_t> exchange(int16_t command, int16_t port, size_t words) {
    // The lock lasts until the words are copied out, because the reply buffer is shared by all
    // exchanges. The count asked for must not exceed the buffer's length.
    link::ExchangeLock hold;
    check(link::sendCommand(command, 0, link::replyBuffer, port));
    check(link::readReply(port));
    return {link::replyBuffer.begin(), link::replyBuffer.begin() + static_cast<std::ptrdiff_t>(words)};
}

Effects stopOnLoss(int32_t code) { return {linkLost(code)}; }

// Takes number and text from the current error, so it is called inside the catch handler. The true
// flag makes the window show an error report and not the lost-link message.
Effects stopOnFault(const char* name) {
    const runtime::ErrorInfo e = runtime::currentError();
    return {effect::Stop{name, true, e.number, e.description}};
}

// Runs the acknowledgements among the effects; the first that fails drops what follows and
// ends listening.
Effects acknowledge(Effects effects, std::vector<int16_t>& block) {
    // Collects the effects left for the window. Those ahead of a failed acknowledgement stay in it
    // and are still applied before the loss ends the loop.
    Effects out;
    for (auto& e : effects) {
        if (const auto* ack = std::get_if<effect::Acknowledge>(&e)) {
            // Each call works on a copy of the registers, and the block takes the copy over only
            // on success. A second acknowledgement in the same pass therefore starts from the
            // words the first one left.
            link::VORPRegisterBlock copy(block.begin(), block.end());
            link::LinkResultCode r = 0;
            switch (ack->what) {
            case effect::Ack::SendBit: r = link::clearVORPSendBit(copy); break;
            case effect::Ack::TestCompleted: r = link::clearVORPSendBitR23(copy); break;
            case effect::Ack::NewTest: r = link::clearVORPSendBitsR23(copy); break;
            }
            if (r != 0) {
                out.push_back(linkLost(r));
                return out;
            }
            block.assign(copy.begin(), copy.end());
            continue;
        }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

// A snapshot by value, so a pass works with one consistent set and does not read the host's
// settings from the listening thread.
ListeningSettings currentListeningSettings() {
    const auto& s = host::audiometerSettings;
    ListeningSettings out;
    out.patientRspSwitch = s.patientRspSwitch;
    out.patientResponseDelayTime = s.patientResponseDelayTime;
    out.eraseOnNoRsp = s.eraseOnNoRsp;
    out.noRspOnMaxHL = s.noRspOnMaxHL;
    out.showNoResponsePointOnListenMode = s.showNoResponsePointOnListenMode;
    return out;
}

ListeningControl::ListeningControl(ListeningWindow& window, ListeningTargets targets)
    : window_(window), targets_(std::move(targets)) {}

// The thread goes first, while the members that its callbacks reach through this still exist.
ListeningControl::~ListeningControl() { thread_.reset(); }

// Called on the window's thread. A start builds the thread and returns before the instrument has
// been contacted; a stop only changes the display and lowers the flag, leaving the thread to end
// by itself.
void ListeningControl::setListeningState(bool startListening) {
    if (startListening) {
        window_.setListenButtonPressed(true);
        link::setAudioStatusLabel(rgb(40, 84, 166), " Starting to monitor the KORVA audiometer...");
        listening_ = true;
        if (thread_) return; // the loop still ending goes on
        try {
            // START: what the thread needs of this thread comes with it.
            StartData d;
            d.port = host::instrumentPorts.audiometerPort;
            // The setting times 1000 gives the window in milliseconds: 3 becomes 3000.
            d.responseWindowMs = int32_t{host::audiometerSettings.patientResponseDelayTime} * 1000;
            // Both tables are read because the model is not known until the thread has asked for
            // it. A fault is kept as text and matters only if the connected model needs that
            // table.
            for (size_t i = 0; i < 2; ++i) {
                const char* section = maxOutputSection(i == 0 ? 100 : 102);
                try {
                    d.limits[i] = maxOutputTableFrom({host::readMaxOutputLimits(section, "Air"),
                                                      host::readMaxOutputLimits(section, "Bone"),
                                                      host::readMaxOutputLimits(section, "Spkr")});
                } catch (...) {
                    d.limitFaults[i] = runtime::currentError().description;
                }
            }
            startData_ = d;
            // Both pass states start empty, so nothing from an earlier session, such as a
            // half-seen response, carries into this one. This has to happen before the thread
            // exists, since the passes then own them.
            tax_ = {};
            vorp_ = {};
            host::moduleFlags.listeningLoopActive = true;
            // The first two callbacks, start and the pass, run on the listening thread and do not
            // touch the window directly. The last two take the results to the window: apply after
            // a pass, finished at the end.
            thread_ = std::make_unique<ListeningThread>(
                window_.handOver(), currentListeningSettings(), [this](HandOver& ui) { return start(ui); },
                [this](const ListeningSettings& s) -> Effects {
                    // No exception leaves the pass: a lost link and any other fault both come back
                    // as a single effect that stops the loop.
                    try {
                        const int64_t now = link::linkClock().milliseconds();
                        if (vorpLoopThread_) {
                            std::vector<int16_t> block;
                            {
                                // The lock covers the register read only; the decoding after it
                                // leaves the link free for others.
                                link::ExchangeLock hold;
                                link::VORPRegisterBlock regs;
                                check(link::readVORPRegisters(regs));
                                block.assign(regs.begin(), regs.end());
                            }
                            auto r = vorpPass(vorp_, {block, now, s, &limits_, startData_.responseWindowMs});
                            vorp_ = std::move(r.state);
                            // Acknowledgements go to the instrument here, before the window has
                            // applied the other effects of the same pass.
                            return acknowledge(std::move(r.effects), block);
                        }
                        const int16_t port = startData_.port;
                        // The reply word of this command is not used, but a failed exchange still
                        // ends the pass.
                        exchange(0x1007, port, 1);
                        const auto words = exchange(0x1006, port, 15);
                        TaxPassInput in{words, {}, now, s, &limits_, startData_.responseWindowMs};
                        const auto onPass = taxOnPassChannels(words);
                        // Only a channel that the first words show as on pass costs this further
                        // exchange; the other keeps its initial error word.
                        for (size_t ch : {size_t{1}, size_t{0}}) {
                            if (!onPass[ch]) continue;
                            // Keeps the sync and the query after it together. The exchange call
                            // takes the same lock again, so the lock must let one thread hold it
                            // twice.
                            link::ExchangeLock hold;
                            check(link::sendCommand(link::kSyncCommand, 0, link::replyBuffer, port));
                            in.errorWords[ch] = exchange(0x1008, port, 2)[1];
                        }
                        // The clock is read again because the exchanges above take time, and the
                        // pass should measure from when its data was complete.
                        in.nowMs = link::linkClock().milliseconds();
                        auto r = taxPass(tax_, in);
                        tax_ = std::move(r.state);
                        return std::move(r.effects);
                    } catch (const LinkLost& lost) {
                        return stopOnLoss(lost.code);
                    } catch (...) {
                        return stopOnFault("ListenToAudiometer_ERR: ");
                    }
                },
                [this](const Effects& effects) { return apply(effects); }, [this] { finished(); });
        } catch (...) {
            // Reached when the preparation or the creation of the thread throws; restore puts the
            // button and flags back as if no start had been asked.
            host::showErrorMessage("ListenToAudiometerSTART_ERR: ", false, 0);
            restore();
        }
        return;
    }
    // The thread is not waited for. A pass already under way still delivers its points, but its
    // status texts are held back because listening_ is false by then.
    window_.setListenButtonPressed(false);
    window_.setListenButtonImage(kIdleImage);
    link::setAudioStatusLabel(0, kIdleText);
    listening_ = false;
}

// START's instrument steps, on the listening thread; what they show goes to the window's thread.
bool ListeningControl::start(HandOver& ui) {
    // A stop asked meanwhile has shown its own text, which stays.
    auto status = [this, &ui](const std::string& text) {
        // The text is captured by value, as the posted call runs later, when the caller's string
        // may be gone. The flag is tested inside the call since it is the window thread's to read.
        ui.post([this, text] {
            if (listening_) link::setAudioStatusLabel(0, text);
        });
    };
    try {
        if (startHook) startHook();
        const int16_t port = startData_.port;
        status("Initializing RS232 connection");
        const link::LinkResultCode r = link::openAudiometerPort(port, false);
        if (r != 0) {
            // Boxes and the restore must run on the window's thread, so they are posted; the false
            // answer tells the listening thread not to begin its passes.
            ui.post([this, r] {
                ui::msgBox(link::commErrorText(r) + ". Please check your KORVA connection.", ui::mb::OKOnly,
                           host::kApplicationTitle);
                restore();
            });
            return false;
        }
        status("Checking for a valid audiometer connection");
        int16_t t = 0;
        {
            link::ExchangeLock hold;
            t = link::GetMachineTypeAudiometer(port);
            host::instrumentPorts.audiometerType = t;
        }
        if (!isTax(t) && t != link::machine::VORP) {
            ui.post([this] {
                ui::msgBox(link::commErrorText(0) +
                               ". Please check your KORVA Audiometer communication and make sure you are connected "
                               "to a valid KORVA Audiometer.",
                           ui::mb::OKOnly, host::kApplicationTitle);
                link::setAudioStatusLabel(
                    0, "Press 'Listen' from the toolbar menu to start monitoring the KORVA Audiometer.");
                restore();
            });
            return false;
        }
        machineType_ = t;
        // The loop kind is held twice: this copy is for the passes on the listening thread, while
        // the posted vorpLoop_ serves finished() on the window's thread. Neither thread reads the
        // other's copy.
        vorpLoopThread_ = t == link::machine::VORP;
        ui.post([this, vorp = vorpLoopThread_] {
            vorpLoop_ = vorp;
            loopBegun_ = true;
            if (targets_.grids) targets_.grids->setModifiedFlag();
            window_.setListenAnimation(true);
        });
        link::releaseAudiometer();
        if (isTax(t)) {
            ui.post([this] { window_.selectTab(kTaxTab); });
            {
                // The results of these two commands are not examined; the exchanges of the first
                // pass check their own.
                link::ExchangeLock hold;
                link::sendCommand(0x1020, 0, link::replyBuffer, port);
                link::sendCommand(0x101F, 0, link::replyBuffer, port);
            }
            status("Connecting to the KORVA Audiometer");
        } else {
            ui.post([this] { window_.selectTab(kVorpTab); });
            status("Connecting to the KORVA VORP Audiometer");
            ui.post([] { host::PushPointer(2); });
        }
        // The loop's start: its model's maximum output, checked before the first pass.
        const size_t section = t == link::machine::TAX100 ? 0 : 1;
        // Table 0 serves the TAX100; the TAX102 and the VORP both use table 1, which was read from
        // the section for 102.
        if (!startData_.limits[section]) {
            const std::string fault = startData_.limitFaults[section];
            ui.post([this, fault] {
                host::showErrorMessage("ListenToAudiometer_ERR: ", false, 0, runtime::ErrorInfo{0, fault, {}});
                restore();
            });
            return false;
        }
        // Copied into a member because each pass is handed a pointer to it.
        limits_ = *startData_.limits[section];
        return true;
    } catch (...) {
        // Taken here by value, since the error is no longer current by the time the posted call
        // runs.
        const runtime::ErrorInfo e = runtime::currentError();
        ui.post([this, e] {
            host::showErrorMessage("ListenToAudiometerSTART_ERR: ", false, 0, e);
            restore();
        });
        return false;
    }
}

// Applies the effects in order up to the first that stops. An empty answer ends the loop;
// otherwise the settings are read afresh, so a change made by the user or by an effect counts from
// the next pass.
std::optional<ListeningSettings> ListeningControl::apply(const Effects& effects) {
    bool stop = false;
    for (const Effect& e : effects) {
        applyOne(e, stop);
        if (stop) break;
    }
    if (stop || !listening_) return std::nullopt;
    return currentListeningSettings();
}

void ListeningControl::applyOne(const Effect& e, bool& stop) {
    // targets_.grids must be set for every effect, even one that writes no point.
    auto& grids = *targets_.grids;
    // An effect type without a branch here compiles and is silently ignored, so a new one needs
    // its own branch.
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, effect::Status>) {
                // The pass under way when listening was stopped ends quietly: the stop's text
                // is the last one shown.
                if (listening_) link::setAudioStatusLabel(x.colour, x.text);
            } else if constexpr (std::is_same_v<T, effect::Pointer>) {
                // Replaces the pointer on top of the stack, so repeated effects do not make the
                // stack grow.
                host::PopPointer();
                host::PushPointer(2);
            } else if constexpr (std::is_same_v<T, effect::PutPoint>) {
                audiogram::putPointListening(grids, x.ear, x.rowPlusTwo, x.outputCode, x.level, x.pointStatus,
                                             x.maskingLevel);
            } else if constexpr (std::is_same_v<T, effect::PutPointVORP>) {
                audiogram::putPointListeningVORP(grids, x.ear, x.rowPlusTwo, x.outputCode, x.level, x.pointStatus,
                                                 x.maskingLevel, x.testType, x.unaided);
            } else if constexpr (std::is_same_v<T, effect::Redraw>) {
                // By tab, only the graphs of the tab in view are drawn and errors are swallowed.
                // Otherwise the audiometer graphs are drawn whichever tab is shown, and an error
                // goes on to the caller.
                if (x.byTab) {
                    updateGraphsWhileListeningToAudiometer(x.ear);
                } else {
                    const int16_t type = grids.currentCurveType[x.ear == 1 ? 1 : 0];
                    window_.tickCurveTypeBox(x.ear, type);
                    if (targets_.drawAudiometerGraphs) targets_.drawAudiometerGraphs(x.ear);
                    // The type is looked up again and not taken from above, so the marker matches
                    // whatever type is current once the drawing is done.
                    window_.showCurveMarker(x.ear, grids.currentCurveType[x.ear == 1 ? 1 : 0]);
                }
            } else if constexpr (std::is_same_v<T, effect::Flash>) {
                window_.flashPatientResponseShape();
            } else if constexpr (std::is_same_v<T, effect::PanelMirror>) {
                updateKORVAAudiometerUIWhileListening(x.registers, x.onlyChanges);
            } else if constexpr (std::is_same_v<T, effect::ClearAll>) {
                if (targets_.clearAllCurves) targets_.clearAllCurves();
            } else if constexpr (std::is_same_v<T, effect::DisplayMode>) {
                // Written to the host's settings, which apply reads right afterwards, so the next
                // pass already follows the instrument's mode.
                host::audiometerSettings.eraseOnNoRsp = x.eraseOnNoRsp;
                host::audiometerSettings.showNoResponsePointOnListenMode = x.showNoResponsePointOnListenMode;
            } else if constexpr (std::is_same_v<T, effect::EndOfTest>) {
                // In any session mode but these two the question stays null, and listening ends
                // without an offer to save.
                const int16_t mode = host::noahSession.sessionMode;
                const char* question = mode == host::kNewTest
                                           ? "The test session has been completed. Do you want to save the new audiogram test?"
                                       : mode == host::kExistingTest
                                           ? "The test session has been completed.  Do you want to save the changes?"
                                           : nullptr;
                if (question && ui::msgBox(question, ui::mb::OKCancel, "Complete Test Session") == ui::mb::OK &&
                    targets_.saveAudioSession)
                    targets_.saveAudioSession();
                stop = true;
            } else if constexpr (std::is_same_v<T, effect::Stop>) {
                // A reported fault shows its number and text. A lost link shows its message, then
                // the idle text, and sets lostLink_ so that finished() does not write over it.
                if (x.report) {
                    host::showErrorMessage(x.message, false, 0, runtime::ErrorInfo{x.errorNumber, x.errorDescription, {}});
                } else {
                    ui::msgBox(x.message, ui::mb::OKOnly, host::kApplicationTitle);
                    link::setAudioStatusLabel(0, kIdleText);
                    lostLink_ = true;
                }
                stop = true;
            } else if constexpr (std::is_same_v<T, effect::Acknowledge>) {
                // Run on the listening thread; none reaches this thread.
            }
        },
        e);
}

void ListeningControl::finished() {
    // The loop's own end, then the start's restore.
    host::moduleFlags.listeningLoopActive = false;
    // Set only once start() has recognised an instrument, so a start that failed earlier leaves
    // the status text and the pointer alone.
    if (loopBegun_) {
        if (vorpLoop_ && !lostLink_)
            link::setAudioStatusLabel(0, "Press 'Listen' button on the toolbar to start monitoring the Korva Audiometer");
        host::ResetPointer();
    }
    // Cleared for the next start, which would otherwise inherit this session's ending.
    loopBegun_ = lostLink_ = false;
    restore();
}

// Brings window and flags back to idle. It may run twice for one session, from a failed start and
// again from finished(), so each step must bear repeating. The thread object is dropped only once
// it has stopped running; until then a new start finds it and creates no second one.
void ListeningControl::restore() {
    listening_ = false;
    host::moduleFlags.listeningLoopActive = false;
    window_.setListenAnimation(false);
    window_.setListenButtonImage(kIdleImage);
    window_.setListenButtonPressed(false);
    // The thread posted this as its last call; it has nothing left to do but return.
    if (thread_ && !thread_->running()) thread_.reset();
    vorpLoop_ = false;
}

// Each step has its own try block, so a failure in the tick box or the marker does not keep the
// graph from being drawn, and none of them ends listening.
void ListeningControl::updateGraphsWhileListeningToAudiometer(int32_t ear) {
    auto& grids = *targets_.grids;
    const auto e = static_cast<size_t>(ear == 1 ? 1 : 0);
    try {
        window_.tickCurveTypeBox(ear == 1 ? 1 : 0, grids.currentCurveType[e]);
    } catch (...) {
    }
    try {
        window_.showCurveMarker(ear == 1 ? 1 : 0, grids.currentCurveType[e]);
    } catch (...) {
    }
    try {
        // Only tabs 0 and 6 carry these graphs; with another tab in view nothing is drawn, though
        // the points are already in the grids.
        const int16_t tab = window_.shownTab();
        if (tab == kTaxTab && targets_.drawAudiometerGraphs) targets_.drawAudiometerGraphs(ear);
        if (tab == kVorpTab && targets_.drawAudiometerGraphsVORP) targets_.drawAudiometerGraphsVORP(ear);
    } catch (...) {
    }
}

// The registers are mirrored only while the VORP tab is in view. Errors are dropped, because a
// panel that cannot be painted should not stop the recording of points.
void ListeningControl::updateKORVAAudiometerUIWhileListening(const std::vector<int16_t>& registers, bool onlyChanges) {
    try {
        if (window_.shownTab() == kVorpTab && targets_.mirrorVORPPanel) targets_.mirrorVORPPanel(registers, onlyChanges);
    } catch (...) {
    }
}

} // namespace zam::listening
