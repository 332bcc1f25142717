/*
 * Reads audiogram curves from the two curve grids and sends them over the serial link to a
 * connected analyzer, either one curve of one ear or all curves of both ears. Both sends first
 * open the port, find and identify the analyzer and bring it to its data screen. After that they
 * settle a curve code, select the ear, read the grid column into a record, add the header words
 * and exchange the record. The analyzer's version decides which codes and curves it accepts, so
 * identification must come before any curve. Errors thrown on the way end in one report per send.
 */
#include "listening/analyzer_send.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <initializer_list>

namespace zam::listening {

namespace {

constexpr int16_t kAnalyzerScreen = 25;
constexpr int16_t kBoneSetting = 8;
constexpr int16_t kRightEarCode = 2;
constexpr int16_t kLeftEarCode = 1;
// The reader starts at i = 1, so word 9 itself keeps the no-value mark, grid row 1 lands in word
// 10 and row 12 in word 21.
constexpr int kFirstValueWord = 9; // word 9 + i holds grid row FixedRows + i
constexpr int kGridRowsRead = 12;  // 250 to 16000 Hz; 125 Hz is never sent

const char* const kConnectionHint = ". Please check your KORVA connection.";

// Any frequency other than the first three reads as 4 KHz, so callers must pass key frequencies
// only.
std::string keyFrequencyText(int32_t hz) {
    switch (hz) {
    case 500: return "500 Hz.";
    case 1000: return "1 KHz.";
    case 2000: return "2 KHz.";
    default: return "4 KHz.";
    }
}

// Only these two curves are checked for key frequencies; a UCL curve with gaps is sent without a
// question.
bool isThreshold(int16_t curve) { return curve == send_curve::AC || curve == send_curve::BC; }

int16_t port() { return host::instrumentPorts.analyzerPort; }

// The data is copied into a two-word array, so a caller may give two words at most. The count sent
// is the number given: {kAnalyzerScreen, 0} goes out as two words, {kBoneSetting} as one.
link::LinkResultCode send(int16_t cmd, std::initializer_list<int16_t> data = {}) {
    std::array<int16_t, 2> words{};
    std::copy(data.begin(), data.end(), words.begin());
    return link::sendCommand(cmd, static_cast<int16_t>(data.size()), words, port());
}

void sync() { link::sendSyncCommand(port()); }

// A query: the command and its reply's first word, one exchange.
int16_t ask(int16_t cmd) {
    // Held until the first word has been taken out of the shared reply buffer, so that no other
    // holder of the lock can put its own reply there in between.
    link::ExchangeLock hold;
    send(cmd);
    link::readReply(port());
    return link::replyBuffer[0];
}

void message(const std::string& text, int style = ui::mb::OKOnly) {
    ui::msgBox(text, style, host::kApplicationTitle);
}

// What the preparation found: the analyzer's finder index and its fresh identification.
struct Analyzer {
    uint8_t index = link::instrument::None;
    int16_t type = 0;
    int16_t version = 0;
    bool isMQ3() const { return index == link::instrument::MQ3; }
    bool isMQ4() const { return index == link::instrument::MQ4; }
    bool isMQ7() const { return index == link::instrument::MQ7; }
};

// Opens the analyzer port, finds what answers, brings a served analyzer to screen 25 and
// identifies it again; false when the operation ends there (reported, or unloaded on Cancel).
bool prepareAnalyzer(AnalyzerSendTarget& target, host::BusyPointer& busy, Analyzer& analyzer) {
    link::LinkResultCode opened;
    {
        link::ExchangeLock hold;
        opened = link::openAnalyzerPort(port(), false);
    }
    if (opened != 0) {
        // The busy state ends before each message box, since the box then waits for the user.
        busy.end();
        message(link::commErrorText(opened) + kConnectionHint);
        return false;
    }
    if (!link::FindInstrument()) {
        busy.end();
        message("Could not communicate with the analyzer.");
        return false;
    }
    analyzer.index = link::finderResults.analyzerInstrumentIndex;
    if (!analyzer.isMQ3() && !analyzer.isMQ4() && !analyzer.isMQ7()) {
        busy.end();
        message("This feature is not available with the connected analyzer.");
        return false;
    }
    // Stays false for an MQ3, which is not asked for its screen and so gets the screen command
    // every time. The other two are asked first and skip the command when they already stand on
    // screen 25.
    bool onScreen = false;
    if (analyzer.isMQ3()) {
        link::ExchangeLock hold;
        send(38);
        sync();
        send(link::kSyncCommand);
    } else {
        sync();
        onScreen = ask(60) == kAnalyzerScreen;
        if (!onScreen) sync();
    }
    if (!onScreen) {
        // Repeats until the command goes through or the user gives up. Giving up also asks for the
        // window to be unloaded, where the caller supplied a callback for it.
        while (send(59, {kAnalyzerScreen, 0}) != 0) {
            const int answer = ui::msgBox("Could not communicate with a KORVA instrument.",
                                          ui::mb::RetryCancel | ui::mb::Critical, "Communication Error");
            if (answer != ui::mb::Retry) {
                busy.end();
                if (target.unloadWindowLater) target.unloadWindowLater();
                return false;
            }
        }
        sync();
    }
    {
        // The type and version are copied out of the shared identification under the same lock
        // that covered the query, so both belong to one answer.
        link::ExchangeLock hold;
        link::GetMachineType(port());
        analyzer.type = link::identification.machineType;
        analyzer.version = link::identification.machineVersion;
    }
    return true;
}

// The curve code of a curve on this analyzer, running the bone-conduction setting exchange
// where it is needed; 0 when the curve cannot go to it (bone conduction on an MQ3 below 150).
int16_t prepareCurve(const Analyzer& analyzer, int16_t curve) {
    if (curve == send_curve::AC) return 1;
    if (curve == send_curve::UCL) return 2;
    // An MQ7 needs no setting exchange, only a code by version: 370 gives 5, 369 gives 6.
    if (analyzer.isMQ7()) return analyzer.version >= 370 ? 5 : 6;
    if (analyzer.isMQ3() && analyzer.version < 150) return 0;
    sync();
    // The setting is written only when the analyzer reports another value, which spares the extra
    // command on later bone curves.
    if (ask(135) != kBoneSetting) {
        sync();
        send(134, {kBoneSetting});
        sync();
    }
    return 5;
}

// Sets the analyzer's ear; answers the ear code it had.
int16_t setAnalyzerEar(int16_t earCode) {
    // The codes here are 2 for right and 1 for left, unlike the ear index used elsewhere (0 right,
    // 1 left). The former code is returned so that a caller can put it back after its sends.
    sync();
    const int16_t had = ask(76);
    if (had != earCode) {
        sync();
        send(75, {earCode, 0});
        sync();
    }
    return had;
}

// Command 9 with the record; 0 once it was sent and its reply read, else the failing code.
link::LinkResultCode sendCurveRecord(const AnalyzerCurveRecord& record) {
    // One lock spans the sync, the record and its reply, so that no other exchange can separate
    // the record from its answer.
    link::ExchangeLock hold;
    sync();
    const link::LinkResultCode sent = link::sendCommand(9, kAnalyzerCurveWords, record, port());
    if (sent != 0) return sent;
    return link::readReply(port());
}

// Looks from word 9 on, because the words below it never carry curve levels.
bool holdsValues(const AnalyzerCurveRecord& record) {
    for (int w = kFirstValueWord; w < kAnalyzerCurveWords; ++w)
        if (record[w] != kNoCurveValue) return true;
    return false;
}

void reportFailure(const char* trapText, host::BusyPointer& busy) {
    busy.dropped();
    host::showErrorMessage(trapText, false, ui::mb::Exclamation);
}

} // namespace

// The grid column of a curve. The -1 must be turned away before reading, as readAnalyzerCurve
// passes the column to the grid unchecked.
int curveColumn(int16_t curve) {
    switch (curve) {
    case send_curve::AC: return 1;
    case send_curve::UCL: return 3;
    case send_curve::BC: return 4;
    default: return -1;
    }
}

std::string curveName(int16_t curve) {
    switch (curve) {
    case send_curve::AC: return "AC";
    case send_curve::UCL: return "UCL";
    case send_curve::BC: return "BC";
    default: return {};
    }
}

// Gives 0x1940 for the left ear and 0x1980 for the right; UCL adds 0x2000, making 0x3940 and
// 0x3980. Each fits a signed 16-bit word.
int16_t earCurveWord(int32_t ear, int16_t curve) {
    int32_t w = 0x1900 + (ear == 1 ? 0x0040 : 0x0080);
    if (curve == send_curve::UCL) w += 0x2000;
    return static_cast<int16_t>(w);
}

// Collects a curve's levels as they stand in the grid, without scaling or header; finishedRecord
// adds both. Key frequencies are looked up by word: 500 Hz is row 2 in word 11, 4000 Hz is row 8
// in word 17. The curve must have a valid column.
CurveReading readAnalyzerCurve(const audiogram::FlexGridModel& grid, int16_t curve) {
    CurveReading reading;
    reading.record.fill(kNoCurveValue);
    const int col = curveColumn(curve);
    for (int i = 1; i <= kGridRowsRead; ++i) {
        const std::string& text = grid.TextMatrix(grid.FixedRows() + i, col);
        // An empty cell, one starting with an asterisk or one that is no number leaves its word at
        // the no-value mark, so it counts as a gap and not as a level.
        if (text.empty() || text.front() == '*' || !runtime::isNumeric(text)) continue;
        reading.record[kFirstValueWord + i] = runtime::toInteger(std::string_view(text));
        reading.hasValues = true;
    }
    // Rows 2, 4, 6 and 8 hold 500, 1000, 2000 and 4000 Hz.
    for (size_t k = 0; k < kKeyFrequencies.size(); ++k)
        if (reading.record[kFirstValueWord + 2 * static_cast<int>(k + 1)] == kNoCurveValue)
            reading.missingKeyFrequencies.push_back(kKeyFrequencies[k]);
    return reading;
}

// Works on a copy, so the reading keeps its unscaled levels. Words 3 to 8 are not set here and go
// out with the no-value mark.
AnalyzerCurveRecord finishedRecord(const CurveReading& reading, int32_t ear, int16_t curve, int16_t curveCode) {
    AnalyzerCurveRecord record = reading.record;
    // Levels go out times 100, but marked words are passed over, since a multiplied mark would no
    // longer read as a gap. The product is formed in 64 bits so that checkedInteger gets it whole:
    // 45 becomes 4500, while 330 gives 33000, beyond the 16-bit limit of 32767.
    for (int w = kFirstValueWord; w < kAnalyzerCurveWords; ++w)
        if (record[w] != kNoCurveValue) record[w] = runtime::checkedInteger(int64_t{record[w]} * 100);
    record[0] = curveCode;
    // AC and UCL share this word; what tells them apart is the curve code in word 0 and the 0x2000
    // in word 2.
    record[1] = static_cast<int16_t>(curve == send_curve::BC ? 0x0840 : 0x08C0);
    record[2] = earCurveWord(ear, curve);
    return record;
}

std::string keyFrequencyQuestion(const std::string& missingList) {
    return std::string(" To generate real-ear targets on your KORVA analyzer, values need to be entered") +
           " at the following data points:  " + missingList + " " +
           "Do you still want to send the audiometric data to the analyzer? ";
}

// Labels every curve but BC as AC, so it is meant for threshold curves only. AC lacking 500 and
// 2000 Hz gives "AC:  500 Hz. 2 KHz.".
std::string singleCurveMissingList(int16_t curve, const std::vector<int32_t>& missing) {
    std::string list = curve == send_curve::BC ? "BC:" : "AC: ";
    for (int32_t hz : missing) list += " " + keyFrequencyText(hz);
    return list;
}

std::string allCurvesMissingList(const audiogram::AudiogramDataGrids& grids) {
    std::string list;
    for (int32_t ear : {0, 1}) {
        const audiogram::FlexGridModel& grid = ear == 0 ? grids.CrvGrid2 : grids.CrvGrid1;
        for (int16_t curve : {send_curve::AC, send_curve::UCL, send_curve::BC}) {
            if (!isThreshold(curve)) continue;
            const CurveReading r = readAnalyzerCurve(grid, curve);
            // A curve without a single level is left out, so an untested ear does not raise the
            // question; only a partly filled curve does.
            if (!r.hasValues || r.missingKeyFrequencies.empty()) continue;
            list += std::string(" ") + (ear == 0 ? "Right Ear" : "Left Ear") + (curve == send_curve::AC ? " AC: " : " BC: ");
            for (int32_t hz : r.missingKeyFrequencies) list += keyFrequencyText(hz) + " ";
        }
    }
    return list;
}

// An ear of 1 is the left; every other value is taken as the right.
void sendAudiogramToAnalyzer(AnalyzerSendTarget target, int32_t ear, int16_t curve) {
    host::BusyPointer busy;
    try {
        Analyzer analyzer;
        if (!prepareAnalyzer(target, busy, analyzer)) return;
        if (curveColumn(curve) < 0) {
            busy.end();
            message("Selected curve is not valid to be sent to the anlyzer.");
            return;
        }
        const int16_t curveCode = prepareCurve(analyzer, curve);
        if (curveCode == 0) {
            busy.end();
            message("Selected curve is not valid to be sent to the anlyzer. The MQ3 software needs to be upgraded.");
            return;
        }
        const bool left = ear == 1;
        const audiogram::FlexGridModel& grid = left ? target.grids.CrvGrid1 : target.grids.CrvGrid2;
        const std::string label = std::string(left ? "Left Ear " : "Right Ear ") + curveName(curve);
        // The former ear code is dropped here: after a single send the analyzer stays on the ear
        // that was sent.
        setAnalyzerEar(left ? kLeftEarCode : kRightEarCode);
        const CurveReading reading = readAnalyzerCurve(grid, curve);
        // An empty curve skips the question and falls through to the no-data message below.
        if (reading.hasValues && isThreshold(curve) && !reading.missingKeyFrequencies.empty()) {
            const std::string question = keyFrequencyQuestion(singleCurveMissingList(curve, reading.missingKeyFrequencies));
            if (ui::msgBox(question, ui::mb::YesNo, host::kApplicationTitle) == ui::mb::No) return;
        }
        if (!holdsValues(reading.record)) {
            busy.end();
            message("There is no audiometric data to be sent. ");
            return;
        }
        const link::LinkResultCode sent = sendCurveRecord(finishedRecord(reading, left ? 1 : 0, curve, curveCode));
        busy.end();
        if (sent != 0) {
            message(link::commErrorText(sent) + kConnectionHint);
            return;
        }
        message("Audiometric data (" + label + ") has been sent to the analyzer.");
    } catch (...) {
        reportFailure("sendAudiogramToAnalyzer_ERR: ", busy);
    }
}

// Sends the right ear and then the left, each as AC, UCL and BC, and names what went out in one
// closing message.
void sendAllAudiogramsToAnalyzer(AnalyzerSendTarget target) {
    host::BusyPointer busy;
    try {
        Analyzer analyzer;
        if (!prepareAnalyzer(target, busy, analyzer)) return;
        // An MQ3 up to version 132 is turned away altogether. Versions 133 to 149 pass, but
        // prepareCurve answers 0 for their bone curve, which the loop then skips.
        if (analyzer.type == link::machine::MQ3 && analyzer.version <= 132) {
            busy.end();
            message("This feature is not available with the connected analyzer.");
            return;
        }
        // The gaps of both ears are gathered into one question before the first record, so a No
        // leaves nothing half sent.
        const std::string missing = allCurvesMissingList(target.grids);
        if (!missing.empty() &&
            ui::msgBox(keyFrequencyQuestion(missing), ui::mb::YesNo, host::kApplicationTitle) == ui::mb::No)
            return;

        std::array<std::string, 2> reports{"Right Ear:", "Left Ear:"};
        std::array<bool, 2> sentAny{false, false};
        int16_t startingEar = 0;
        auto report = [&] {
            std::string text;
            for (int e : {0, 1})
                if (sentAny[e]) text += reports[e] + " ";
            return text;
        };
        for (int32_t ear : {0, 1}) {
            const audiogram::FlexGridModel& grid = ear == 0 ? target.grids.CrvGrid2 : target.grids.CrvGrid1;
            for (int16_t curve : {send_curve::AC, send_curve::UCL, send_curve::BC}) {
                // Runs before the grid is read, so the bone setting may be exchanged even when the
                // BC column turns out empty.
                const int16_t curveCode = prepareCurve(analyzer, curve);
                // AC comes first for each ear, so setting the ear here covers all three curves.
                // The code had before the right ear was set is the one the user left, and is kept
                // for the end.
                if (curve == send_curve::AC) {
                    const int16_t had = setAnalyzerEar(ear == 0 ? kRightEarCode : kLeftEarCode);
                    if (ear == 0) startingEar = had;
                }
                if (curveCode == 0) continue;
                const CurveReading reading = readAnalyzerCurve(grid, curve);
                if (!reading.hasValues) continue;
                const link::LinkResultCode sent = sendCurveRecord(finishedRecord(reading, ear, curve, curveCode));
                if (sent != 0) {
                    // What went out before is reported first; the ear stays as it is.
                    busy.end();
                    if (sentAny[0] || sentAny[1])
                        message("Audiometric data: " + report() + " has been sent to the analyzer.");
                    message(link::commErrorText(sent) + kConnectionHint);
                    return;
                }
                sync();
                sentAny[ear] = true;
                reports[ear] += " " + curveName(curve) + ".";
            }
        }
        {
            // Puts back the ear found at the start: the loop ends on the left (1), so a start on
            // the right (2) sends 2 again, and a start on the left sends nothing.
            link::ExchangeLock hold;
            send(76);
            link::readReply(port());
            if (link::replyBuffer[0] != startingEar) {
                send(75, {startingEar, 0});
                sync();
            }
        }
        busy.end();
        if (sentAny[0] || sentAny[1])
            message("Audiometric data: " + report() + " has been sent to the analyzer.");
        else
            message("There is no audiometric data to be sent. ");
    } catch (...) {
        reportFailure("sendAllAudiogramsToAnalyzer_ERR: ", busy);
    }
}

} // namespace zam::listening
