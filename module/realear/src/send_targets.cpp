/*
 * Sends one ear's target curve from the audiogram grids to the analyzer and reports the outcome in
 * a message box. SendTargets opens the port, identifies the instrument, brings it to the right
 * screen and ear, and then transmits the payload built from the grid. The order matters, because
 * the model found decides the screen steps, the ear codes and the payload layout. Several steps
 * can end the run early, and the scoped busy pointer covers those returns too.
 */
#include "realear/send_targets.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "realear/payloads.h"
#include "realear/targets.h"
#include "ui/message_box.h"

#include <initializer_list>
#include <vector>

namespace zam::realear {

namespace {

int16_t port() { return host::instrumentPorts.analyzerPort; }

// Takes at most two data words. The result is 0 on success, which is what selectScreen waits for.
link::LinkResultCode send(int16_t cmd, std::initializer_list<int16_t> data = {}) {
    link::ExchangeLock hold;
    std::array<int16_t, 2> words{};
    std::copy(data.begin(), data.end(), words.begin());
    return link::sendCommand(cmd, static_cast<int16_t>(data.size()), words, port());
}

// A query: its reply's first word (-32768 after a failed read).
int16_t ask(int16_t cmd) {
    link::ExchangeLock hold;
    std::array<int16_t, 1> none{};
    link::sendCommand(cmd, 0, none, port());
    link::readReply(port());
    return link::replyBuffer[0];
}

void sync() { link::sendSyncCommand(port()); }

// Command 59 with [screen, second] until it is taken; false when the professional cancelled.
bool selectScreen(int16_t screen, int16_t second) {
    // Each Retry sends the complete command again, with no limit on the attempts.
    while (send(59, {screen, second}) != 0)
        if (ui::msgBox("Could not communicate with a KORVA instrument.", ui::mb::RetryCancel | ui::mb::Critical,
                       "Communication Error") != ui::mb::Retry)
            return false;
    return true;
}

void selectEar(int16_t e) {
    // A failed read yields -32768, which matches neither ear code, so the ear is sent in that case
    // as well.
    if (ask(76) != e) send(75, {e});
}

// The search goes on behind the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty, or the loop would not end.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

void SendTargets(const audiogram::AudiogramDataGrids& grids, int32_t ear) {
    host::BusyPointer busy;
    try {
        // Ear 1 is left and any other value is treated as right, matching TargetForm::chosenEar.
        const bool left = ear == 1;
        if (const auto r = link::openAnalyzerPort(port(), false); r != 0) {
            ui::msgBox(link::commErrorText(r), ui::mb::OKOnly, host::kApplicationTitle);
            return;
        }
        if (!link::FindInstrument()) {
            ui::msgBox(replaced(link::finderResults.analyzerDescription, "Instrument", "analyzer") +
                           ".  The target curve cannot be sent. ",
                       ui::mb::OKOnly | ui::mb::Exclamation, host::kApplicationTitle);
            return;
        }
        const uint8_t index = link::finderResults.analyzerInstrumentIndex;
        const bool mq7 = index == link::instrument::MQ7;
        const bool mq34 = index == link::instrument::MQ3 || index == link::instrument::MQ4;

        int16_t screen = 0, second = 0;
        sync();
        {
            link::ExchangeLock hold;
            link::readAnalyzerScreen(screen, second);
        }
        const int16_t e = left ? 0 : 1;
        if (mq7) {
            if (screen != 6 && second != 1) {
                selectEar(e);
                sync();
                if (!selectScreen(6, 1)) return;
            }
        } else if (screen != 6) {
            // Models other than MQ7, MQ3 and MQ4 pass through screen 1 before the ear is chosen
            // and screen 6 is selected.
            if (!mq34) {
                sync();
                if (!selectScreen(1, 0)) return;
            }
            selectEar(e);
            sync();
            if (!selectScreen(6, 0)) return;
        }
        send(134, {15});
        sync();
        if (mq7 || mq34) {
            // This group codes the ear as 1 left and 2 right and takes a second word of 0, so left
            // is sent as 1, 0. The remaining models use 0 and 1.
            const int16_t f = left ? 1 : 2;
            if (ask(76) != f) send(75, {f, 0});
        } else {
            selectEar(left ? 0 : 1);
        }

        const audiogram::FlexGridModel& grid = left ? grids.CrvGrid1 : grids.CrvGrid2;
        // The rule is the one CreatingTargetCurve last recorded for this ear, not the current
        // choice in the dialog's list.
        const int32_t rule = left ? targetRuleRecord.leftTargetRule : targetRuleRecord.rightTargetRule;
        const std::vector<int16_t> payload = targetPayload(grid, rule, mq34);
        // Keeps an empty curve from being transmitted. The screen and ear changes above have
        // already been made by then.
        if (!payloadHasTargets(payload)) {
            ui::msgBox("Target curve has no data to send. ", ui::mb::OKOnly, host::kApplicationTitle);
            return;
        }
        link::LinkResultCode r;
        {
            link::ExchangeLock hold;
            r = link::sendCommand(9, static_cast<int16_t>(payload.size()), payload, port());
            // The reply is awaited only after a successful send, so r keeps the code of whichever
            // step failed first. The lock spans both, so that the reply belongs to this command.
            if (r == 0) r = link::readReply(port());
        }
        if (r != 0)
            ui::msgBox(link::commErrorText(r) + ". Please check your KORVA connection.", ui::mb::OKOnly,
                       host::kApplicationTitle);
        else
            ui::msgBox("Target curve has been sent to the analyzer.", ui::mb::OKOnly, host::kApplicationTitle);
    } catch (...) {
        host::showErrorMessage("SendTargetsError: ", false, ui::mb::Exclamation);
    }
}

} // namespace zam::realear
