// A close that the host asks for while the test is being saved, in the module program: the save's
// box stays open (as a clinician leaves it) while the host window is closed or a SIGTERM comes.
#include "app/document.h"
#include "app/run.h"
#include "demo_client_program.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"

#include "host/module_flags.h"
#include "ui/message_box.h"
#include "ui/scripted.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zam;

namespace {

using namespace zam::apptest;

constexpr const char* kSaved = "AUDIO session has been saved to NOAH Database.";
constexpr const char* kSaveQuestion = "Do you want to save the changes?";

// Message boxes answered with their default button, but No to the close's question about saving;
// while the save's box is open, `whileOpen` runs, and every box shown meanwhile stands over it.
class SaveBoxHeldOpen : public ui::MessageBox {
public:
    std::vector<std::string> shown, overTheSave;
    std::function<void()> whileOpen;

    int show(const std::string& text, int style, const std::string&) override {
        shown.push_back(text);
        if (open_) overTheSave.push_back(text);
        if (text == kSaved && whileOpen && !open_) {
            open_ = true;
            std::exchange(whileOpen, nullptr)();
            open_ = false;
        }
        return text == kSaveQuestion ? ui::mb::No : ui::defaultAnswer(style);
    }

private:
    bool open_ = false;
};

struct CloseRow {
    const char* name;
    std::function<void(app::ZAMAudiometerUDMain&)> askToClose;
};

class CloseDuringSave : public DemoClientProgram, public ::testing::WithParamInterface<CloseRow> {};

TEST_P(CloseDuringSave, WaitsForTheSaveAndItsBoxThenCloses) {
    ui::ScriptedUi scripted;
    auto boxes = std::make_shared<SaveBoxHeldOpen>();
    const auto before = ui::setMessageBox(boxes);
    bool askedDuringTheSave = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        w->grids().setModifiedFlag(); // a test to save
        boxes->whileOpen = [&] {
            GetParam().askToClose(doc);
            askedDuringTheSave = true;
            // The box stays open for a while: the window's events go on.
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            EXPECT_NE(doc.mainWindow(), nullptr) << "the window went while the save's box was open";
        };
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        // Nothing more from the test: the close that waited ends the module.
    });
    ui::setMessageBox(before);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(askedDuringTheSave) << "Ctrl+S saved the test";
    EXPECT_EQ(boxes->overTheSave, std::vector<std::string>{});
    // Saved once; then the close, which asks about saving as after any save (the window keeps
    // its edits marked until it is loaded again).
    const auto saved = std::find(boxes->shown.begin(), boxes->shown.end(), kSaved);
    EXPECT_EQ(std::vector<std::string>(saved, boxes->shown.end()), (std::vector<std::string>{kSaved, kSaveQuestion}));
    EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
    EXPECT_FALSE(host::CloseWait::held());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseDuringSave,
    ::testing::Values(CloseRow{"HostWindowClosed", [](app::ZAMAudiometerUDMain& doc) { doc.close(); }},
                      CloseRow{"Sigterm", [](app::ZAMAudiometerUDMain&) { ::raise(SIGTERM); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
