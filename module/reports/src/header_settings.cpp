/*
 * Holds the state behind the print settings dialog, apart from its widgets. load() copies the
 * shared host settings into the model, the click handlers keep the options consistent, and
 * saveSettings() writes the file and then publishes the header settings. Logo choice, paper size
 * and symbol standard reach the shared settings as soon as they are clicked, while header lines
 * and the two switches wait for the save. The handlers do nothing while control events are
 * suppressed.
 */
#include "reports/header_settings.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "runtime/files.h"

namespace zam::reports {

std::string HeaderSettingsModel::tabCaption(int tab) const {
    if (tab == 0) return std::string("Report Logo (") + (Check2 ? "Enabled" : "Disabled") + ")";
    if (tab == 1) return std::string("Report Header (") + (Check1 ? "Enabled" : "Disabled") + ")";
    return "     General      ";
}

void HeaderSettingsModel::load() {
    host::SuppressControlEvents quiet;
    // Values other than 9 and 1 become 1, so that one of the two paper options can be shown. 9
    // goes with option 1, A4, and 1 with option 0.
    if (host::printPaperSize != 9 && host::printPaperSize != 1) host::printPaperSize = 1;
    paperOption = host::printPaperSize == 9 ? 1 : 0;
    auto& symbols = host::audiometerSettings.symbolStandard;
    if (symbols != 1 && symbols != 2) symbols = 1;
    symbolOption = symbols == 2 ? 1 : 0;
    auto& h = host::reportHeaderSettings;
    // The shared header lines are used from index 1 to 5, the model's from 0 to 4.
    for (int i = 0; i < 5; ++i) RepLine[i] = h.headerLines[i + 1];
    // A long logo leaves no room for header lines, so the two are never loaded as enabled
    // together.
    if (h.showLogoV[2]) h.showHeader = 0;
    Check1 = h.showHeader != 0;
    Check2 = h.showLogo != 0;
    for (int i = 0; i < 3; ++i) {
        RepLogo[i] = h.logoPaths[i];
        selPic[i] = h.showLogoV[i];
    }
    changed_ = false;
}

void HeaderSettingsModel::selPic_Click(int slot) {
    if (host::moduleFlags.suppressControlEvents) return;
    selPic = {};
    selPic[slot] = true;
    // The choice is stored at once because Check1_Click tests the shared flags, not selPic.
    auto& h = host::reportHeaderSettings;
    for (int i = 0; i < 3; ++i) {
        h.logoPaths[i] = RepLogo[i];
        h.showLogoV[i] = selPic[i];
    }
    changed_ = true;
    checkLongLogo(slot);
}

bool HeaderSettingsModel::checkLongLogo(int slot) {
    // The question is asked only when the long logo would really remove an enabled header. Without
    // a callback the answer counts as OK; false means that the user refused.
    if (slot != 2 || !Check2 || !Check1) return true;
    if (askOkCancel &&
        !askOkCancel("Setting logo to 'Long' will disable the appearance of 'Report Header' on the reports."))
        return false;
    Check1 = false;
    return true;
}

void HeaderSettingsModel::Check1_Click() {
    if (host::moduleFlags.suppressControlEvents) return;
    if (Check1 && Check2 && host::reportHeaderSettings.showLogoV[2]) {
        if (tell) tell("To Enable header, you must set the logo option different from 'Long'.");
        Check1 = false;
        changed_ = true;
        return;
    }
    changed_ = true;
}

void HeaderSettingsModel::SSOption1_Click(int index) {
    if (host::moduleFlags.suppressControlEvents) return;
    paperOption = index;
    host::printPaperSize = index == 1 ? 9 : 1;
    changed_ = true;
}

void HeaderSettingsModel::SSOption2_Click(int index) {
    if (host::moduleFlags.suppressControlEvents) return;
    symbolOption = index;
    host::audiometerSettings.symbolStandard = index == 1 ? 2 : 1;
    // A failure while changing the symbols is passed over: the chosen standard stays set and still
    // counts as a change.
    try {
        host::changeAudiometricSymbols(host::audiometerSettings);
    } catch (...) {
    }
    changed_ = true;
}

void HeaderSettingsModel::removePicture() {
    // Set currentLogoSlot before calling this. Only the path in the model is cleared; the shared
    // path follows on the next save or size click.
    RepLogo[currentLogoSlot].clear();
    changed_ = true;
}

bool HeaderSettingsModel::saveSettings() {
    host::BusyPointer busy;
    // Edits go into a copy, so a failed write leaves the shared header settings as they were and
    // the change flag set.
    host::ReportHeaderSettings next = host::reportHeaderSettings;
    next.showHeader = Check1 ? 1 : 0;
    next.showLogo = Check2 ? 1 : 0;
    for (int i = 0; i < 5; ++i) next.headerLines[i + 1] = RepLine[i];
    std::vector<std::pair<std::string, host::IniValue>> report;
    for (int i = 1; i <= 5; ++i) report.push_back({"Header" + std::to_string(i), next.headerLines[i]});
    for (int i = 0; i < 3; ++i) {
        next.logoPaths[i] = RepLogo[i];
        next.showLogoV[i] = selPic[i];
        report.push_back({"LogoPath" + std::to_string(i), next.logoPaths[i]});
        report.push_back({"ShowLogoV" + std::to_string(i), next.showLogoV[i]});
    }
    report.push_back({"ShowHeader", std::string(Check1 ? "1" : "0")});
    report.push_back({"ShowLogo", std::string(Check2 ? "1" : "0")});
    const std::vector<host::IniSection> sections = {
        {"Report Parameters", report},
        {"Dorvik System",
         {{"PRINTING: PaperSize ", static_cast<int32_t>(host::printPaperSize)},
          {"Audiometry: Standard Symbols ", static_cast<int32_t>(host::audiometerSettings.symbolStandard)}}},
    };
    if (!host::writeINISections(host::iniFilePath, sections)) {
        host::showErrorMessage("saveSettings_ERR: ", false, 0, runtime::pathFileAccessError(host::iniFilePath));
        return false;
    }
    host::reportHeaderSettings = next;
    changed_ = false;
    // The refresh comes after the new settings are in place, so that the main window reads those.
    if (host::moduleFlags.mainFormLoaded && refreshMainWindow) refreshMainWindow();
    return true;
}

} // namespace zam::reports
