// The session commands, the picker of the client's stored audiograms, and a stored audiogram
// shown in the main window through the lifecycle.
#include "noahdata/session_records.h"
#include "noahdata/test_session.h"
#include "window/frmvelaud.h"
#include "window/session_commands.h"
#include "window/session_procedures.h"

#include "window_fakes.h"

#include "host/error_report.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace zam;
using namespace zam::window;

namespace {

// One row of the "new" table: the session mode, the button the fake message box returns and the
// save result go in; the question and the session calls, in order, must come out.
struct CommandCase {
    const char* name;
    int16_t mode;
    int answer;
    bool saveStores;
    const char* question;
    std::vector<std::string> calls;
};

// The log is declared before the fake session because that is constructed from it, and members are
// initialised in declaration order.
class SessionCommandsTest : public fakes::ModuleFolder {
protected:
    fakes::CallLog log;
    fakes::FakeNoahSession noah{log};
};

TEST_F(SessionCommandsTest, NewAsksByModeAndKeepsATestThatWasNotStored) {
    const char* newQ = "Do you want to save the current session? ";
    const char* storedQ = "Do you want to save the changes to the current session? ";
    // The rows cover each way out of the question. Yes stores first and opens a new test only if
    // the save succeeds, No goes straight to the open, and Cancel calls nothing. In the last row
    // the save reports failure, so the list ends at saveAudioSession and the current test is not
    // replaced.
    const CommandCase cases[] = {
        {"new test, Yes", 1, ui::mb::Yes, true, newQ, {"saveAudioSession", "openNEWAudioSession true"}},
        {"stored test, No", 2, ui::mb::No, true, storedQ, {"openNEWAudioSession true"}},
        {"Cancel", 2, ui::mb::Cancel, true, storedQ, {}},
        {"Yes, the save fails", 1, ui::mb::Yes, false, newQ, {"saveAudioSession"}},
    };
    // This setting is what the "true" in the expected openNEWAudioSession calls comes from;
    // "newempty" below must pass false although it is still on.
    host::audiometerSettings.showLatestAudiogram = true;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        host::noahSession.sessionMode = c.mode;
        // The log and the message list live for the whole test, so both are emptied for each row;
        // otherwise the size and call checks would count earlier rows.
        log.calls.clear();
        ui.messages().shown.clear();
        ui.messages().answers = {c.answer};
        noah.saveResult = c.saveStores;
        SessionCommands commands(noah, {}, {});
        commands.run("new");
        ASSERT_EQ(ui.messages().shown.size(), 1u);
        EXPECT_EQ(ui.messages().shown[0].text, c.question);
        EXPECT_EQ(ui.messages().shown[0].style, ui::mb::YesNoCancel);
        EXPECT_EQ(log.calls, c.calls);
        // The command itself must leave the mode alone, whichever way the question ends.
        EXPECT_EQ(host::noahSession.sessionMode, c.mode);
    }
    // "newempty" never shows the latest audiogram.
    log.calls.clear();
    // The mode is still 1 from the last row, so the question comes up again; with No, the failing
    // save result left over from that row plays no part.
    ui.messages().answers = {ui::mb::No};
    SessionCommands(noah, {}, {}).run("newempty");
    EXPECT_EQ(log.calls, std::vector<std::string>{"openNEWAudioSession false"});
}

// The two callbacks are told apart by their counters: "exit" must run the first and "open" the
// second, once each, while only "save" reaches the session.
TEST_F(SessionCommandsTest, KeysReachTheirCommands) {
    int unloads = 0, opens = 0;
    SessionCommands commands(noah, [&] { ++unloads; }, [&] { ++opens; });
    commands.run("save");
    commands.run("open");
    commands.run("exit");
    EXPECT_EQ(log.calls, std::vector<std::string>{"saveAudioSession"});
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(opens, 1);
}

