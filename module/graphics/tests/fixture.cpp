/*
 * Implements the fakes that stand in for the window, the listening panel and the audiometer link,
 * and the fixture that wires them to one graphics object. The fakes write calls into text logs,
 * return values a test has set, and can raise a run-time error at a chosen operation. The window
 * fake also calls back into the graphics object, so a stored point or a changed box runs the real
 * drawing and click code. The fixture constructor first resets the global host state, then loads
 * the pictures and prepares the grids, and finally connects the fakes and surfaces.
 */
#include "fixture.h"

#include "graphics/curve_colors.h"

#include <fstream>

FakeWindow::FakeWindow() {
    static const char* const captions[] = {"Air - HTL", "Air - UCL", "Bone - HTL", "Aided", "Unaided", "Other"};
    for (int ear = 0; ear < 2; ++ear)
        for (int t = 0; t < 6; ++t) {
            // Boxes are created on first access and start ticked. The MQ7 set gets captions for
            // types 0 and 1 only.
            box(gfx::BoxSet::TAX, ear, t).caption = captions[t];
            if (t < 2) box(gfx::BoxSet::MQ7, ear, t).caption = captions[t];
        }
}

void FakeWindow::fail(const std::string& op) const {
    if (op == failOn) zam::runtime::raise(5, "injected failure in " + op);
}

void FakeWindow::storeMeasuredPoint(int16_t index, const std::string& level, int32_t& ear) {
    // Logged before the injected failure, so a test can see that the call arrived although neither
    // grid nor drawing was touched.
    calls.push_back("storeMeasuredPoint " + std::to_string(index) + " '" + level + "' " + std::to_string(ear));
    fail("storeMeasuredPoint");
    // The column follows from the ear's current curve type, so that type must be selected before a
    // point is stored.
    const auto cell = grids->cellOf(grids->currentCurveType[ear], static_cast<int16_t>(ear));
    cell.grid->setTextMatrix(grids->rowOfFrequencyIndex(index), cell.col, level);
    graphics->drawAudiometerGraphs(ear);
}

void FakeWindow::storeMeasuredPointMQ7(int16_t index, const std::string& level, int32_t& ear) {
    calls.push_back("storeMeasuredPointMQ7 " + std::to_string(index) + " '" + level + "' " + std::to_string(ear));
    fail("storeMeasuredPointMQ7");
    const int16_t t = grids->currentCurveType[ear];
    // Types other than 0 and 1 write nothing and redraw nothing, though the call is already in the
    // log.
    if (t != 0 && t != 1) return;
    const auto cell = grids->cellOf(t, static_cast<int16_t>(ear));
    cell.grid->setTextMatrix(grids->rowOfFrequencyIndex(index), cell.col, level);
    graphics->drawAudiometerGraphsMQ7(ear);
}

void FakeWindow::refreshCurveTypeSelection(int32_t ear) {
    calls.push_back("refreshCurveTypeSelection " + std::to_string(ear));
    const int16_t t = grids->currentCurveType[ear];
    // Falls back to type 0 when the ear's current type is not one of the two MQ7 types.
    if (t != 0 && t != 1) graphics->selectCurveType(ear, 0);
}

void FakeWindow::popupGraphMenu(int32_t ear) {
    currentEar = ear;
    calls.push_back("popupGraphMenu " + std::to_string(ear));
}

void FakeWindow::setReadout(gfx::GraphId g, const std::string& text) {
    // Raised before the text is stored, so the previous readout remains after a failure.
    fail("setReadout");
    readouts[g] = text;
}

bool FakeWindow::curveBoxValue(gfx::BoxSet s, int32_t ear, int16_t type) {
    fail("curveBoxValue");
    return box(s, ear, type).value;
}

void FakeWindow::setCurveBoxValue(gfx::BoxSet s, int32_t ear, int16_t type, bool value) {
    Box& b = box(s, ear, type);
    // Writing the same value raises no Click. This also ends the recursion when a click handler
    // writes the value back.
    if (b.value == value) return;
    // Stored before the handler runs, so a handler that reads the box sees the new value.
    b.value = value;
    // The box's Click, before the write returns.
    if (s == gfx::BoxSet::TAX) ear == 1 ? graphics->CrvLblL_Click(type) : graphics->CrvLblR_Click(type);
    else ear == 1 ? graphics->CrvLblMQ7L_Click(type) : graphics->CrvLblMQ7R_Click(type);
}

gfx::OleColor FakeWindow::curveBoxColor(gfx::BoxSet s, int32_t ear, int16_t type) {
    fail("curveBoxColor");
    return box(s, ear, type).color;
}

void FakeListening::updateCurrentEarLabels(int32_t ear) {
    // Unlike the window's point stores, this raises before logging, so a failed call leaves
    // neither a log entry nor a changed ear.
    if (failOn == "updateCurrentEarLabels") zam::runtime::raise(5, "injected failure");
    currentEar = ear;
    calls.push_back("updateCurrentEarLabels " + std::to_string(ear));
}

void FakeListening::selectComboItemByData(gfx::FrequencyList l, int32_t v) {
    calls.push_back("selectComboItemByData " + std::to_string(int(l)) + " " + std::to_string(v));
}

void FakeListening::setPanelRoutingForCurve(int16_t t, int32_t ear) {
    if (failOn == "setPanelRoutingForCurve") zam::runtime::raise(5, "injected failure");
    calls.push_back("setPanelRoutingForCurve " + std::to_string(t) + " " + std::to_string(ear));
}

