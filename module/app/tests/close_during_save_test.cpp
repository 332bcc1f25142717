// A close that the host asks for (its window closed, SIGTERM) while the module is busy with a
// box of its own, in the module program: a save's box, the unload's question, the close's own
// question or error box. Each box stays open, as a clinician leaves it, while the requests come.
#include "app/document.h"
#include "app/run.h"
#include "demo_client_program.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"

#include "host/module_flags.h"
#include "host/paths.h"
#include "ui/message_box.h"
#include "ui/scripted.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace zam;

namespace {

using namespace zam::apptest;

constexpr const char* kSaved = "AUDIO session has been saved to NOAH Database.";
constexpr const char* kSaveChanges = "Do you want to save the changes?";
constexpr const char* kSaveNewTest = "Do you want to save the new audiogram test?";

// A box the test expects next: how its text begins, what the test does while it is open, and
// the clinician's answer.
struct Box {
    std::string text;
    int answer;
    std::function<void()> whileOpen = {};
};

// The boxes of the run, in order, once the test has armed them (the start-up's boxes take their
// default answer). A box that is not the next one expected, or that stands over another, fails
// the test as it shows.
class ExpectedBoxes : public ui::MessageBox {
public:
    std::deque<Box> next;
    bool armed = false;

    int show(const std::string& text, int style, const std::string&) override {
        if (!armed) return ui::defaultAnswer(style);
        if (!open_.empty()) ADD_FAILURE() << "\"" << text << "\" over \"" << open_ << "\"";
        if (next.empty() || !text.starts_with(next.front().text)) {
            ADD_FAILURE() << "an unexpected box: \"" << text << "\"";
            return ui::defaultAnswer(style);
        }
        Box box = std::move(next.front());
        next.pop_front();
        if (box.whileOpen) {
            open_ = text;
            box.whileOpen();
            open_.clear();
        }
        return box.answer;
    }

private:
    std::string open_;
};

// The events that run while a box is open: a request read from the signal pipe or the host
// window is handled by then.
void boxStaysOpen() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class WaitingClose : public DemoClientProgram {
protected:
    // The module started on a stored test of the demo client, which Save As New needs.
    void startOnAStoredTest() {
        std::ofstream(home.path() / "public.bin", std::ios::binary) << std::string(36128, '\0');
        const std::string session = firstLine(tool("create-session 1234"));
        const std::string action =
            tool("store 1234 " + session + " " + (home.path() / "public.bin").string() + " --code 1 --format 200");
        tool("select 1234 " + session + " " + firstLine(action));
    }

    // Runs the module: `start` once its window is loaded and holds an edited test, then the
    // boxes expected from there; the module must end by itself after the last of them.
    void runExpecting(const std::function<void(app::ZAMAudiometerUDMain&, window::frmvelaud&)>& start,
                      std::deque<Box> expected) {
        ui::ScriptedUi scripted;
        const auto before = ui::setMessageBox(boxes); // over the scripted one
        const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
            module = &doc;
            window::frmvelaud* w = doc.mainWindow();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
            w->grids().setModifiedFlag(); // a test to save
            boxes->next = std::move(expected);
            boxes->armed = true;
            start(doc, *w);
            EXPECT_TRUE(waitFor([&] { return !doc.ModSvr; })) << "the module did not end; boxes still expected: "
                                                              << boxes->next.size();
        });
        ui::setMessageBox(before);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(boxes->next.empty());
        EXPECT_FALSE(host::moduleFlags.mainFormLoaded);
        EXPECT_FALSE(host::CloseWait::held());
    }

    std::shared_ptr<ExpectedBoxes> boxes = std::make_shared<ExpectedBoxes>();
    app::ZAMAudiometerUDMain* module = nullptr; // while it runs
};

void hostCloses(app::ZAMAudiometerUDMain& doc) { doc.close(); }
void sigterm(app::ZAMAudiometerUDMain&) { ::raise(SIGTERM); }

struct SaveRow {
    const char* name;
    bool storedTest; // Save As New is there for a stored test only
    std::function<void(window::frmvelaud&)> save;
    std::function<void(app::ZAMAudiometerUDMain&)> askToClose;
};

class CloseDuringSave : public WaitingClose, public ::testing::WithParamInterface<SaveRow> {};

// The close waits for the save and its box; then it asks about saving as after any save (the
// window keeps its edits marked until it is loaded again), and the test is saved once.
TEST_P(CloseDuringSave, WaitsForTheSaveAndItsBoxThenCloses) {
    const SaveRow& row = GetParam();
    if (row.storedTest) startOnAStoredTest();
    runExpecting([&](app::ZAMAudiometerUDMain&, window::frmvelaud& w) { row.save(w); },
                 {{kSaved, ui::mb::OK,
                   [&] {
                       row.askToClose(*module);
                       boxStaysOpen();
                       EXPECT_NE(module->mainWindow(), nullptr) << "the window went while the save's box was open";
                   }},
                  {kSaveChanges, ui::mb::No}});
}

