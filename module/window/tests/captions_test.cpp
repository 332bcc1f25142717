/*
 * Checks what the main window shows after loading: captions, legend colours, symbol pictures,
 * level steps and grid sizes, along with the limits kept in the settings file. The tests set up
 * global settings, files or fakes first and then load a window, since loading is what reads them.
 * Errors are injected through the call log of the fakes, which also shows which steps ran.
 */
#include "window/frmvelaud.h"

#include "window/flex_grid_view.h"
#include "window_fakes.h"

#include "host/max_output_limits.h"
#include "host/settings_file.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>

#include <fstream>
#include <regex>

using namespace zam;
using namespace zam::window;
using fakes::ModuleFolder;

namespace {

// Gives each test a module folder and fake seams. Settings and changes to f must be made before
// load(), which both builds the window and runs Form_Load; it does not show the window.
class Captions : public ModuleFolder {
protected:
    std::unique_ptr<frmvelaud> load() {
        auto w = std::make_unique<frmvelaud>(f.seams());
        w->Form_Load();
        return w;
    }
    static QImage image(QLabel* l) { return l->pixmap().toImage(); }
    fakes::FakeSeams f;
};

// The symbol file of each loaded member: standard symbols, British symbols.
const std::map<int, std::pair<const char*, const char*>>& symbolFiles() {
    static const std::map<int, std::pair<const char*, const char*>> files{
        {0, {"OSymbol.bmp", "British_AC_R.bmp"}},        {18, {"OSymbol.bmp", "British_AC_R.bmp"}},
        {1, {"UpperLimitSym.GIF", "British_UL_R.bmp"}},  {19, {"UpperLimitSym.GIF", "British_UL_R.bmp"}},
        {2, {"kucuktur.bmp", "British_BC_R.bmp"}},       {3, {"AidedR.bmp", "AidedR.bmp"}},
        {4, {"SpeakerOutputSym.bmp", "SpeakerOutputSym.bmp"}},
        {6, {"XSymbol.bmp", "British_AC_L.bmp"}},        {12, {"XSymbol.bmp", "British_AC_L.bmp"}},
        {7, {"UpperLimitSym.GIF", "British_UL_L.bmp"}},  {13, {"UpperLimitSym.GIF", "British_UL_L.bmp"}},
        {8, {"buyuktur.bmp", "British_BC_L.bmp"}},       {9, {"AidedL.bmp", "AidedL.bmp"}},
        {10, {"SpeakerOutputSym.bmp", "SpeakerOutputSym.bmp"}},
    };
    return files;
}

// A file that cannot be read gives a null image, not an error.
QImage pictureFile(const char* name) { return QImage(QString::fromStdString(zam::host::picturesPath + name)); }

} // namespace

TEST_F(Captions, MenuAndTabCaptions) {
    auto w = load();
    // A null caption marks a separator, at 3 and 6.
    const char* menu[10] = {"KORVA TAX Audiometer", "KORVA Vorp Audiometer", "KORVA MQ7 Audiometer", nullptr,
                            "AC, BC Curve Data", "Sound Field Curve Data", nullptr, "Speech Word Recognition",
                            "Speech Audiogram", "Speech Impedance"};
    for (int i = 0; i < 10; ++i) {
        if (menu[i]) {
            EXPECT_EQ(w->mnuAudiometerView[i]->text().toStdString(), menu[i]) << i;
        } else {
            EXPECT_TRUE(w->mnuAudiometerView[i]->isSeparator()) << i;
        }
    }
    EXPECT_FALSE(w->mnuAudiometerView[9]->isVisible());
    // The separators keep their captions but show as lines, lower than an item.
    for (int i : {3, 6}) {
        EXPECT_EQ(w->mnuAudiometerView[i]->text().toStdString(), "View " + std::to_string(i));
        // Less than half the height of item 4 shows that the separator is drawn as a line and not
        // as a text item.
        EXPECT_LT(w->mnuView->actionGeometry(w->mnuAudiometerView[i]).height(),
                  w->mnuView->actionGeometry(w->mnuAudiometerView[4]).height() / 2) << i;
    }
    // The tabs have their own order: menu entry 1 carries the caption of tab 6 and entry 2 that of
    // tab 5. The hidden entry 9 has no tab.
    const char* tabs[7] = {"KORVA TAX Audiometer",    "AC, BC Curve Data",    "Sound Field Curve Data",
                           "Speech Word Recognition", "Speech Audiogram",     "KORVA MQ7 Audiometer",
                           "KORVA Vorp Audiometer"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w->SSTab1->tabText(i).toStdString(), tabs[i]);
        // The window is not shown, so plain visibility would be false throughout. isVisibleTo asks
        // whether the label would show along with its parent.
        EXPECT_EQ(w->TabCaption[i]->isVisibleTo(w->TabCaption[i]->parentWidget()), i == 0) << i;
    }
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w->mnuCopyLtoR->text(), QString("Copy L ") + QChar(0x00BB) + " R");
    EXPECT_EQ(w->mnuCopyRtoL->text(), QString("Copy R ") + QChar(0x00BB) + " L");
    EXPECT_EQ(w->audioStatusLbl->text().toStdString(),
              "Press 'Listen' button  to start retrieving audiometric measurements from the KORVA audiometer.");
    EXPECT_EQ(w->windowTitle().toStdString(), "KORVA Audiometric Measurements");
}

