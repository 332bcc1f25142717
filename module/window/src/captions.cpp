/*
 * Gives the audiometer window its texts, curve colours, symbol pictures, amplitude lists and
 * status line, and writes the default output limits to the INI file. Most steps are wrapped one by
 * one in a helper that swallows exceptions, so one missing control or file costs only its own
 * step. Filling the amplitude lists and the status line is instead guarded as a whole and reports
 * a failure in a message.
 */
#include "window/frmvelaud.h"

#include "window/flex_grid_view.h"

#include "noahdata/dates.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/max_output_limits.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "noah/noah.h"
#include "runtime/datetime.h"
#include "runtime/numbers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>
#include <QTabWidget>

#include <chrono>

namespace zam::window {

namespace {

// These procedures go on past a failing statement.
template <class F>
void ignoring(F&& f) {
    // An exception ends f at the failing statement and goes no further, so whatever follows inside
    // the same call is skipped too. Wrap together only statements that may be lost together.
    try {
        f();
    } catch (...) {
    }
}

// Both text roles are set because which of them a widget paints with depends on its kind and
// style.
void setForeColor(QWidget* w, audiogram::OleColor color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, toQColor(color));
    p.setColor(QPalette::ButtonText, toQColor(color));
    w->setPalette(p);
}

// The number with at least eight digits, leading zeros (the minus sign before them).
std::string eightDigits(int32_t n) {
    const bool negative = n < 0;
    // Widened to 64 bits before the sign is turned, since the lowest 32-bit value has no positive
    // counterpart. 42 becomes 00000042 and -42 becomes -00000042.
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n));
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

} // namespace

void frmvelaud::prepareWindowCaptions() {
    // The two tables are in different orders: menu item 1 is the Vorp page, which is tab 6.
    // tabOfViewItem in the command table holds the matching, so a page that moves has to be
    // changed in all three places. A null entry leaves the menu item's text alone.
    static const char* const menu[10] = {"KORVA TAX Audiometer", "KORVA Vorp Audiometer", "KORVA MQ7 Audiometer", nullptr,
                                         "AC, BC Curve Data", "Sound Field Curve Data", nullptr, "Speech Word Recognition",
                                         "Speech Audiogram", "Speech Impedance"};
    static const char* const tabs[7] = {"KORVA TAX Audiometer", "AC, BC Curve Data", "Sound Field Curve Data",
                                        "Speech Word Recognition", "Speech Audiogram", "KORVA MQ7 Audiometer",
                                        "KORVA Vorp Audiometer"};
    for (int i = 0; i < 10; ++i) {
        ignoring([&] {
            if (menu[i]) mnuAudiometerView.at(i)->setText(menu[i]);
        });
        ignoring([&] {
            if (i < 7) {
                // Qt ignores a tab index out of range without a word; raising here also skips the
                // caption label of a tab that does not exist. The error ends in the surrounding
                // ignoring call.
                if (i >= SSTab1->count()) runtime::raise(380, "Invalid property value", "SSTab1");
                SSTab1->setTabText(i, tabs[i]);
                TabCaption.at(i)->setText(tabs[i]);
            }
        });
    }
    ignoring([&] { SSTab1->setCurrentIndex(0); });
    for (int i = 1; i <= 6; ++i)
        ignoring([&] { TabCaption.at(i)->setVisible(false); });
    ignoring([&] { mnuCopyLtoR->setText(QString::fromUtf8("Copy L \u00BB R")); });
    ignoring([&] { mnuCopyRtoL->setText(QString::fromUtf8("Copy R \u00BB L")); });
    ignoring([&] {
        audioStatusLbl->setText(
            "Press 'Listen' button  to start retrieving audiometric measurements from the KORVA audiometer.");
    });
    ignoring([&] { AudioPrepareStatusBar(); });
}

void frmvelaud::loadGraphCurveColors() {
    auto apply = [&](int16_t kind, std::array<QCheckBox*, 6>& boxes, std::array<QCheckBox*, 2>& mq7) {
        std::vector<audiogram::OleColor> colors;
        // When loading fails, the list stays empty, each at(i) below throws inside its own guard,
        // and the boxes keep the colours they had.
        ignoring([&] { colors = seams_.graphics.LoadCurveColors(kind); });
        for (size_t i = 0; i < boxes.size(); ++i) {
            ignoring([&] {
                const auto c = colors.at(i); // a short array leaves the rest unchanged
                setForeColor(boxes[i], c);
                // The MQ7 row has two boxes per ear, so only the first two colours are used a
                // second time.
                if (i < mq7.size()) setForeColor(mq7[i], c);
            });
        }
    };
    apply(17, CrvLblR, CrvLblMQ7R);
    apply(18, CrvLblL, CrvLblMQ7L);
}

