/*
 * Drives a real frmvelaud window with synthetic key, mouse and focus events and checks what
 * reaches its data. The window gets fakes for its outside parts, and these write to one shared
 * call log, so a test can compare grid cells, box texts and requested redraws after each action.
 * Data flows both ways: typing goes from a box into the entry data, while code changes the data
 * and then calls notify to refresh the boxes. The modified flag tells the two apart: -1 after user
 * input, 0 after a display by code. Tab changes are followed by processEvents so that the page is
 * laid out before it is used.
 */
#include "window/entry_views.h"
#include "window/flex_grid_view.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/spc_calc_form.h"
#include "window/session_procedures.h"
#include "window/speech_views.h"

#include "window_fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTextEdit>

using namespace zam;
using namespace zam::window;
using fakes::ModuleFolder;

namespace {

// The graphics fake that also records the redraws the entry asks for.
struct RecordingGraphics : fakes::FakeGraphics {
    using FakeGraphics::FakeGraphics;
    // These overrides only write to the log and do not call the base class, so a test can count
    // redraws without anything being drawn.
    void displayAudioSessionCurves() override { log.add("displayAudioSessionCurves"); }
    void refreshSpeechogramCurves() override { log.add("refreshSpeechogramCurves"); }
    void drawAudiometerGraphs(int32_t ear) override { log.add("drawAudiometerGraphs " + std::to_string(ear)); }
    void deleteCurrentLeftEarCurve(const std::string& name) override { log.add("deleteCurrentLeftEarCurve " + name); }
    // One press for each ear, right at 0 and left at 1. A press holds the level and then the
    // frequency position, so {35, 6} is 35 dB HL in grid row 6.
    std::array<audiogram::GraphPress, 2> presses{};
    audiogram::GraphPress graphPress(int32_t ear) override { return presses.at(ear); }
};

// log must stay the first member, because the fakes below are constructed with it and members are
// built in the order of declaration.
struct Seams {
    fakes::CallLog log;
    fakes::FakeLink link{log};
    fakes::FakeNoahSession noah{log};
    RecordingGraphics graphics{log};
    fakes::FakeListening listening{log};
    WindowSeams seams() { return {link, noah, graphics, listening}; }
};

// sendEvent delivers straight to w and returns when the event is handled, so the widget needs no
// focus and the events may live on the stack. The text counts as much as the key code: a line edit
// inserts the event's text.
void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

// Turns a string into key strokes, with "\r" as Enter and "\b" as Backspace: "45\r" becomes Key_4,
// Key_5, Key_Return. For letters and signs the upper-case character code equals Qt's key code, so
// 'x' gives Key_X and '*' gives Key_Asterisk.
void type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        if (c == '\r')
            key(w, Qt::Key_Return, "\r");
        else if (c == '\b')
            key(w, Qt::Key_Backspace, "\b");
        else
            key(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode(), QString(c));
    }
}

// at is in the widget's own coordinates. The release reports no button as held, since Qt's button
// state on a release excludes the button that has just gone up.
void click(QWidget* w, QPoint at, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Sends the focus-out event alone; the application's real focus stays where it is. The reason
// matters, because the speech boxes treat a pop-up differently from the Tab key.
void leave(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &out);
}

// Gives each test a loaded and visible window. s is declared before w so that the window is
// destroyed first, while the fakes it was given still exist.
class EntryWindow : public ModuleFolder {
protected:
    EntryWindow() {
        w = std::make_unique<frmvelaud>(s.seams());
        w->Form_Load();
        w->show();
        QApplication::processEvents();
    }
    EntryViews& e() { return w->entry(); }
    SpeechViews& sv() { return *w->entry().speechViews; }
    // Counts entries equal to the whole string, argument included. Tests compare the count before
    // and after an action instead of expecting a fixed number of redraws.
    size_t count(const std::string& call) const { return std::count(s.log.calls.begin(), s.log.calls.end(), call); }

    Seams s;
    std::unique_ptr<frmvelaud> w;
};

} // namespace

