/*
 * Builds the surroundings in which report blocks can be tested without a real window: a folder of
 * single-coloured symbol pictures, window data with known values, and pages scaled as for each
 * report. A ReportFixture comes first, because it points the shared report context at its own
 * window objects and graphs; fillEverything then supplies the data. One of the page functions
 * follows, returning a page and replacing the geometry in that same context, so only the page made
 * last matches it. After drawing, pixelAt, near and andOf compare the rendering with the picture
 * colours. The destructor puts the changed module state back, so the fixture must outlive all
 * drawing that uses the context.
 */
#include "ear_fixture.h"

#include "fixture.h"

#include "graphics/scales.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zam::reports::test {

namespace {

namespace fs = std::filesystem;

// Every symbol file name of both sets, the shared ones and the report's own, with a colour
// of its own where the tests tell pictures apart (right ear warm, left ear cold).
const std::vector<std::pair<std::string, QColor>>& pictureColours() {
    // Each channel is 0, 128 or 255, which keeps different colours far enough apart for near().
    // Some colours occur twice, such as pure red for OSymbol.bmp and British_AC_R.bmp, so a colour
    // does not by itself identify a file.
    static const std::vector<std::pair<std::string, QColor>> list = {
        {"OSymbol.bmp", QColor(255, 0, 0)},          {"XSymbol.bmp", QColor(0, 0, 255)},
        {"ucgen.bmp", QColor(128, 0, 0)},            {"kare.bmp", QColor(0, 0, 128)},
        {"kucuktur.bmp", QColor(128, 0, 255)},       {"buyuktur.bmp", QColor(0, 255, 255)},
        {"AyirR.bmp", QColor(128, 0, 128)},          {"AyirL.bmp", QColor(0, 128, 128)},
        {"UpperLimitSym.GIF", QColor(128, 128, 128)}, {"U.gif", QColor(128, 128, 128)},
        {"NOhtlAR.bmp", QColor(255, 128, 0)},        {"NOhtlAL.bmp", QColor(0, 128, 255)},
        {"NOhtlBR.bmp", QColor(255, 128, 128)},      {"NOhtlBL.bmp", QColor(128, 128, 255)},
        {"NOMskAR.bmp", QColor(255, 0, 128)},        {"NOMskAL.bmp", QColor(128, 0, 255)},
        {"NOMskBR.bmp", QColor(128, 0, 0)},          {"NOMskBL.bmp", QColor(0, 0, 128)},
        {"NoRspUpperLimitSym.bmp", QColor(0, 0, 0)},
        {"British_AC_R.bmp", QColor(255, 0, 0)},     {"British_AC_L.bmp", QColor(0, 0, 255)},
        {"British_BC_R.bmp", QColor(255, 0, 255)},   {"British_BC_L.bmp", QColor(0, 255, 255)},
        {"British_UL_R.bmp", QColor(255, 128, 255)}, {"British_UL_L.bmp", QColor(128, 255, 255)},
        {"British_NoRspAirR.bmp", QColor(255, 128, 0)}, {"British_NoRspAirL.bmp", QColor(0, 128, 255)},
        {"British_BC_NoRspR.bmp", QColor(255, 128, 128)}, {"British_BC_NoRspL.bmp", QColor(128, 128, 255)},
        {"British_NoRspAirMaskR.bmp", QColor(255, 0, 128)}, {"British_NoRspAirMaskL.bmp", QColor(128, 0, 255)},
        {"British_NoRspBoneMaskR.bmp", QColor(128, 0, 0)}, {"British_NoRspBoneMaskL.bmp", QColor(0, 0, 128)},
        {"British_ULNoRspR.bmp", QColor(0, 0, 0)},   {"British_ULNoRspL.bmp", QColor(0, 0, 0)},
        {"NoRespGenericR.bmp", QColor(255, 128, 0)}, {"NoRespGenericL.bmp", QColor(0, 128, 255)},
        {"NOResp.bmp", QColor(0, 0, 0)},             {"SpeakerOutputNoResp.bmp", QColor(0, 0, 0)},
        {"AidedNoResponse.bmp", QColor(0, 0, 0)},
        {"AidedR.bmp", QColor(255, 255, 0)},         {"AidedL.bmp", QColor(0, 255, 0)},
        {"SpeakerOutputSym.bmp", QColor(128, 128, 0)},
        {"otherR.bmp", QColor(255, 0, 128)},         {"otherL.bmp", QColor(0, 128, 0)},
        {"TargetR.bmp", QColor(0, 0, 0)},            {"TargetL.bmp", QColor(0, 0, 0)},
        {"AidedOnePageR.bmp", QColor(255, 128, 0)},  {"AidedOnePageL.bmp", QColor(0, 128, 255)},
        {"UpperLimitSymOnePageR.bmp", QColor(255, 0, 128)}, {"UpperLimitSymOnePageL.bmp", QColor(0, 255, 128)},
        {"SpeechogramRIGHTsym.bmp", QColor(255, 128, 0)}, {"SpeechogramLEFTsym.bmp", QColor(0, 128, 255)},
        {"SpeechogramBINsym.bmp", QColor(128, 0, 128)}, {"SpeechogramUNAIDEDsym.bmp", QColor(128, 128, 0)},
    };
    return list;
}

constexpr int kPictureSize = 12; // pixels: 9 points at the screen's 96 per inch

// Rounds to one decimal as in the expected geometry: 2100 / 1.3 = 1615.38 becomes 1615.4.
double oneDecimal(double v) { return std::round(v * 10) / 10; }
// Height to width of the sheet, roughly. Paper code 9 (A4) gives 1.4; every other code is treated
// like Letter.
double ratioOf(int16_t paper) { return paper == 9 ? 1.4 : 1.3; }

// Upright page with a scale of 1000 by 1000 whatever the paper, so a unit across is shorter than a
// unit down by about ratioOf(paper).
std::unique_ptr<ReportPage> portrait(std::shared_ptr<print::Printer> printer, int16_t paper) {
    auto page = std::make_unique<ReportPage>(std::move(printer));
    page->setPaperSize(paper);
    page->setOrientation(1);
    page->setScaleWidth(1000);
    page->setScaleHeight(1000);
    page->setScaleTop(0);
    page->setScaleLeft(0);
    return page;
}

} // namespace

