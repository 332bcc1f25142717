#pragma once
// What the curve, table and notes tests share: a pictures folder of small pictures in pure
// colours, the window's data objects filled with a distinct value in every cell and box, a
// fake of the window's graphs (curve boxes, speech label colours), and the page as a driver
// sets it up.
#include "reports/report_context.h"
#include "print/printers.h"
#include "reports/report_page.h"

#include "audiogram/current_ear.h"
#include "audiogram/data_grids.h"
#include "audiogram/pure_tone_average.h"
#include "audiogram/real_ear_values.h"
#include "audiogram/recd_redd_boxes.h"
#include "audiogram/session_entries.h"
#include "audiogram/speech_entries.h"
#include "graphics/seams.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"
#include "testing/temp_dir.h"

#include <QColor>
#include <QImage>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zam::reports::test {

// The window's curve boxes and speech labels; `failing` makes every answer raise.
struct FakeGraphs : graphics::WindowSeam {
    std::array<std::array<bool, 6>, 2> ticked{};
    std::array<std::array<graphics::OleColor, 6>, 2> colours{};
    std::array<std::array<std::string, 6>, 2> captions;
    std::array<graphics::OleColor, 4> speechColours{0x0000FFu, 0xFF0000u, 0x000000u, 0x008000u};
    bool failing = false;

    FakeGraphs() {
        const char* names[6] = {"Air HTL", "Air UCL", "Bone HTL", "Aided", "Unaided", "Other"};
        for (int e = 0; e < 2; ++e)
            for (int t = 0; t < 6; ++t) {
                ticked[e][t] = true;
                // Right-ear curves in reds, left-ear in blues (&H00BBGGRR), each its own.
                colours[e][t] = e == 0 ? graphics::OleColor(0x0000FF - 0x20 * t) : graphics::OleColor(0xFF0000 - 0x200000 * t);
                captions[e][t] = std::string(e == 0 ? "R " : "L ") + names[t];
            }
    }
    void check() {
        if (failing) runtime::raise(runtime::err::InvalidProcedureCall, "The graphs are gone");
    }
    bool curveBoxValue(graphics::BoxSet, int32_t ear, int16_t type) override {
        check();
        return ticked.at(ear).at(type);
    }
    graphics::OleColor curveBoxColor(graphics::BoxSet, int32_t ear, int16_t type) override {
        check();
        return colours.at(ear).at(type);
    }
    std::string curveBoxCaption(graphics::BoxSet, int32_t ear, int16_t type) override {
        check();
        return captions.at(ear).at(type);
    }
    graphics::OleColor speechLabelColor(int condition) override {
        check();
        return speechColours.at(condition);
    }
};

// The window's data objects as the loaded window holds them.
struct WindowObjects {
    audiogram::AudiogramDataGrids grids;
    audiogram::SpeechEntries speech;
    audiogram::PureToneAverages averages;
    audiogram::NoteEntries notes;
    audiogram::TaxPanelEntries panel;
    audiogram::RecdReddBoxes recdBoxes;
    audiogram::RealEarValues realEar;
    audiogram::CurrentEar ear;
    noahdata::SessionWindowData data{grids, speech, averages, notes, panel, recdBoxes, realEar, ear};
};

} // namespace zam::reports::test

namespace zam::reports::test {

// A fresh module folder whose "Pictures" hold a small picture in a pure colour for every
// symbol file name, the symbol sets loaded from it, the window objects and graphs in the
// report context, graph lines off and symbols on.
class ReportFixture {
public:
    explicit ReportFixture(int32_t symbolStandard = 1);
    ~ReportFixture();

    testing::TempDir home;
    WindowObjects win;
    // What the fixture changes of the module's state, put back when it goes.
    std::optional<std::string> homeBefore;
    host::SymbolPictures picturesBefore = host::symbolPictures;
    host::AudiometricSettings settingsBefore = host::audiometerSettings;
    FakeGraphs graphs;

    // The colour of a picture file of the folder.
    QColor colourOf(const std::string& fileName) const;
    std::string picture(const std::string& fileName) const;
    void removePicture(const std::string& fileName);
    void useSymbolStandard(int32_t standard);

    // A distinct value in every cell of the ear grids and the sound-field grid, every speech
    // box, both notes and every chooser.
    void fillEverything();
};

// The value the filled window holds in speech threshold box i: two digits, no multiple of 10
// (which the scales print).
std::string speechBoxValue(int i);

// Pages set up as the drivers set them, with the report context's geometry.
std::unique_ptr<ReportPage> onePagePage(std::shared_ptr<print::Printer> printer, int16_t paper = 1);
std::unique_ptr<ReportPage> speechPage(std::shared_ptr<print::Printer> printer, int16_t paper = 1);
std::unique_ptr<ReportPage> audiogramsPage(std::shared_ptr<print::Printer> printer, int16_t paper = 1);

// The rendering's pixel at a page point, and colours within the JPEG pictures' tolerance.
QColor pixelAt(const QImage& rendering, const ReportPage& page, double x, double y, int dpi);
bool near(QColor a, QColor b);
QColor andOf(QColor a, QColor b);

} // namespace zam::reports::test