// Follows typed keys from the grid view into the model, on to the redraw request, the modified
// flag and the average box. CrvGrid1 holds the left ear, CrvGrid2 the right and Grid3 the sound
// field.
TEST_F(EntryWindow, KeysTypedIntoEachGridLandInItsDataAndRequestTheRedraw) {
    struct Case {
        FlexGridView* view;
        int row, col;
        const char* keys;
        const char* text;
    };
    const Case cases[] = {{w->CrvGrid1View, 4, 1, "45\r", "45"},
                          {w->CrvGrid2View, 2, 4, "*60\r", "*60"},
                          {w->Grid3View, 6, 8, "-5\r", "-5"}};
    for (const auto& c : cases) {
        // The sound field grid is on tab 2 and the two ear grids on tab 1. The page has to be
        // shown and laid out before cellRect gives a usable place to click.
        w->SSTab1->setCurrentIndex(c.view == w->Grid3View ? 2 : 1);
        QApplication::processEvents();
        click(c.view, c.view->cellRect(c.row, c.col).center(), Qt::LeftButton);
        // Taken after the click, so that only redraws caused by the typing count.
        const size_t before = count("displayAudioSessionCurves");
        type(c.view, c.keys);
        EXPECT_EQ(c.view->model().TextMatrix(c.row, c.col), c.text) << c.view->model().name();
        EXPECT_EQ(c.view->model().Row(), c.row + 1); // Enter moved down
        EXPECT_GT(count("displayAudioSessionCurves"), before);
    }
    EXPECT_EQ(w->grids().getModifiedFlag(), -1);
    EXPECT_EQ(e().PtAvg2Text[1]->text(), "45"); // the left ear's 1000 Hz threshold
    // These two values are there to be seen in the screenshot; no check follows them.
    type(e().AudDataBoxRECD[3], "12");
    type(e().AudDataBoxREDD[3], "-4");
    w->SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    screenshot(*w, "entry_curve_data");
}

// The left press makes grid 3 the active one without a menu; the right press on the same cell
// opens the edit menu.
TEST_F(EntryWindow, RightClickOnTheSoundFieldGridOpensTheEditPopUp) {
    w->SSTab1->setCurrentIndex(2);
    QApplication::processEvents();
    click(w->Grid3View, w->Grid3View->cellRect(3, 3).center(), Qt::LeftButton);
    EXPECT_EQ(e().gridEntry.activeDataGrid, 3);
    EXPECT_FALSE(e().mnuEdit->isVisible());
    click(w->Grid3View, w->Grid3View->cellRect(3, 3).center(), Qt::RightButton);
    QApplication::processEvents();
    EXPECT_TRUE(e().mnuEdit->isVisible());
    e().mnuEdit->close();
    // "Copy all" copies the pressed grid.
    e().mnuCopyClipboard->trigger();
    // Only the heading is compared. It is enough to show that the copy took the sound field grid
    // and not one of the ear grids.
    EXPECT_EQ(ui.clipboard().text().rfind("Sound Field\n", 0), 0u);
}

// 25 words in total and 30 correct cannot both hold. The check waits until the box is left, so the
// wrong number is accepted while typing.
TEST_F(EntryWindow, LeavingASpeechBoxAsksTheCrossCheckQuestion) {
    w->SSTab1->setCurrentIndex(4);
    QApplication::processEvents();
    QLineEdit* total = sv().speechTxt[0][0];
    QLineEdit* correct = sv().speechTxt[0][1];
    total->setFocus();
    type(total, "25");
    type(correct, "30");
    // The data follows each key at once, before any validation.
    EXPECT_EQ(e().speech.speechTxt[0][1], "30");
    // A pop-up taking the focus does not validate.
    leave(correct, Qt::PopupFocusReason);
    EXPECT_TRUE(ui.messages().shown.empty());
    // The answer has to be in place before the focus leaves, because the question is asked while
    // that event is being handled.
    ui.messages().answers = {ui::mb::OK};
    leave(correct);
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text.rfind("Number of correct words can not be higher", 0), 0u);
    // The correct count is cut back to the total of 25, and the score beside it follows: 25 of 25
    // is 100 percent.
    EXPECT_EQ(correct->text(), "25");
    EXPECT_EQ(sv().speechTxt[0][2]->text(), "100");
    EXPECT_GT(count("refreshSpeechogramCurves"), 0u);
}