// A picker whose modal wait runs the steps a professional would take.
struct FakePicker : AudiogramPicker {
    AudiogramTree tree_;
    std::vector<std::function<void(FakePicker&)>> steps;
    // Set by hide() and read by showModal(), so a step that closes the picker ends the run.
    bool hidden = false;
    std::string caption;
    int32_t help = 0;
    AudiogramTree& tree() override { return tree_; }
    void setCaptions(const std::string& w, const std::string&, const std::string&, const std::string&) override {
        caption = w;
    }
    void setHelpNumber(int32_t n) override { help = n; }
    // Runs the steps in order and returns when they are used up or the picker is hidden. Steps
    // after a hide are skipped, as a closed dialog takes no more clicks.
    void showModal() override {
        for (auto& s : steps) {
            if (hidden) break;
            s(*this);
        }
    }
    void hide() override { hidden = true; }
    void treeChanged() override {}
    // Clears the selection first, so an unknown key leaves -1, nothing selected, rather than the
    // node of an earlier step.
    void select(const std::string& key) {
        tree_.selected = -1;
        for (int i = 0; i < tree_.count(); ++i)
            if (tree_.node(i).key == key) tree_.selected = i;
    }
};

// A client whose first session holds no audiogram, whose numbers differ from positions after
// a removal, with actions of format 100 and 200 and another data type.
class PickerTest : public SessionCommandsTest {
protected:
    PickerTest() {
        server = startNoah();
        auto& store = server->store();
        store.createClient({1234, "Ann", "Lee", {}});
        // The client has to be selected before the removals at the end, which reach the sessions
        // through currentClient().
        store.select({1234, std::nullopt, std::nullopt, std::nullopt});
        const auto s1 = store.createSession(1234, {});
        store.storeAction(1234, s1, other());
        const auto s2 = store.createSession(1234, {});
        store.storeAction(1234, s2, audiogram(200));
        // Kept as a member because a later test stores one more action in this session.
        s3 = store.createSession(1234, {});
        store.storeAction(1234, s3, audiogram(200));
        store.storeAction(1234, s3, other());
        store.storeAction(1234, s3, audiogram(100, "format 100"));
        store.storeAction(1234, s3, audiogram(200, "the last"));
        // item() takes a position counted from 1. Removing the second session moves the third to
        // position 2, but it keeps its number 3.
        server->removeSession(server->currentClient()->sessions()->item(2));
        // Position 2 is therefore session 3 now. Its action 1 goes, leaving action 2 (the other
        // data type), 3 (format 100) and 4 (format 200) at positions 1 to 3.
        server->removeAction(server->currentClient()->sessions()->item(2)->actions()->item(1));
    }
    static noah::ActionRecord audiogram(int16_t format, std::string description = "Korva Audiometric Measurements ") {
        noah::ActionRecord r;
        r.code = 1;
        r.format = format;
        r.description = std::move(description);
        r.date = noah::Date(std::chrono::sys_days(std::chrono::year{2026} / 3 / 4));
        return r;
    }
    // Differs from audiogram() in its code, 7 instead of 1, so a session holding nothing else
    // drops out of the picker's list.
    static noah::ActionRecord other() {
        noah::ActionRecord r;
        r.code = 7;
        r.format = 1;
        return r;
    }
    // Counts through the current client, so the result depends on the filter in force: 1 while the
    // picker's filter is set, 2 once it is cleared.
    int32_t sessionCount() { return server->currentClient()->sessions()->count(); }

    std::shared_ptr<noah::ModuleServer> server;
    int32_t s3 = 0;
};