void ctrlS(window::frmvelaud& w) { QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier); }
void saveAsNew(window::frmvelaud& w) {
    ASSERT_TRUE(w.mnuSaveAsNew->isEnabled());
    QTest::keyClick(&w, Qt::Key_F7);
}

INSTANTIATE_TEST_SUITE_P(Requests, CloseDuringSave,
                         ::testing::Values(SaveRow{"HostWindowClosed", false, ctrlS, hostCloses},
                                           SaveRow{"Sigterm", false, ctrlS, sigterm},
                                           SaveRow{"SaveAsNewHostWindowClosed", true, saveAsNew, hostCloses},
                                           SaveRow{"SaveAsNewSigterm", true, saveAsNew, sigterm}),
                         [](const auto& info) { return std::string(info.param.name); });

// The main window's close button asks its question; a SIGTERM meanwhile asks nothing over it, and
// the unload the answer lets go on ends the module.
TEST_F(WaitingClose, ARequestDuringTheUnloadsQuestionWaitsForTheAnswer) {
    runExpecting([](app::ZAMAudiometerUDMain&, window::frmvelaud& w) { w.close(); },
                 {{kSaveNewTest, ui::mb::No, [] {
                       ::raise(SIGTERM);
                       boxStaysOpen();
                   }}});
}

// The host's close asks the unload's question. A second request while it is open asks nothing
// over it; after Cancel it asks once more. A third request, while that question is open, is not
// lost either: after a second Cancel it asks again, and No ends the module.
TEST_F(WaitingClose, RequestsDuringTheClosesQuestionEachAskOnceAfterACancel) {
    runExpecting([](app::ZAMAudiometerUDMain& doc, window::frmvelaud&) { doc.close(); },
                 {{kSaveNewTest, ui::mb::Cancel,
                   [] {
                       ::raise(SIGTERM);
                       boxStaysOpen();
                   }},
                  {kSaveNewTest, ui::mb::Cancel,
                   [&] {
                       module->close();
                       boxStaysOpen();
                   }},
                  {kSaveNewTest, ui::mb::No}});
}

// Two requests during one save make one close: one question. Once the posted work is done after
// its Cancel, nothing more is asked until the host closes the module again.
TEST_F(WaitingClose, TwoRequestsDuringASaveAskOnce) {
    bool drained = false;
    runExpecting(
        [&](app::ZAMAudiometerUDMain& doc, window::frmvelaud& w) {
            boxes->next = {{kSaved, ui::mb::OK,
                            [&] {
                                doc.close();
                                ::raise(SIGTERM);
                                boxStaysOpen();
                            }},
                           // Posted after what the save's end posted.
                           {kSaveChanges, ui::mb::Cancel,
                            [&] { QTimer::singleShot(0, &doc, [&] { drained = true; }); }}};
            ctrlS(w);
            ASSERT_TRUE(waitFor([&] { return drained; }));
            ASSERT_TRUE(boxes->next.empty());
            ASSERT_NE(doc.ModSvr, nullptr) << "Cancel keeps the module";
            boxes->next = {{kSaveChanges, ui::mb::No}};
            doc.close();
        },
        {});
}

// The close's own box after the unload (the settings, saved on exit, cannot be written: their
// file's path is now a folder) also holds a request back: it does not ask over the box, and asks
// once the box is answered.
TEST_F(WaitingClose, ARequestDuringTheClosesErrorBoxWaitsForIt) {
    constexpr const char* kPanelNotWritten = "setAUDControlPanelToRegistery_ERROR: ";
    runExpecting(
        [](app::ZAMAudiometerUDMain& doc, window::frmvelaud&) {
            host::audiometerSettings.saveSettingsOnExit = true;
            std::filesystem::remove(host::iniFilePath);
            std::filesystem::create_directory(host::iniFilePath);
            doc.close();
        },
        {{kPanelNotWritten, ui::mb::OK},
         {kSaveNewTest, ui::mb::Cancel},
         {"ModSvr_SafeToClose_ERR: ", ui::mb::OK,
          [] {
              ::raise(SIGTERM);
              boxStaysOpen();
          }},
         {kPanelNotWritten, ui::mb::OK},
         {kSaveNewTest, ui::mb::No},
         {"UnloadingAudiometricWindow_ERR: ", ui::mb::OK},
         {"ModSvr_SafeToClose_ERR: ", ui::mb::OK}});
}

} // namespace