// Plus counts a correct word and Minus a wrong one. Eight and two make a total of 10 and a score
// of 80, and S writes total, correct and score into the row of the calculator's level.
TEST_F(EntryWindow, TheCalculatorCountedByKeysAndSavedBySWritesItsRow) {
    spcCalcForm form(e().speech, e());
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Speech Audiogram Calculator");
    form.Option1[0]->click(); // right ear
    QWidget* target = form.calButton[1];
    target->setFocus();
    for (int i = 0; i < 8; ++i) key(target, Qt::Key_Plus, "+", Qt::KeypadModifier);
    for (int i = 0; i < 2; ++i) key(target, Qt::Key_Minus, "-", Qt::KeypadModifier);
    key(target, Qt::Key_Plus, "+", Qt::ShiftModifier | Qt::KeypadModifier); // Shift with the keypad: nothing
    EXPECT_EQ(form.calcTotalTxt->text(), "10");
    EXPECT_EQ(form.calcScoreTxt->text(), "80");
    screenshot(form, "spcCalcForm");
    key(target, Qt::Key_S, "s");
    // Row 0 holds the first default level, the calculator's level.
    EXPECT_EQ(sv().speechTxt[0][0]->text(), "10");
    EXPECT_EQ(sv().speechTxt[0][1]->text(), "8");
    EXPECT_EQ(sv().speechTxt[0][2]->text(), "80");
    // Saving sets the counter back to zero, which is why the form can then close without asking.
    EXPECT_EQ(form.calcTotalTxt->text(), "0");
    form.reject(); // nothing counted: closes without a question
    EXPECT_TRUE(ui.messages().shown.empty());
}

// The window starts with the left ear, index 1. 12.4 is accepted as typed, while 200 is refused
// and the box goes empty.
TEST_F(EntryWindow, TypingIntoTheRecdBoxesKeepsOrEmptiesThem) {
    w->SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    QLineEdit* first = e().AudDataBoxRECD[0];
    QLineEdit* second = e().AudDataBoxREDD[1];
    type(first, "12.4");
    type(second, "200");
    EXPECT_EQ(first->text(), "12.4");
    EXPECT_EQ(second->text(), "");
    EXPECT_EQ(e().realEar.RECDValues[1][0], 12.4);
    // An empty box is stored as 999.0, not as zero, because zero would be a real value.
    EXPECT_EQ(e().realEar.REDDValues[1][1], 999.0);
    EXPECT_EQ(w->grids().getModifiedFlag(), -1);
    EXPECT_EQ(e().AudDataNameLabel[4]->text(), "RECD (Left ear)");
    w->updateCurrentEarLabels(0);
    EXPECT_EQ(e().AudDataNameLabel[4]->text(), "RECD (Right ear)");
    // The right ear has no value here, so its box must be empty and not still show the left ear's
    // number.
    EXPECT_EQ(first->text(), "");
    w->updateCurrentEarLabels(1);
    // The stored value was 12.4, but a box filled by code shows it without decimals, while typing
    // leaves the text as entered.
    EXPECT_EQ(first->text(), "12");
}