TEST_F(Captions, LegendColoursFollowTheCurveColoursAndAShortArrayLeavesTheRest) {
    // With three colours for the left ear, its legends 0 to 2 are coloured and 3 to 5 must keep
    // the default.
    f.graphics.left.resize(3);
    auto w = load();
    auto color = [](QCheckBox* b) { return b->palette().color(QPalette::WindowText); };
    // A fresh check box supplies the default colour, so the test does not depend on the style in
    // use.
    const QColor untouched = QCheckBox().palette().color(QPalette::WindowText);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(color(w->CrvLblR[i]), toQColor(f.graphics.right[i])) << i;
        EXPECT_EQ(color(w->CrvLblL[i]), i < 3 ? toQColor(f.graphics.left[i]) : untouched) << i;
    }
    // The MQ7 legends use just the first two colours, which the shortened array still has.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(color(w->CrvLblMQ7R[i]), toQColor(f.graphics.right[i]));
        EXPECT_EQ(color(w->CrvLblMQ7L[i]), toQColor(f.graphics.left[i]));
    }
}

TEST_F(Captions, LegendPicturesComeFromTheSymbolFilesOfTheStandard) {
    // Standard 1 takes the first file name of each pair and 0 the second. A new window is loaded
    // for each, as the pictures are put in place at load.
    for (int standard : {1, 0}) {
        SCOPED_TRACE(standard);
        host::audiometerSettings.symbolStandard = standard;
        host::changeAudiometricSymbols(host::audiometerSettings);
        auto w = load();
        for (const auto& [member, names] : symbolFiles()) {
            const QImage expected = pictureFile(standard == 1 ? names.first : names.second);
            // Stops here if the file is missing, so that a null image is not taken as the expected
            // picture.
            ASSERT_FALSE(expected.isNull()) << member;
            // Images of different pixel formats compare as unequal even when they look the same,
            // so the file's image is first brought into the format of the label's.
            EXPECT_EQ(image(w->Picture1.at(member)), expected.convertToFormat(image(w->Picture1.at(member)).format()))
                << member;
        }
        // The "Other" members keep their design pictures.
        EXPECT_EQ(image(w->Picture1.at(5)), designPicture(5).toImage());
        EXPECT_EQ(image(w->Picture1.at(11)), designPicture(11).toImage());
    }
}

TEST_F(Captions, ASwitchOfStandardReplacesOnlyTheStandardsPictures) {
    host::audiometerSettings.symbolStandard = 1;
    host::changeAudiometricSymbols(host::audiometerSettings);
    auto w = load();
    // Copies of the pictures are kept, because the labels themselves change below.
    std::map<int, QImage> before;
    for (const auto& [member, label] : w->Picture1) before[member] = image(label);
    host::audiometerSettings.symbolStandard = 0;
    host::changeAudiometricSymbols(host::audiometerSettings);
    // The same window is refreshed without another load, after the symbol table has been switched.
    w->prepareaudiosymbols();
    // The ten members whose two file names differ in symbolFiles().
    const std::set<int> replaced{0, 1, 2, 6, 7, 8, 12, 13, 18, 19};
    for (const auto& [member, label] : w->Picture1) {
        if (replaced.count(member)) {
            const QImage british = pictureFile(symbolFiles().at(member).second);
            EXPECT_EQ(image(label), british.convertToFormat(image(label).format())) << member;
        } else {
            EXPECT_EQ(image(label), before[member]) << member;
        }
    }
}