void FakeListening::presentStimulusR(int32_t f, float level, gfx::GraphId g, int16_t column, double, int16_t index,
                                     bool) {
    // The level is cut to a whole number in the log, so 42.5 appears as 42. The x position and the
    // flash flag are not recorded.
    calls.push_back("presentStimulusR " + std::to_string(f) + " " + std::to_string(int(level)) + " " +
                    std::to_string(int(g)) + " " + std::to_string(column) + " " + std::to_string(index));
}

void FakeListening::presentStimulusMQ7(int32_t f, float level, gfx::GraphId g, int16_t column, double, int16_t index,
                                       bool, int32_t ear) {
    calls.push_back("presentStimulusMQ7 " + std::to_string(f) + " " + std::to_string(int(level)) + " " +
                    std::to_string(int(g)) + " " + std::to_string(column) + " " + std::to_string(index) + " " +
                    std::to_string(ear));
}

void FakeListening::setStimulusStateText(int32_t ear, const std::string& t) {
    calls.push_back("state " + std::to_string(ear) + " " + t);
}

void FakeListening::setResponseButton(int32_t ear, bool pressed) {
    calls.push_back("responseButton " + std::to_string(ear) + " " + (pressed ? "1" : "0"));
    // Runs on a press only and after the log entry, which lets a test act while the button counts
    // as pressed.
    if (pressed && onResponseButton) onResponseButton(ear);
}

int16_t FakeLink::presentAudiometerStimulus(int32_t f, float level, int16_t channel) {
    calls.push_back("presentAudiometerStimulus " + std::to_string(f) + " " + std::to_string(int(level)) + " " +
                    std::to_string(channel));
    return presentResult;
}

void FakeLink::setOutputDestination(int32_t ear, int32_t d) {
    // There are two destinations, so the ear must be 0 or 1.
    destinations[ear] = d;
    calls.push_back("setOutputDestination " + std::to_string(ear) + " " + std::to_string(d));
}

GraphicsTest::GraphicsTest() {
    setenv("ZAM_HOME", ZAM_BUILD_DIR, 1);
    zam::host::setModulePaths();
    zam::host::iniFilePath = (dir / "KorvaNoahLinkREG_Std.ini").string();
    // These globals outlive a single test, and tests change them, so each one is put back to a
    // known state here.
    zam::host::moduleFlags.reset();
    zam::host::audiometerSettings = {};
    // A reference, not a copy: the assignments below change the global settings themselves.
    auto& s = zam::host::audiometerSettings;
    s.showGraphLines = s.showGraphSymbols = true;
    s.symbolStandard = 1;
    s.speechDefaultSRTOrigin = 30;
    s.defaultAmplitudeIncrement = 5;
    zam::host::symbolPictures = {};
    zam::host::ProjectLOAD();
    // Comes after symbolStandard is set, because the symbol set is chosen from these settings.
    zam::host::changeAudiometricSymbols(s);
    gfx::frequencySelection = {};
    grids.Audio_PrepareGrids();

    // The fake window uses both pointers without a null check, so they are set before it is handed
    // to the graphics object.
    window.grids = &grids;
    window.graphics = &graphics;
    const auto right = gfx::LoadCurveColors(6, 17), left = gfx::LoadCurveColors(6, 18);
    for (int t = 0; t < 6; ++t) {
        window.box(gfx::BoxSet::TAX, 0, t).color = static_cast<gfx::OleColor>(right[t]);
        window.box(gfx::BoxSet::TAX, 1, t).color = static_cast<gfx::OleColor>(left[t]);
        if (t < 2) {
            window.box(gfx::BoxSet::MQ7, 0, t).color = static_cast<gfx::OleColor>(right[t]);
            window.box(gfx::BoxSet::MQ7, 1, t).color = static_cast<gfx::OleColor>(left[t]);
        }
    }
    graphics.setWindow(&window);
    graphics.setListening(&listening);
    graphics.setLink(&link);
    const int16_t W = gfx::graphScaleWidth();
    for (int g = 1; g <= 7; ++g) {
        // No surface exists for this graph, so surface(CrvGrpT) would dereference a null pointer.
        if (g == gfx::CrvGrpT) continue;
        // Every graph gets the same pixel size, 3804 / 15 = 253, which lets tests compare the
        // images of different graphs directly.
        surfaces[g] = std::make_unique<gfx::PictureSurface>(kGraphPx, kGraphPx, gfx::audiogramTransform(kGraphPx, kGraphPx, W));
        graphics.setSurface(static_cast<gfx::GraphId>(g), surfaces[g].get());
    }
    speech = std::make_unique<gfx::PictureSurface>(kSpeechWPx, kSpeechHPx, gfx::speechTransform(kSpeechWPx, kSpeechHPx),
                                                   gfx::kWhite);
    graphics.setSpeechSurface(speech.get());
    fillLists();
}

GraphicsTest::~GraphicsTest() { unsetenv("ZAM_HOME"); }

void GraphicsTest::fillLists() {
    for (const auto l : {gfx::PanelList::cmbAmpL, gfx::PanelList::cmbAmpR, gfx::PanelList::cmbAmpMQ7L,
                         gfx::PanelList::cmbAmpMQ7R})
        gfx::fillAmplitudeList(*window.levelList(l), 5);
}

std::string GraphicsTest::writeIni(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Earlier content is replaced, and binary mode keeps line ends as given.
    std::ofstream(zam::host::iniFilePath, std::ios::binary) << text;
    return zam::host::iniFilePath;
}

std::vector<std::string> GraphicsTest::messageTexts() {
    std::vector<std::string> out;
    for (const auto& m : ui.messages().shown) out.push_back(m.text);
    return out;
}

void GraphicsTest::screenshot(const QImage& image, const std::string& name) {
    // Without the variable this does nothing, so ordinary runs write no images.
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    image.save(QString::fromStdString(std::string(ZAM_BUILD_DIR) + "/" + name));
}
