/*
 * Keeps the RECD and REDD text boxes and the stored value tables in step. An edit enters through
 * setBoxText, is checked by boxChanged and lands in the table of the selected ear through
 * writeAudiometricCurveData. displayAudiometricCurveData goes the other way, filling the boxes
 * from the table by the same setBoxText. Values that stand for "nothing there" are shown as empty
 * boxes.
 */
#include "audiogram/recd_redd_boxes.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

namespace zam::audiogram {

namespace {

// Stored for a box whose text is no number. Deleting stores -999 instead, and isAbsentRecdValue
// recognises both.
constexpr double kNoValueWritten = 999.0;
constexpr double kDeleted = -999.0;

std::array<double, 10>& slot(RealEarValues::Table& table, int32_t ear) {
    // The plain index below is unchecked, so a bad ear is turned into an error here, which the
    // callers catch.
    if (ear < 0 || ear >= static_cast<int32_t>(table.size())) runtime::raise(runtime::err::SubscriptOutOfRange);
    return table[static_cast<size_t>(ear)];
}

size_t frequencySlot(int16_t index) {
    if (index < 0 || index >= 10) runtime::raise(runtime::err::SubscriptOutOfRange);
    return static_cast<size_t>(index);
}

} // namespace

bool isAbsentRecdValue(double v) { return v == 999.0 || v == -999.0 || v == -32767.0; }

// Any kind other than RECD yields the REDD row, so setBoxText checks the kind before calling this.
std::string& RecdReddEntry::box(int16_t kind, int16_t index) {
    auto& row = kind == recdkind::RECD ? boxes_.AudDataBoxRECD : boxes_.AudDataBoxREDD;
    return row[frequencySlot(index)];
}

void RecdReddEntry::setBoxText(int16_t kind, int16_t index, const std::string& text, bool byUser) {
    if (kind != recdkind::RECD && kind != recdkind::REDD) return;
    std::string& current = box(kind, index);
    // Typing marks the test, so that closing asks to save it.
    if (byUser) grids_.setModifiedFlag();
    // Equal text stops here, with no table write and no notification.
    if (current == text) return;
    current = text;
    boxChanged(kind, index);
    boxes_.changed.notify();
}

// Clears text that is not acceptable by calling setBoxText again, then stores what the box holds.
// For a typed 250 the nested call empties the box and stores 999, and the outer call then stores
// 999 once more. The nesting ends there because empty text passes the checks.
void RecdReddEntry::boxChanged(int16_t kind, int16_t index) {
    try {
        const std::string text = box(kind, index);
        if (!text.empty()) {
            if (runtime::isNumeric(text)) {
                const double v = runtime::toDouble(text);
                // Both limits are excluded: -99 and 199 stay, while -100 and 200 are cleared.
                if (v <= -100 || v >= 200) setBoxText(kind, index, {}, false);
            } else if (text != "-") {
                // A lone minus sign is spared, since it is the first key of a negative number.
                setBoxText(kind, index, {}, false);
            }
        }
    } catch (...) {
        // A step that fails is skipped.
    }
    writeAudiometricCurveData(index, kind);
}

void RecdReddEntry::writeAudiometricCurveData(int16_t index, int16_t kind) {
    if (kind != recdkind::RECD && kind != recdkind::REDD) return;
    // The earlier value is put back on both the normal and the error path. Setting 0 instead would
    // end the suppression that displayAudiometricCurveData holds around its loop.
    const int16_t saved = host::moduleFlags.suppressControlEvents;
    host::moduleFlags.suppressControlEvents = -1;
    try {
        auto& table = kind == recdkind::RECD ? values_.RECDValues : values_.REDDValues;
        auto& values = slot(table, ear_.selectedEar);
        const size_t i = frequencySlot(index);
        const std::string& text = box(kind, index);
        values[i] = runtime::isNumeric(text) ? runtime::toDouble(text) : kNoValueWritten;
        host::moduleFlags.suppressControlEvents = saved;
    } catch (...) {
        host::moduleFlags.suppressControlEvents = saved;
        host::showErrorMessage("writeAudiometricCurveData_ERR: ", false, 0);
    }
}

void RecdReddEntry::displayAudiometricCurveData() {
    host::SuppressControlEvents suppress;
    for (int16_t i = 0; i < 10; ++i) {
        for (int16_t kind : {recdkind::RECD, recdkind::REDD}) {
            // The try sits inside both loops so that one failing box does not keep the others from
            // being filled.
            try {
                auto& table = kind == recdkind::RECD ? values_.RECDValues : values_.REDDValues;
                const double v = slot(table, ear_.selectedEar)[static_cast<size_t>(i)];
                // Stored values are shown as whole numbers; a box whose text changes is written
                // back to the table by setBoxText.
                const std::string text = isAbsentRecdValue(v) ? std::string() : runtime::toText(runtime::toLong(v));
                setBoxText(kind, i, text, false);
            } catch (...) {
                // A step that fails is skipped.
            }
        }
    }
}

void RecdReddEntry::deleteAudiometricMeasurement(int16_t kind, bool quiet) {
    try {
        if (kind != recdkind::RECD && kind != recdkind::REDD) return;
        if (!quiet) {
            const std::string text = kind == recdkind::RECD
                                         ? "Do you really want to delete the selected RECD measurement?"
                                         : "Do you really want to delete the selected REDD measurement?";
            if (ui::msgBox(text, ui::mb::YesNo, host::kApplicationTitle) != ui::mb::Yes) return;
        }
        // Set only after the question is answered with Yes, so a refusal leaves the test unmarked.
        grids_.setModifiedFlag();
        auto& table = kind == recdkind::RECD ? values_.RECDValues : values_.REDDValues;
        slot(table, ear_.currentTestEar).fill(kDeleted);
        displayAudiometricCurveData();
    } catch (...) {
        // A failed delete ends silently.
    }
}

} // namespace zam::audiogram