TEST_F(EntryWindow, TheNoteBoxesShowTheNotesStoreWhatIsTypedAndTakeNoMoreThanTheRecordKeeps) {
    auto& notes = w->sessionProcedures().notes;
    w->SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    // Shown by code, as the session display writes them: the test stays unmarked.
    notes.notesText = {"right", "left"};
    notes.reliabilityText = {"good", "fair"};
    notes.STtext = {"one", "two"};
    // Assigning to the notes does not touch the boxes; this call makes them read the new texts.
    notes.changed.notify();
    EXPECT_EQ(e().notesText[1]->toPlainText(), "left");
    EXPECT_EQ(e().reliabilityText[0]->text(), "good");
    EXPECT_EQ(e().STtext[1]->toPlainText(), "two");
    EXPECT_EQ(w->grids().getModifiedFlag(), 0);

    // Typed: the note holds it whole up to its record's length, and the test is marked.
    const QString longText = QString(120, QChar('x'));
    // entry points into the live notes, so the checks see what was stored and not just what the
    // box displays.
    struct Case {
        const char* name;
        QWidget* box;
        std::string* entry;
        QString typed;
        size_t kept; // characters
    };
    // The limits are 100 characters for the notes and test texts and 20 for the reliability boxes.
    // Shorter texts must survive whole, including the line break in the first case, which counts
    // as one of its 18 characters.
    const Case cases[] = {
        {"right notes", e().notesText[0], &notes.notesText[0], "Tinnitus\nboth ears", 18},
        {"left notes, too long", e().notesText[1], &notes.notesText[1], longText, 100},
        {"right reliability, too long", e().reliabilityText[0], &notes.reliabilityText[0], longText, 20},
        {"left reliability", e().reliabilityText[1], &notes.reliabilityText[1], QString::fromUtf8("Zuverl\u00e4ssig"), 11},
        {"test 1, non-Latin", e().STtext[0], &notes.STtext[0], QString::fromUtf8("Weber \u0142 mid"), 11},
        {"test 2, too long", e().STtext[1], &notes.STtext[1], longText, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each box; otherwise the mark left by the first one would satisfy the check
        // for the rest.
        w->grids().clearModifiedFlag();
        if (auto* line = qobject_cast<QLineEdit*>(c.box)) {
            // Selects the text shown by code, so that the first key replaces it. Otherwise "good"
            // would stay in front and the prefix check below would fail.
            line->selectAll();
            for (QChar ch : c.typed) key(line, Qt::Key_A, QString(ch)); // the key's text is what lands
        } else {
            auto* text = qobject_cast<QTextEdit*>(c.box);
            text->selectAll();
            text->insertPlainText(c.typed); // as a paste
        }
        // Counts characters, not bytes: the stored string is UTF-8, where the 11 characters of the
        // German word take 12 bytes.
        EXPECT_EQ(QString::fromStdString(*c.entry).toUcs4().size(), static_cast<qsizetype>(c.kept));
        // What is cut must come off the end, so the stored text is the beginning of the typed one.
        EXPECT_TRUE(c.typed.startsWith(QString::fromStdString(*c.entry)));
        EXPECT_EQ(w->grids().getModifiedFlag(), -1);
    }

    // A new session's clearing empties them.
    w->sessionProcedures().ClearAudiogramScreen();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(e().notesText[i]->toPlainText(), "");
        EXPECT_EQ(e().reliabilityText[i]->text(), "");
        EXPECT_EQ(e().STtext[i]->toPlainText(), "");
    }
}

// The same entries are changed twice, first through the data with notify and then through the
// widgets. Only the second way may mark the test.
TEST_F(EntryWindow, UserChoicesMarkTheTestAndASessionShownByCodeDoesNot) {
    // Shown by code, as the session display writes the entries.
    e().speech.speechTxt[2][5] = "75";
    e().speech.spcDiscTxt1[0] = "90";
    e().speech.selectRowLevel(1, 65);
    e().speech.changed.notify();
    EXPECT_EQ(sv().speechTxt[2][5]->text(), "75");
    // The leading space is part of the list entry; the number 65 is shown as " 65".
    EXPECT_EQ(sv().speechAmpCmb[1]->currentText(), " 65");
    EXPECT_EQ(w->grids().getModifiedFlag(), 0);
    // The user's choice of a row level.
    emit sv().speechAmpCmb[2]->activated(3);
    EXPECT_EQ(e().speech.rowLevel(2), 15);
    EXPECT_EQ(w->grids().getModifiedFlag(), -1);
    // Without this the mark from the row level would hide a score box that fails to set it.
    w->grids().clearModifiedFlag();
    // The user's discrimination score.
    type(sv().spcDiscTxt2[1], "8");
    EXPECT_EQ(e().speech.spcDiscTxt2[1], "8");
    EXPECT_EQ(w->grids().getModifiedFlag(), -1);
}