TEST_F(PickerTest, TheTreeCarriesTheNumbersAndTheImportFindsTheActionByThem) {
    AudiogramTree tree;
    FillAudiogramList(tree);
    std::vector<std::string> keys, tags;
    ASSERT_GT(tree.count(), 0);
    for (const auto& n : tree.nodes()) {
        keys.push_back(n.key);
        // A node without a tag becomes "-", so a missing tag is compared as well and the two lists
        // stay the same length.
        tags.push_back(n.tag.value_or("-"));
    }
    // Session 1 holds no audiogram (the platform's filter leaves it out); session 3 keeps its
    // numbers, its audiograms 3 and 4 at positions 2 and 3.
    EXPECT_EQ(keys, (std::vector<std::string>{"ROOT", "SES3", "ACT_SES3_3", "ACT_SES3_4"}));
    EXPECT_EQ(tags, (std::vector<std::string>{"-", "3", "3", "4"}));
    EXPECT_EQ(tree.node(0).text, "Sessions with Audiometric Tests");
    EXPECT_EQ(tree.node(1).text, "Session No: 3");
    // rfind with position 0 is a "starts with" check; the date text that follows is not compared.
    EXPECT_EQ(tree.node(2).text.rfind("Audiogram: format 100. Date: ", 0), 0u) << tree.node(2).text;
    EXPECT_EQ(tree.node(2).picture, 11);
    // The parent is an index into the node list, here the SES3 node.
    EXPECT_EQ(tree.node(2).parent, 1);
    EXPECT_TRUE(tree.node(1).expanded);
    EXPECT_EQ(sessionCount(), 1);  // the filter stays set while the picker is open

    FakePicker* seen = nullptr;
    // The picker belongs to the unique_ptr handed to openClientAudiogram. The raw pointer only
    // shows that the factory ran; it must not be dereferenced after the call, when the picker may
    // be gone.
    auto make = [&]() -> std::unique_ptr<AudiogramPicker> {
        auto p = std::make_unique<FakePicker>();
        seen = p.get();
        p->steps = {
            [](FakePicker& p) { p.select("SES3"); p.Button2Click(); },        // a session node: nothing
            [](FakePicker& p) { p.select("ACT_SES3_3"); p.Button2Click(); },  // No to the question
            [](FakePicker& p) { p.select("ACT_SES3_3"); p.ListDblClick(); },  // Yes
        };
        return p;
    };
    int modified = 0;
    // Two answers are enough for three steps, because picking the session node asks nothing.
    ui.messages().answers = {ui::mb::No, ui::mb::Yes};
    openClientAudiogram(noah, make, [&] { ++modified; });
    EXPECT_EQ(modified, 3);
    EXPECT_EQ(log.calls, std::vector<std::string>{"openExistingAudioSession true"});
    // Format 100 proves the lookup by number. Tag 3 read as a position would give action 4, which
    // has format 200.
    EXPECT_EQ(noah.openedFormats, std::vector<int16_t>{100});
    ASSERT_TRUE(seen);
    EXPECT_EQ(sessionCount(), 2);  // the filter is empty again
    ASSERT_EQ(ui.messages().shown.size(), 2u);
    EXPECT_EQ(ui.messages().shown[0].caption, "Open Client's Audiogram");
}