TEST_F(Captions, ARemovedPictureFileLeavesOnlyItsPicture) {
    // A module folder of its own pictures, one of them gone.
    std::filesystem::remove(dir / "Pictures");
    std::filesystem::copy(ZAM_PICTURES_DIR, dir / "Pictures");
    std::filesystem::remove(dir / "Pictures" / "XSymbol.bmp");
    host::audiometerSettings.symbolStandard = 1;
    host::changeAudiometricSymbols(host::audiometerSettings);
    auto w = load();
    // Members 6 and 12 both use the deleted file and fall back to their design pictures. Members 0
    // and 7 use other files and must differ from theirs.
    EXPECT_EQ(image(w->Picture1.at(6)), designPicture(6).toImage());
    EXPECT_EQ(image(w->Picture1.at(12)), designPicture(12).toImage());
    EXPECT_NE(image(w->Picture1.at(0)), designPicture(0).toImage());
    EXPECT_NE(image(w->Picture1.at(7)), designPicture(7).toImage());
}

// Limits of TA1 and TA2 changed in the file are put back to the defaults by a load, while those of
// TA9 are kept once they exist.
TEST_F(Captions, MaxOutputLimitsAreRestoredAtLoadAndTA9IsOnlySeeded) {
    auto put = [](const char* section, const char* key, const std::string& v) {
        host::writeINIValue(host::iniFilePath, section, key, v);
    };
    auto get = [](const char* section, const char* key) {
        return host::iniText(host::readINIValue(host::iniFilePath, section, key));
    };
    // The values are written before the load, so that it finds something to restore or to leave
    // alone.
    put("TA1 Resp", "Air", "1 2 3");
    put("TA2 Resp", "Spkr", "4 5 6");
    put("TA9 Resp", "Bone", "7 8 9");
    auto w = load();
    EXPECT_EQ(get("TA1 Resp", "Air"), host::maxOutputLimitDefault("TA1 Resp", "Air"));
    EXPECT_EQ(get("TA2 Resp", "Spkr"), host::maxOutputLimitDefault("TA2 Resp", "Spkr"));
    EXPECT_EQ(get("TA9 Resp", "Bone"), "7 8 9");
    // The literal values check the default table itself; the comparisons above would still pass if
    // the table changed.
    EXPECT_EQ(get("TA1 Resp", "Air"), "70 90 110 110 110 110 110 110 110 110 90 90 90 90");
    EXPECT_EQ(get("TA2 Resp", "Air"), "70 90 120 120 120 120 120 120 120 110 100 90 90 90");

    // A missing "Air" of TA9 seeds all three of its keys at the next start.
    std::string text;
    {
        // The inner block closes the input file before it is written again below.
        std::ifstream in(host::iniFilePath);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Drops the Air line only where it directly follows the section heading; the other keys of the
    // section stay.
    text = std::regex_replace(text, std::regex("\\[TA9 Resp\\]\nAir=[^\n]*\n"), "[TA9 Resp]\n");
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before it is read again.
    std::ofstream(host::iniFilePath) << text;
    host::readInitializationFile();
    EXPECT_EQ(get("TA9 Resp", "Air"), host::maxOutputLimitDefault("TA9 Resp", "Air"));
    // The 7 8 9 stored earlier is gone: the missing Air key makes the start write Bone afresh as
    // well.
    EXPECT_EQ(get("TA9 Resp", "Bone"), host::maxOutputLimitDefault("TA9 Resp", "Bone"));

    // The one reader: with its default, cut at blanks.
    put("TA1 Resp", "Bone", "10  20 30");
    // The two blanks after 10 do not produce an empty entry.
    EXPECT_EQ(host::readMaxOutputLimits("TA1 Resp", "Bone"), (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(host::readMaxOutputLimits("TA1 Resp", "Missing").size(), 0u);
    EXPECT_EQ(host::readMaxOutputLimits("TA2 Resp", "Nothing").size(), 0u);
    put("TA2 Resp", "Air", "");
    EXPECT_EQ(host::readMaxOutputLimits("TA2 Resp", "Air").size(), 14u);
}

TEST_F(Captions, TheEnvironmentSetsTheLevelStepAndThePatientResponseBox) {
    struct Case {
        float stored;
        float step;
        bool response;
    };
    // A stored step of 1 is raised to 5, while 2.5 and 5 are kept. These numbers are exact as
    // floats, so they can be compared for equality.
    for (const Case& c : {Case{1, 5, true}, Case{2.5f, 2.5f, false}, Case{5, 5, true}}) {
        SCOPED_TRACE(c.stored);
        host::audiometerSettings.defaultAmplitudeIncrement = c.stored;
        host::audiometerSettings.patientRspSwitch = c.response;
        // The third case logs the same step as the first, so an old call must not be able to
        // satisfy the check.
        f.log.calls.clear();
        auto w = load();
        EXPECT_EQ(host::audiometerSettings.defaultAmplitudeIncrement, c.step);
        // The first three characters of the number are the form used in the log: 5.000000 becomes
        // 5.0.
        EXPECT_TRUE(f.log.has("fillAmplitudeList cmbAmpL " + std::to_string(c.step).substr(0, 3)));
        // The levels run from 0 to 120: a step of 5 gives 25 entries and a step of 2.5 gives 49.
        EXPECT_EQ(w->cmbAmpR->count(), static_cast<int>(120 / c.step) + 1);
        EXPECT_EQ(w->PRCheckBox->isChecked(), c.response);
        // The box's handler did not run while the load filled it.
        host::audiometerSettings.patientRspSwitch = !c.response;
        // The box must change twice, since setting the state it already has sends no signal. The
        // setting starts out opposite to the box, so it ends up equal only if the handler writes
        // it.
        w->PRCheckBox->setChecked(!c.response);
        w->PRCheckBox->setChecked(c.response);
        EXPECT_EQ(host::audiometerSettings.patientRspSwitch, c.response);
    }
}

TEST_F(Captions, AnEnvironmentErrorIsReportedAndTheLoadGoesOn) {
    // The fake fails on the call whose log text is exactly this, here the filling of the left list
    // with step 5.
    f.log.failAt = "fillAmplitudeList cmbAmpL 5.0";
    auto w = load();
    EXPECT_EQ(messages(), std::vector<std::string>{"getAudioEnvironment_ERR: injected failure of fillAmplitudeList cmbAmpL 5.0"});
    // The flag must be cleared even after the error; left at -1, it would make switchView return
    // at once.
    EXPECT_EQ(host::moduleFlags.suppressControlEvents, 0);
    EXPECT_TRUE(f.log.has("placeGraphPositionLabels"));
}

TEST_F(Captions, TheWindowAsAClinicianSeesIt) {
    auto server = startNoah();
    // The birth date is counted back from today, so the client's age is the same on whatever day
    // the test runs.
    server->store().createClient({1234, "Ann", "Lee", std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) - std::chrono::days(900)});
    // The client is selected before the load, and the status bar is checked for the name
    // afterwards.
    server->store().select({1234, std::nullopt, std::nullopt, std::nullopt});
    auto w = load();
    w->grids().CrvGrid2.setTextMatrix(4, 1, "35");
    w->grids().CrvGrid2.setTextMatrix(4, 2, "50");
    w->grids().CrvGrid1.setTextMatrix(6, 4, "*70");
    w->grids().Grid3.setTextMatrix(4, 1, "25");
    w->show();
    // The tabs that hold the filled grids are shown in turn and a picture of each is kept.
    for (int tab : {0, 1, 2}) {
        w->SSTab1->setCurrentIndex(tab);
        screenshot(*w, "frmvelaud_tab" + std::to_string(tab));
    }
    EXPECT_TRUE(w->StatusBar1Panel1->text().startsWith("PATIENT: Ann Lee , "));
    // Every grid shows whole: its view is as large as its columns and rows.
    for (auto* v : {w->CrvGridHdr1View, w->CrvGrid1View, w->CrvGridHdr2View, w->CrvGrid2View, w->GridHdr3View, w->Grid3View}) {
        // The model's sizes are turned into pixels by the view before they are compared; a smaller
        // view would cut off or scroll its cells.
        EXPECT_GE(v->width(), v->pixels(v->model().totalColWidth())) << v->model().name();
        EXPECT_GE(v->height(), v->pixels(v->model().totalRowHeight())) << v->model().name();
    }
}