// Fills both speech pages with plausible results for two screenshots, then checks the layout.
TEST_F(EntryWindow, SpeechTabsWithResults) {
    auto& sp = e().speech;
    const char* rows[4][3] = {{"50", "40", "80"}, {"50", "45", "90"}, {"25", "15", "60"}, {"50", "10", "20"}};
    // Each of the four columns gets its total, correct count and score in a different row: column
    // 2 uses entries 6 to 8 and column 3 entries 9 to 11.
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 3; ++j) sp.speechTxt[c][3 * c + j] = rows[c][j];
    // The empty strings stand for thresholds that were not measured and must be displayed as empty
    // boxes, not as 0.
    const char* thresholds[22] = {"25", "30", "20", "45", "", "90", "95", "85", "60", "65", "55",
                                  "15", "20", "10", "",   "", "85", "90", "80", "55", "60", "50"};
    for (int i = 0; i < 22; ++i) sp.spcTxt1[i] = thresholds[i];
    // Gives 88, 89 and 90 for the first three scores, then 65 to 85 in steps of 5.
    for (int i = 0; i < 8; ++i) sp.spcDiscTxt1[i] = std::to_string(i < 3 ? 88 + i : 50 + 5 * i);
    sp.SrtWLCmb[0] = 6;
    sp.SrtOutputCmb[0] = 0;
    sp.dscrAidCond[1] = true;
    sp.SSCheckWN1[0] = true;
    sp.changed.notify();
    EXPECT_TRUE(sv().dscrAidCond[1]->isChecked());
    EXPECT_EQ(sv().SrtWLCmb[0]->currentText(), "Spondaic");
    w->SSTab1->setCurrentIndex(3);
    QApplication::processEvents();
    screenshot(*w, "entry_speech_word_recognition");
    w->SSTab1->setCurrentIndex(4);
    w->graphsPanel().graphics().refreshSpeechogramCurves();
    QApplication::processEvents();
    screenshot(*w, "entry_speech_audiogram");
    // Every box of the speech audiogram is inside the window.
    for (int c = 0; c < 4; ++c)
        for (QLineEdit* b : sv().speechTxt[c]) {
            // A box's own position is relative to its parent, so it is mapped to the window first.
            // The whole rectangle must fit, not just its corner.
            const QRect r(b->mapTo(w.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(w->rect().contains(r)) << b->objectName().toStdString();
        }
}

// Goes through the insert and delete items for both ears and several curve types, checking that
// each one writes its own cell and leaves its neighbours alone.
TEST_F(EntryWindow, GraphPopUpItemsWriteTheEarsPressedPointAndUpdateTheAverage) {
    // The graphs' pop-up menu as the graphics glue names its items.
    auto* menu = new QMenu("Right Click On Graph", w.get());
    // The items are found by object name, both by connectGraphPopupItems and by the click helper
    // below, so the names must match exactly.
    for (const char* name : {"mnuInsertUnmasked", "mnuInsertMasked", "mnuInsertNoResponse", "mnuInsertMaskedNoResponse",
                             "mnuDeleteCurrentPoint"})
        menu->addAction(name)->setObjectName(name);
    e().connectGraphPopupItems();
    e().connectGraphPopupItems(); // connected once only
    auto& g = w->grids();
    // Triggers an item and returns just the calls it added to the log. A second connection would
    // run the handler twice and show up as two redraws instead of the one expected below.
    auto click = [&](const char* item) {
        const size_t before = s.log.calls.size();
        w->findChild<QAction*>(item)->trigger();
        return std::vector<std::string>(s.log.calls.begin() + static_cast<std::ptrdiff_t>(before), s.log.calls.end());
    };
    // Left at 1000 Hz and 60 dB HL, right at 2000 Hz and 35 dB HL.
    s.graphics.presses = {audiogram::GraphPress{35, 6}, audiogram::GraphPress{60, 4}};
    g.currentCurveType = {audiogram::curve::AirHTL, audiogram::curve::AirHTL};
    e().currentEar = 1;
    EXPECT_EQ(click("mnuInsertMaskedNoResponse"), std::vector<std::string>{"displayAudioSessionCurves"});
    // Row 4 is 1000 Hz. Column 1 holds the level, with a star for no response, and column 2 the
    // masking level.
    EXPECT_EQ(g.CrvGrid1.TextMatrix(4, 1), "*60");
    EXPECT_EQ(g.CrvGrid1.TextMatrix(4, 2), "30");
    click("mnuInsertMasked");
    // The same press inserted with a response replaces "*60" in place, and the star is gone.
    EXPECT_EQ(g.CrvGrid1.TextMatrix(4, 1), "60");
    EXPECT_EQ(e().PtAvg2Text[1]->text(), "60");
    click("mnuDeleteCurrentPoint"); // Air-HTL: the level and its masking
    EXPECT_EQ(g.CrvGrid1.TextMatrix(4, 1), "");
    EXPECT_EQ(g.CrvGrid1.TextMatrix(4, 2), "");
    EXPECT_EQ(e().PtAvg2Text[1]->text(), "");

    e().currentEar = 0;
    g.currentCurveType[0] = audiogram::curve::AirUCL;
    // Puts a threshold beside the point about to be inserted, to prove that deleting the UCL value
    // in column 3 leaves column 1 as it was.
    g.CrvGrid2.setTextMatrix(6, 1, "40");
    click("mnuInsertNoResponse");
    EXPECT_EQ(g.CrvGrid2.TextMatrix(6, 3), "*35");
    click("mnuDeleteCurrentPoint"); // Air-UCL: only its own cell
    EXPECT_EQ(g.CrvGrid2.TextMatrix(6, 3), "");
    EXPECT_EQ(g.CrvGrid2.TextMatrix(6, 1), "40");
    g.currentCurveType[0] = audiogram::curve::Unaided;
    click("mnuInsertMasked"); // no masking cell: 30 goes nowhere
    // The right ear's unaided curve is column 4 of the sound field grid. The aided curve, tested
    // next, is column 1, and deleting there must spare this 35.
    EXPECT_EQ(g.Grid3.TextMatrix(6, 4), "35");
    g.currentCurveType[0] = audiogram::curve::Aided;
    g.Grid3.setTextMatrix(6, 1, "45");
    click("mnuDeleteCurrentPoint");
    EXPECT_EQ(g.Grid3.TextMatrix(6, 1), "");
    EXPECT_EQ(g.Grid3.TextMatrix(6, 4), "35");
    // Column 2 is the right ear's masking. It must be empty in all rows, since none of the right
    // ear's inserts had a place for a masking level.
    for (int r = 0; r < g.CrvGrid2.Rows(); ++r) EXPECT_EQ(g.CrvGrid2.TextMatrix(r, 2), "") << r;
    EXPECT_EQ(g.currentCurveType[0], audiogram::curve::Aided);
    // Neither these menu items nor setTextMatrix set the modified flag, unlike typing into a grid.
    EXPECT_EQ(g.getModifiedFlag(), 0);
}

// Here the frequency position counts one higher than the grid row: position 5 lands in row 4 and
// position 7 in row 6. The graph presses of the pop-up items use the row itself.
TEST_F(EntryWindow, TheGraphsStoreTheirPressesThroughThePointStores) {
    w->grids().currentCurveType = {audiogram::curve::AirHTL, audiogram::curve::AirUCL};
    int32_t right = 0, left = 1;
    w->graphsPanel().storeMeasuredPoint(5, "45", right);
    w->graphsPanel().storeMeasuredPoint(7, "90", left);
    w->graphsPanel().storeMeasuredPointMQ7(3, "30", right);
    EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(4, 1), "45");
    // The left ear's current curve is AirUCL, so its level goes to column 3, while the right ear's
    // AirHTL goes to column 1.
    EXPECT_EQ(w->grids().CrvGrid1.TextMatrix(6, 3), "90");
    EXPECT_EQ(w->grids().CrvGrid2.TextMatrix(2, 1), "30");
    EXPECT_EQ(e().PtAvg2Text[0]->text(), "38"); // (30 + 45) / 2 = 37.5
    EXPECT_TRUE(w->CrvLblL[1]->isChecked());
    // The graph menu's ear is the pop-up's ear.
    w->graphsPanel().onGraphMenuEar(0);
    EXPECT_EQ(e().currentEar, 0);
}