TEST_F(PickerTest, ImportMessagesFollowTheChoice) {
    AudiogramTree tree;
    FillAudiogramList(tree);
    // Nothing selected.
    EXPECT_FALSE(ImportSelectedAudiogram(tree, noah, "Open Client's Audiogram"));
    EXPECT_EQ(messages().back(), "There is no audiogram to select.");
    // An action that is no longer there: the error report, the picker stays.
    tree.selected = 3;  // ACT_SES3_4
    // The filter set by FillAudiogramList still hides session 1, so session 3 is at position 1
    // here, not 2. Its third action is number 4, the one the tree still has selected.
    server->removeAction(server->currentClient()->sessions()->item(1)->actions()->item(3));
    ui.messages().answers = {ui::mb::Yes};
    EXPECT_FALSE(ImportSelectedAudiogram(tree, noah, "Open Client's Audiogram"));
    EXPECT_EQ(messages().back().rfind("ImportSelectedAudiogram_ERR: ", 0), 0u) << messages().back();
    // The open fails: its message.
    FillAudiogramList(tree);
    tree.selected = 2;  // ACT_SES3_3
    noah.openResult = false;
    ui.messages().answers = {ui::mb::Yes};
    EXPECT_FALSE(ImportSelectedAudiogram(tree, noah, "Open Client's Audiogram"));
    EXPECT_EQ(messages().back(), "Audiogram cannot be read correctly from NOAH.");
    // Checked after the missing action and the failed open, so neither failure may leave the
    // pointer depth raised.
    EXPECT_EQ(host::PointerDepth(), -1);
    // An audiogram of a format the module cannot read.
    server->store().storeAction(1234, s3, audiogram(150, "format 150"));
    FillAudiogramList(tree);
    tree.selected = tree.count() - 1;
    // The new action gets number 5: the 4 freed by the removal is not used again. The check makes
    // sure the last node is the format 150 one.
    ASSERT_EQ(tree.node(tree.selected).key, "ACT_SES3_5");
    ui.messages().answers = {ui::mb::Yes};
    EXPECT_FALSE(ImportSelectedAudiogram(tree, noah, "Open Client's Audiogram"));
    // The open is still set to fail, yet the format message is expected, not the one for a failed
    // open.
    EXPECT_EQ(messages().back(), "Aud Format No: 150. Unknown audiogram format. Audiogram cannot be read. ");
    // No client: the open command's message and no picker.
    server->store().select({});
    bool made = false;
    // The factory only records that it was called; without a client the command must stop before
    // asking for a picker.
    openClientAudiogram(noah, [&] { made = true; return std::unique_ptr<AudiogramPicker>(); }, {});
    EXPECT_FALSE(made);
    EXPECT_EQ(messages().back(), "There is no current client selected, to open an audiogram you have to select a client.");
}

// The window's Noah seam over the lifecycle, as the app wires it.
struct LifecycleSeam : NoahSessionSeam {
    // Supplies default panel settings. It is declared before the session that is given it, and so
    // is destroyed after it.
    struct Panel : noahdata::TaxPanelSettingsProvider {
        noahdata::TaxPanelSettings taxPanelSettings() const override { return {}; }
    } panel;
    std::unique_ptr<noahdata::TestSession> test;
    // The old session goes first, since it was built on the previous window's data. A null window
    // just detaches, and the forwarding methods below may be called only while a window is
    // attached.
    void attachWindow(frmvelaud* w) override {
        test.reset();
        if (w) test = std::make_unique<noahdata::TestSession>(w->sessionProcedures().data(), w->sessionProcedures(), panel);
    }
    void openNEWAudioSession(bool latest) override { test->openNEWAudioSession(latest); }
    bool openExistingAudioSession(std::shared_ptr<noah::Action>& a, bool p) override {
        return test->openExistingAudioSession(a, p);
    }
    bool saveAudioSession() override { return test->saveAudioSession(); }
    bool saveAsNewAudioSession() override { return test->saveAsNewAudioSession(); }
    void resetRECDREDDValues() override { test->resetRECDREDDValues(); }
};

TEST_F(SessionCommandsTest, ThePickersEntriesShowWhole) {
    auto picker = makeSelectFromTreeView(nullptr);
    const std::string entry = "Audiometric Measurements . Date: 19/12/2026 16:45  Audiogram of both ears, masked";
    picker->tree().add("", "client", "Ann Lee");
    picker->tree().add("client", "a1", entry, 1);
    // The entries were added straight to the tree model, so the dialog has to be told before its
    // list can show them.
    picker->treeChanged();
    auto* dialog = dynamic_cast<QDialog*>(picker.get());
    ASSERT_NE(dialog, nullptr);
    // Shown without the modal wait, so the test can go on and measure the list.
    dialog->show();
    auto* list = dialog->findChild<QTreeWidget*>("TreeList1");
    ASSERT_NE(list, nullptr);
    // An item under a collapsed parent has no visible rectangle, so the width check needs the tree
    // open.
    list->expandAll();
    // Lets Qt finish the layout, on which the item width and the scroll bar's visibility depend.
    QApplication::processEvents();
    QTreeWidgetItem* item = list->topLevelItem(0)->child(0);
    const int textWidth = list->fontMetrics().horizontalAdvance(QString::fromStdString(entry));
    EXPECT_GE(list->visualItemRect(item).width(), textWidth);
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible()); // wider than the list: it scrolls
    screenshot(*dialog, "select-from-tree-view");
    dialog->hide();
}