// The integer division adds one more at i = 9 and at i = 18, which steps over 20 and 30: i = 8
// gives 19, i = 9 gives 21.
std::string speechBoxValue(int i) { return std::to_string(11 + i + i / 9); } // 11..19, 21..29, 31..34

// The order matters: the pictures must be on disk and ZAM_HOME must name their folder before the
// paths are set and the symbols loaded. The earlier pictures and settings are already saved by
// then, since the member initialisers run before this body.
ReportFixture::ReportFixture(int32_t symbolStandard) {
    const fs::path folder = home / "Pictures";
    fs::create_directories(folder);
    for (const auto& [name, colour] : pictureColours()) {
        QImage img(kPictureSize, kPictureSize, QImage::Format_RGB32);
        img.fill(colour);
        // The format is given explicitly because Qt would otherwise choose it by the extension,
        // and it cannot write the .gif names in the list.
        img.save(QString::fromStdString((folder / name).string()), "BMP");
    }
    // Copied into a string at once, as setenv may invalidate the pointer that getenv returned. It
    // stays empty if the variable was not set.
    if (const char* h = std::getenv("ZAM_HOME")) homeBefore = h;
    setenv("ZAM_HOME", home.path().c_str(), 1);
    host::setModulePaths();
    host::ProjectLOAD();
    useSymbolStandard(symbolStandard);
    host::audiometerSettings.showGraphSymbols = true;
    host::audiometerSettings.showGraphLines = false;
    // Column 0 of all three grids holds the frequency of each of the 13 rows.
    for (auto* g : {&win.grids.CrvGrid1, &win.grids.CrvGrid2, &win.grids.Grid3})
        for (int r = 0; r < 13; ++r) g->setTextMatrix(r, 0, std::to_string(host::audiometricFrequencies[r]));
    ReportContext& ctx = reportContext();
    ctx.window = &win.data;
    ctx.graphs = &graphs;
    // Forgets pictures kept from an earlier test, whose folder is gone.
    ctx.pictures.clear();
    ctx.texts = {};
}

// The context outlives the fixture, so its pointers to the members are cleared before those are
// destroyed.
ReportFixture::~ReportFixture() {
    ReportContext& ctx = reportContext();
    ctx.window = nullptr;
    ctx.graphs = nullptr;
    ctx.pictures.clear();
    // An unset variable is removed again, not left behind as an empty one.
    if (homeBefore) setenv("ZAM_HOME", homeBefore->c_str(), 1);
    else unsetenv("ZAM_HOME");
    // Needs the restored ZAM_HOME, so it comes after it; otherwise the paths would still lead to
    // the temporary folder.
    host::setModulePaths();
    host::symbolPictures = picturesBefore;
    host::audiometerSettings = settingsBefore;
}