// Uses the menu the window itself has built. Ear 1 with BoneHTL must reach the left ear's deletion
// with the caption "Bone - HTL"; taking the right ear's curve by mistake would give an air
// caption.
TEST_F(EntryWindow, TheGraphMenusItemsReachTheirHandlers) {
    w->grids().currentCurveType = {audiogram::curve::AirHTL, audiogram::curve::BoneHTL};
    w->graphsPanel().onGraphMenuEar(1);
    auto* item = w->findChild<QAction*>("mnuDeleteCurrentCurve");
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(s.log.has("deleteCurrentLeftEarCurve Bone - HTL"));
}

// One update has to reach the entry's selected ear, its test ear, the pop-up's ear and the labels
// together. The window starts on the left ear, so switching to 0 is a real change.
TEST_F(EntryWindow, TheCurrentEarUpdateReachesTheEntry) {
    w->updateCurrentEarLabels(0);
    EXPECT_EQ(e().ear.selectedEar, 0);
    EXPECT_EQ(e().ear.currentTestEar, 0);
    EXPECT_EQ(e().currentEar, 0);
    EXPECT_EQ(e().AudDataNameLabel[5]->text(), "REDD (Right ear)");
    EXPECT_TRUE(s.log.has("updateCurrentEarLabels 0"));
}