TEST_F(SessionCommandsTest, AStoredAudiogramShowsInTheMainWindow) {
    auto server = startNoah();
    server->store().createClient({1234, "Ann", "Lee", {}});
    const auto s = server->store().createSession(1234, {});
    // A session is selected but no action, so the first window starts with a new test and "save as
    // new" is disabled.
    server->store().select({1234, s, std::nullopt, std::nullopt});
    noahdata::moduleIdentifier = server->config().moduleIdentifier;
    noahdata::createInitConditions();
    fakes::FakeSeams f;
    LifecycleSeam lifecycle;
    WindowSeams seams{f.link, lifecycle, f.graphics, f.listening};
    {
        frmvelaud w(seams);
        w.Form_Load();
        EXPECT_FALSE(w.mnuSaveAsNew->isEnabled());
        // The right ear goes into CrvGrid2 and the left into CrvGrid1. Both arrays need 13 entries
        // to match the loop; the last two rows stay empty.
        const char* right[] = {"10", "15", "20", "25", "30", "35", "45", "55", "60", "65", "70", "", ""};
        const char* left[] = {"5", "10", "10", "15", "20", "30", "40", "50", "*90", "60", "70", "", ""};
        for (int r = 0; r < 13; ++r) {
            w.grids().CrvGrid2.setTextMatrix(r, audiogram::earcol::AcHtl, right[r]);
            w.grids().CrvGrid1.setTextMatrix(r, audiogram::earcol::AcHtl, left[r]);
        }
        w.grids().CrvGrid2.setTextMatrix(4, audiogram::earcol::BcHtl, "25");
        w.grids().CrvGrid2.setTextMatrix(4, audiogram::earcol::BcMasking, "50");
        ASSERT_TRUE(lifecycle.saveAudioSession());
        EXPECT_EQ(host::noahSession.sessionMode, host::kExistingTest);
        w.grids().clearModifiedFlag();
        w.Unload();
    }
    // The next start with the stored action selected.
    server = std::make_shared<noah::ModuleServer>(server->config());
    host::noahSession.noahModuleServer = server;
    // Action 1 is the one the save above created, the first in this session.
    server->store().select({1234, s, 1, std::nullopt});
    std::shared_ptr<noah::Connection> c;
    std::shared_ptr<void> other;
    // The current action must be in place before Form_Load, which shows the stored audiogram from
    // it.
    server->registerModule(server->config().moduleIdentifier, c, host::noahSession.currentAudiogramAction, other);
    host::noahSession.sessionMode = host::kExistingTest;
    frmvelaud w(seams);
    w.Form_Load();
    // The expected values follow from the arrays: right[6] is "45" and left[8] is "*90", whose
    // star must survive storing and loading as part of the text.
    EXPECT_EQ(w.grids().CrvGrid2.TextMatrix(6, audiogram::earcol::AcHtl), "45");
    EXPECT_EQ(w.grids().CrvGrid1.TextMatrix(8, audiogram::earcol::AcHtl), "*90");
    EXPECT_EQ(w.grids().CrvGrid2.TextMatrix(4, audiogram::earcol::BcMasking), "50");
    EXPECT_TRUE(w.mnuSaveAsNew->isEnabled());
    EXPECT_EQ(host::noahSession.sessionMode, host::kExistingTest);
    w.SSTab1->setCurrentIndex(1);
    w.show();
    screenshot(w, "stored_audiogram_curve_data");
    w.SSTab1->setCurrentIndex(0);
    screenshot(w, "stored_audiogram_tax_view");
    w.grids().clearModifiedFlag();
    w.Unload();
}

} // namespace