// The setting alone does not exchange the pictures; the call applies it. Tests can use this to
// switch sets halfway.
void ReportFixture::useSymbolStandard(int32_t standard) {
    host::audiometerSettings.symbolStandard = standard;
    host::changeAudiometricSymbols(host::audiometerSettings);
}

QColor ReportFixture::colourOf(const std::string& fileName) const {
    for (const auto& [name, colour] : pictureColours())
        if (name == fileName) return colour;
    // White stands for an unknown name: no picture in the list has it.
    return QColor(Qt::white);
}

std::string ReportFixture::picture(const std::string& fileName) const { return (home / "Pictures" / fileName).string(); }

// The kept pictures are dropped as well, or a copy loaded earlier could hide that the file is
// gone.
void ReportFixture::removePicture(const std::string& fileName) {
    fs::remove(home / "Pictures" / fileName);
    reportContext().pictures.clear();
}

// Uses values that can be calculated from row and column, so a test can tell which cell a printed
// number came from.
void ReportFixture::fillEverything() {
    auto& g = win.grids;
    for (int r = 0; r < 13; ++r) {
        const auto level = [](int v) { return std::to_string(v); };
        g.CrvGrid2.setTextMatrix(r, 1, level(20 + 5 * r));
        // A single filled row, row 3 here and row 4 in CrvGrid1, with a value that differs from
        // column 1 of its row: 45 against 35.
        g.CrvGrid2.setTextMatrix(r, 2, r == 3 ? "45" : "");
        g.CrvGrid2.setTextMatrix(r, 3, level(100 + 5 * (r % 3)));
        g.CrvGrid1.setTextMatrix(r, 1, level(25 + 5 * r));
        g.CrvGrid1.setTextMatrix(r, 2, r == 4 ? "50" : "");
        g.CrvGrid1.setTextMatrix(r, 3, level(105 + 5 * (r % 2)));
        // Columns 4 and 5 are filled for the first nine rows only.
        if (r <= 8) {
            g.CrvGrid2.setTextMatrix(r, 4, level(10 + 5 * r));
            g.CrvGrid2.setTextMatrix(r, 5, r == 2 ? "30" : "");
            g.CrvGrid1.setTextMatrix(r, 4, level(5 + 5 * r));
        }
        // Columns 1 and 2, 4 and 5, 7 and 8 form pairs whose two values lie 2 or 3 apart in each
        // row; columns 3 and 6 stay untouched.
        g.Grid3.setTextMatrix(r, 1, level(30 + 3 * r));
        g.Grid3.setTextMatrix(r, 2, level(33 + 3 * r));
        g.Grid3.setTextMatrix(r, 4, level(50 + 2 * r));
        g.Grid3.setTextMatrix(r, 5, level(53 + 2 * r));
        g.Grid3.setTextMatrix(r, 7, level(4 * r));
        g.Grid3.setTextMatrix(r, 8, level(2 + 4 * r));
    }
    // No-response points.
    g.CrvGrid2.setTextMatrix(12, 1, "*100");
    // Must follow the loop, which has put a plain 85 (25 + 5 * 12) into this cell.
    g.CrvGrid1.setTextMatrix(12, 1, "*105");

    auto& s = win.speech;
    for (int c = 0; c < audiogram::condition::Count; ++c)
        for (int r = 0; r < audiogram::kSpeechRows; ++r) {
            // Each condition keeps its rows in one flat list, three boxes to a row. Condition 1,
            // row 2 gets "712", "812" and "32.5" in boxes 6, 7 and 8.
            s.speechTxt[c][3 * r] = "7" + std::to_string(c) + std::to_string(r);
            s.speechTxt[c][3 * r + 1] = "8" + std::to_string(c) + std::to_string(r);
            s.speechTxt[c][3 * r + 2] = std::to_string(10 + 10 * r + 2 * c) + ".5";
        }
    for (int r = 0; r < audiogram::kSpeechRows; ++r) s.selectRowLevel(r, 20 + 10 * r);
    for (int i = 0; i < 22; ++i) s.spcTxt1[i] = speechBoxValue(i);
    for (int i = 0; i < 8; ++i) {
        s.spcDiscTxt1[i] = std::to_string(61 + i);
        s.spcDiscTxt2[i] = std::to_string(71 + i);
        s.SrtWLCmb[i] = static_cast<int16_t>(i);
        // Runs through 0 to 3 twice, while the chooser above takes a different entry in each of
        // the eight rows.
        s.SrtOutputCmb[i] = static_cast<int16_t>(i % 4);
    }
    // Two flags per test, aided first and unaided second.
    s.dscrAidCond = {false, true, true, false}; // test I unaided, test II aided
    s.SSCheckWN1 = {false, true};
    s.spcCrvChk = {true, true, true, true};
    win.notes.notesText = {"RightNote tinnitus reported", "LeftNote pressure felt"};
    // The four series start 20 apart, and .25 is exact in binary, so no rounding blurs the
    // comparison.
    for (size_t i = 0; i < audiogram::kRealEarFrequencies; ++i) {
        win.realEar.RECDValues[0][i] = 1.25 + double(i);
        win.realEar.RECDValues[1][i] = 21.25 + double(i);
        win.realEar.REDDValues[0][i] = 41.25 + double(i);
        win.realEar.REDDValues[1][i] = 61.25 + double(i);
    }
}