void frmvelaud::prepareaudiosymbols() {
    const auto& p = host::symbolPictures;
    const std::pair<int, const std::string*> members[] = {
        {0, &p.acRight},     {1, &p.uclRight},  {18, &p.acRight},    {19, &p.uclRight}, {2, &p.bcRight},
        {3, &p.aidedRight},  {4, &p.speakerRight}, {6, &p.acLeft},   {7, &p.uclLeft},   {12, &p.acLeft},
        {13, &p.uclLeft},    {8, &p.bcLeft},    {9, &p.aidedLeft},   {10, &p.speakerLeft},
    };
    // Some members share a file: 0 and 18 both show the right air conduction symbol. An empty path
    // or a picture that does not load leaves the lambda early, and the label keeps its present
    // picture.
    for (const auto& [member, path] : members) {
        ignoring([&] {
            QPixmap pm;
            if (path->empty() || !pm.load(QString::fromStdString(host::findPathIgnoringCase(*path)))) return;
            Picture1.at(member)->setPixmap(pm);
        });
    }
}

void frmvelaud::writeMaxOutputLimits() {
    for (const auto& d : host::maxOutputLimitDefaults()) {
        if (std::string_view(d.section) == "TA9 Resp") continue; // seeded at start-up only
        // Each value is written under its own guard, so a failed Air entry does not keep Bone and
        // Spkr of the same section from being written.
        for (const auto& [key, value] : {std::pair{"Air", d.air}, std::pair{"Bone", d.bone}, std::pair{"Spkr", d.spkr}})
            ignoring([&] { host::writeINIValue(host::iniFilePath, d.section, key, std::string(value)); });
    }
}

void frmvelaud::getAudioEnvironment() {
    auto& flags = host::moduleFlags;
    auto& settings = host::audiometerSettings;
    try {
        // Filling the lists and setting the check box can emit change signals, so the flag is up
        // while they run. It has to come down on the failure path as well, or it would stay up for
        // the rest of the session.
        flags.suppressControlEvents = -1;
        // Only steps of 5 and 2.5 are accepted; a stored 1 becomes 5. Both numbers are exact in a
        // float, so comparing for equality works.
        if (settings.defaultAmplitudeIncrement != 5.0f && settings.defaultAmplitudeIncrement != 2.5f)
            settings.defaultAmplitudeIncrement = 5.0f;
        seams_.graphics.fillAmplitudeList(*cmbAmpL, settings.defaultAmplitudeIncrement);
        seams_.graphics.fillAmplitudeList(*cmbAmpR, settings.defaultAmplitudeIncrement);
        PRCheckBox->setChecked(settings.patientRspSwitch);
        flags.suppressControlEvents = 0;
    } catch (...) {
        flags.suppressControlEvents = 0;
        host::showErrorMessage("getAudioEnvironment_ERR: ", false, 0);
    }
}

void frmvelaud::AudioPrepareStatusBar() {
    try {
        // Comes before the early return, so the controls are numbered even when there is no module
        // server. Without a server the panel keeps its old text; a server without a client shows
        // UNKNOWN.
        numberDataEntryControls();
        const auto server = host::noahSession.noahModuleServer;
        if (!server) return;
        const auto client = server->currentClient();
        std::string line;
        if (!client) {
            line = "Client: UNKNOWN";
        } else {
            // Months from the birth date itself: a text round trip through a day-first
            // format could read another date.
            const int16_t months =
                runtime::checkedInteger(host::monthsSinceDate(noahdata::toRunTimeDate(client->birthDate())));
            // Ages up to five years are given in months: 60 shows as "Age(Months): 60", 61 as
            // "Adult".
            const std::string age = months != 0 && months <= 60 ? "Age(Months): " + std::to_string(months) : "Adult";
            line = "PATIENT: " + client->firstName() + " " + client->lastName() + " " + ", " + age +
                   ". PATIENT ID: " + eightDigits(client->number());
        }
        const QString text = QString::fromStdString(line);
        StatusBar1Panel1->setText(text);
        StatusBar1Panel1->setToolTip(text);
    } catch (...) {
        host::showErrorMessage("AudioPrepareStatusBar_Error: ", true, 0);
    }
}

} // namespace zam::window
