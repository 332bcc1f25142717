// Every error trap's text on an injected failure.
#include "fixture.h"

#include "host/error_report.h"
#include "ui/message_box.h"

using namespace zam::graphics;

namespace {

// A message box that fails to ask a question and records the reports.
struct ThrowingBox : zam::ui::MessageBox {
    std::vector<std::string> reports;
    int show(const std::string& text, int, const std::string&) override {
        // Just the question raises. The trap's own report comes through this same method and has
        // to get past this line to be recorded.
        if (text.rfind("Do you want", 0) == 0) zam::runtime::raise(5, "box failed");
        reports.push_back(text);
        return zam::ui::mb::OK;
    }
};

} // namespace

class Traps : public GraphicsTest {
protected:
    // Makes the window operation named by failOn raise while f runs, and returns the messages
    // shown. Earlier messages are cleared first, so each result belongs to one call. An empty name
    // injects nothing into the window, which lets a test fail the listening fake instead.
    std::vector<std::string> run(const std::string& failOn, const std::function<void()>& f) {
        ui.messages().shown.clear();
        window.failOn = failOn;
        f();
        window.failOn.clear();
        return messageTexts();
    }
    // 3175 is the scale width of the TAX graph surfaces, so this x lies on the 1000 Hz line.
    double x1000() { return xOfFrequency(3175, 1000); }
    // The report ends with the error's description.
    static std::string injected(const std::string& op) { return "injected failure in " + op; }
};

TEST_F(Traps, DrawingTraps) {
    using V = std::vector<std::string>;
    // One call gives two reports: buildSymbolOverlapMap first, then the drawing method that uses
    // it, each with its own prefix and the same description.
    EXPECT_EQ(run("curveBoxValue", [&] { graphics.drawAudiometerGraphs(0); }),
              (V{"buildSymbolOverlapMap_ERR" + injected("curveBoxValue"), "drawAudiometerGraphs_ERR" + injected("curveBoxValue")}));
    EXPECT_EQ(run("curveBoxValue", [&] { graphics.drawAudiometerGraphsMQ7(1); }),
              (V{"buildSymbolOverlapMap_ERR" + injected("curveBoxValue"), "drawAudiometerGraphsMQ7_ERR" + injected("curveBoxValue")}));
    // Failing at the colour rather than at the box value gives a single report, from the curve
    // method itself.
    EXPECT_EQ(run("curveBoxColor", [&] { graphics.drawAUDIOCurveGeneric(0, 0, GraphPair::TAX); }),
              (V{"drawAUDIOCurveGeneric_ERROR: " + injected("curveBoxColor")}));
    EXPECT_EQ(run("curveBoxColor", [&] { graphics.drawAUDIOCurveGenericMQ7(1, 0); }),
              (V{"drawAUDIOCurveGenericMQ7_ERROR: " + injected("curveBoxColor")}));
    EXPECT_EQ(run("speechCurveShown", [&] { graphics.drawSpeechogramCurveGeneric(2); }),
              (V{"drawSpeechogramCurveGeneric_ERROR: " + injected("speechCurveShown")}));
    EXPECT_EQ(zam::host::PointerDepth(), -1); // the report emptied the pointer stack
    // run() clears messages at its start, not at its end, so those of the last call are still here
    // to inspect.
    EXPECT_FALSE(ui.messages().shown.empty());
    EXPECT_EQ(ui.messages().shown.back().caption, zam::host::kModuleTitle);
}

TEST_F(Traps, ScreenAndDeletionTraps) {
    // The grids fail at the first write: clearing the screen reports.
    window.failOn.clear();
    // Overrides a single step of the screen clearing. It shares the fixture's grids and graphics,
    // so everything else behaves as with the normal window.
    struct FailingWindow : FakeWindow {
        void clearSessionBoxes() override { zam::runtime::raise(5, "boxes"); }
    } failing;
    failing.grids = &grids;
    failing.graphics = &graphics;
    graphics.setWindow(&failing);
    graphics.ClearAudiogramScreen();
    EXPECT_EQ(messageTexts(), (std::vector<std::string>{"ClearAudiogramScreen_Error: boxes"}));
    // The deletions below need the normal window again, and `failing` lives no longer than this
    // test.
    graphics.setWindow(&window);

    // Held by a shared pointer so that its reports can still be read after the old box is put
    // back.
    auto box = std::make_shared<ThrowingBox>();
    auto old = zam::ui::setMessageBox(box);
    // Both deletions ask for confirmation first; the failing question must end in a report, not in
    // an error that leaves the method.
    graphics.Audio_DelAll();
    graphics.Audio_DelAllLEFT();
    zam::ui::setMessageBox(old);
    EXPECT_EQ(box->reports, (std::vector<std::string>{"Audio_DelAll_Error: box failed", "Audio_DelAllLEFT_Error: box failed"}));
}