std::unique_ptr<ReportPage> onePagePage(std::shared_ptr<print::Printer> printer, int16_t paper) {
    auto page = portrait(std::move(printer), paper);
    const double r = ratioOf(paper);
    ReportGeometry& g = reportContext().geometry;
    // Resets the whole geometry first, so no edge of a previously made page survives.
    g = {};
    // The width is multiplied by the ratio to make up for the narrower horizontal units: 400 * 1.3
    // = 520 across looks about as long as 400 down.
    g.audGraph1Left = 50, g.audGraph1Right = 50 + 400 * r, g.audGraph1Top = 100, g.audGraph1Bottom = 500;
    g.audGraph2Left = 50, g.audGraph2Right = oneDecimal(50 + 2.4 * 200 * r), g.audGraph2Top = 720, g.audGraph2Bottom = 920;
    g.speechGraphLeft = 50, g.speechGraphRight = g.audGraph2Right, g.speechGraphTop = 720, g.speechGraphBottom = 920;
    g.graphLevelLow = -20, g.graphLevelHigh = 120;
    g.squareScaleHeight = oneDecimal(1000 / r);
    return page;
}

std::unique_ptr<ReportPage> speechPage(std::shared_ptr<print::Printer> printer, int16_t paper) {
    auto page = portrait(std::move(printer), paper);
    ReportGeometry& g = reportContext().geometry;
    g = {};
    // The same edges for both papers; only the sheet differs.
    g.speechGraphLeft = 80, g.speechGraphRight = 860, g.speechGraphTop = 150, g.speechGraphBottom = 400;
    g.graphLevelLow = 0, g.graphLevelHigh = 100;
    return page;
}

std::unique_ptr<ReportPage> audiogramsPage(std::shared_ptr<print::Printer> printer, int16_t paper) {
    auto page = std::make_unique<ReportPage>(std::move(printer));
    page->setPaperSize(paper);
    const double r = ratioOf(paper);
    // The height follows from the width, so that a unit is about equally long both ways: 1615.4
    // for Letter, 1500 for A4.
    const double square = oneDecimal(2100 / r);
    page->setOrientation(2);
    page->setScaleWidth(2100);
    page->setScaleHeight(square);
    page->setScaleTop(0);
    page->setScaleLeft(0);
    ReportGeometry& g = reportContext().geometry;
    g = {};
    g.squareScaleHeight = square;
    g.audGraph1Top = g.audGraph2Top = 200;
    g.audGraph1Bottom = g.audGraph2Bottom = 1000;
    // On A4 the left graph spans 100 to 900 and, after the gap of 80, the right one 980 to 1780.
    g.audGraph1Left = square / 15, g.audGraph1Right = g.audGraph1Left + 800;
    g.audGraph2Left = g.audGraph1Right + 80, g.audGraph2Right = g.audGraph2Left + 800;
    g.graphLevelLow = -20, g.graphLevelHigh = 120;
    return page;
}

// Goes from page units to points, adds the unprintable margin, then scales by dpi / 72: a point
// 100 from the edge is pixel 200 at 144 dpi. The dpi must be the one the image was rendered with.
QColor pixelAt(const QImage& rendering, const ReportPage& page, double x, double y, int dpi) {
    const QPointF p = (printableOrigin(page) + page.toPoints(x, y)) * (dpi / 72.0);
    return rendering.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

// The limit of 60 is just under half the 127 between neighbouring channel values, so no pixel can
// be near two different list colours.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 && std::abs(a.blue() - b.blue()) < 60;
}

// The colour expected where pictures are combined bit by bit: white leaves the other colour as it
// is, while pure red with pure blue gives black.
QColor andOf(QColor a, QColor b) { return QColor(a.red() & b.red(), a.green() & b.green(), a.blue() & b.blue()); }

} // namespace zam::reports::test