TEST_F(Traps, HandlerTrapsShowTheErrorNumber) {
    using V = std::vector<std::string>;
    const float x = float(x1000());
    for (const GraphId g : {CrvGrpL, CrvGrpR, CrvGrpLmq7, crvGrpRmq7}) {
        const std::string name = g == CrvGrpL ? "CrvGrpL" : g == CrvGrpR ? "CrvGrpR" : g == CrvGrpLmq7 ? "CrvGrpLmq7" : "crvGrpRmq7";
        // The TAX and MQ7 graphs store through different window methods, and the mouse-up report
        // of the MQ7 graphs carries no graph name. For CrvGrpL it begins "CrvGrpL_MouseUp_ERROR:
        // ", for CrvGrpLmq7 just "MouseUp_ERROR: ".
        const bool tax = g == CrvGrpL || g == CrvGrpR;
        // With the error's number and description.
        const std::string number = "5. injected failure in ";
        const std::string store = tax ? "storeMeasuredPoint" : "storeMeasuredPointMQ7";
        // A left press (button 1) reaches the storing of the point, the release of the right
        // button (2) the readout, and a move without a button the showing of the readout. Each
        // fails at its own operation, so each gives exactly one report.
        EXPECT_EQ(run(store, [&] { graphics.graphMouseDown(g, 1, 0, x, 40); }),
                  (V{name + "_MouseDown_ERROR: " + number + store}));
        EXPECT_EQ(run("setReadout", [&] { graphics.graphMouseUp(g, 2, 0, x, 40); }),
                  (V{(tax ? name + "_MouseUp_ERROR: " : std::string("MouseUp_ERROR: ")) + number + "setReadout"}));
        EXPECT_EQ(run("showReadout", [&] { graphics.graphMouseMove(g, 0, 0, x, 40); }),
                  (V{name + "_MouseMove_ERROR: " + number + "showReadout"}));
        EXPECT_EQ(ui.messages().shown.back().style, 0);
    }
    // From here the reports hold the description without the error number. The listening fake's
    // description names no operation, unlike the window's.
    listening.failOn = "setPanelRoutingForCurve";
    EXPECT_EQ(run("", [&] { graphics.CrvLblL_Click(1); }), (V{"CrvLblL_Click_ERR: injected failure"}));
    EXPECT_EQ(run("", [&] { graphics.CrvLblR_Click(1); }), (V{"CrvLblR_Click_ERR: injected failure"}));
    listening.failOn = "updateCurrentEarLabels";
    // -1 is neither ear, so the left click below does not find its ear already current.
    listening.currentEar = -1;
    EXPECT_EQ(run("", [&] { graphics.CrvLblMQ7L_Click(0); }), (V{"CrvLblMQ7L_Click_ERR: injected failure"}));
    EXPECT_EQ(run("", [&] { graphics.CrvLblMQ7R_Click(0); }), (V{"CrvLblMQ7R_Click_ERR: injected failure"}));
    // The remaining cases fail in the window alone.
    listening.failOn.clear();
    EXPECT_EQ(run("setSendAudiogramCaption", [&] { graphics.CrvLblL_MouseDown(0, 2, 0, 0, 0); }),
              (V{"CrvLblL_MouseDown_ERR: " + injected("setSendAudiogramCaption")}));
    EXPECT_EQ(run("setSendAudiogramCaption", [&] { graphics.CrvLblR_MouseDown(2, 2, 0, 0, 0); }),
              (V{"CrvLblR_MouseDown_ERR: " + injected("setSendAudiogramCaption")}));
}
