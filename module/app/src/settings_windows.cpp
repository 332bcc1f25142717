/*
 * Builds three modal dialogs on a common base: the audiometry settings, the curve colors and the
 * about box. The base lets a window go only through closeEvent(), where unload() may refuse. The
 * settings dialog works on a plain options::Controls value: controls() reads the widgets into it,
 * the options functions change or store it, and showControls() writes it back. The curve color
 * dialog keeps the colors in the main window's own labels, recolors them at once, and writes them
 * to the ini file only on a save. Both of these dialogs hold a reference to the main window, which
 * has to outlive them.
 */
#include "app/settings_windows.h"

#include "app/curve_color_rules.h"
#include "graphics/painting.h"
#include "host/error_report.h"
#include "host/helpers.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "runtime/files.h"
#include "ui/desktop.h"
#include "ui/message_box.h"
#include "window/entry_views.h"
#include "window/frmvelaud.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPixmapCache>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zam::app {

namespace {

// The key code of a typed character as the key filters take it; 0 for a key that types none.
int16_t typedKey(const QKeyEvent& key) {
    // These keys are matched by key code because their characters lie below 32 and the range test
    // further down would turn them into 0.
    switch (key.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    const QString t = key.text();
    // Only a single printable ASCII character counts: "5" gives 53, while an accented letter, an
    // empty text or a text of several characters gives 0.
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127) return static_cast<int16_t>(t[0].unicode());
    return 0;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const char* picture, const char* tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(QIcon(modulePicture(picture)));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setAutoRaise(false);
    b->setMinimumSize(36, 36);
    return b;
}

QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(name);
    return l;
}

// Sets two palette roles so that the color shows on labels as well as on button-like widgets.
// textColor() reads WindowText back, so that role must stay among them.
void setTextColor(QWidget* w, uint32_t color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, graphics::toQColor(color));
    p.setColor(QPalette::ButtonText, graphics::toQColor(color));
    w->setPalette(p);
}

// Packs the color with red in the lowest byte and drops the alpha. Red 255, green 128 and blue 0
// give 0x0080FF.
uint32_t textColor(const QWidget* w) {
    const QColor c = w->palette().color(QPalette::WindowText);
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

} // namespace

// The file name is appended to host::picturesPath as it is, with no separator added between them.
QPixmap modulePicture(const char* file) {
    // Read once per path: the windows are opened again and again.
    const QString path = QString::fromStdString(host::picturesPath + file);
    QPixmap picture;
    // A picture that fails to load is returned as a null pixmap and is not cached, so the next
    // call tries the file again.
    if (!QPixmapCache::find(path, &picture) && picture.load(path)) QPixmapCache::insert(path, picture);
    return picture;
}

// ---- the dialogs' common behaviour ----

ModuleDialog::ModuleDialog(QWidget* parent) : QDialog(parent) { setModal(true); }

void ModuleDialog::keyPressEvent(QKeyEvent* event) {
    // A helpContext of 0 means the window has no help topic; F1 then goes on to QDialog like any
    // other key.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && helpContext) {
        host::openHelpGENERAL(0, host::helpFilePath, 0, helpContext);
        return;
    }
    // Escape, Enter and Return press nothing: no button is a default or cancel button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

// Replaces QDialog's own handling, which would call reject(), empty in this class. unload()
// decides: false keeps the window open, true lets it go.
void ModuleDialog::closeEvent(QCloseEvent* event) {
    // A close that reaches a window already hidden is accepted without unload(), so its question
    // and its work are not repeated.
    if (!isVisible()) {
        event->accept();
        return;
    }
    if (!unload()) {
        event->ignore();
        return;
    }
    event->accept();
    // Calls done() directly because reject() does nothing here. This is what hides the dialog and
    // makes exec() return.
    QDialog::done(QDialog::Rejected);
}

// Left empty so that nothing can dismiss the window through reject() and pass by unload().
void ModuleDialog::reject() {}

// ---- AudOptionsForm ----

AudOptionsForm::AudOptionsForm(window::frmvelaud& mainWindow, QWidget* parent)
    : ModuleDialog(parent), main_(mainWindow) {
    setObjectName("AudOptionsForm");
    setWindowTitle("Audiometry Settings");
    const QString customTip = "Save as client's custom settings";
    auto* v = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    v->addWidget(SSTab1);
    // Runs on changes made by code as well as by the user, since the signals it is connected to do
    // not tell them apart. Whoever fills the controls therefore has to clear the flag afterwards.
    // The text boxes are not connected to it; eventFilter() sets the flag for them.
    auto changed = [this] { settingsChanged = true; };

    // General.
    auto* general = new QWidget(SSTab1);
    auto* g = new QGridLayout(general);
    for (int i = 0; i < options::kCheckBoxes; ++i) {
        Check1[i] = new QCheckBox(options::checkBoxCaptions()[i], general);
        Check1[i]->setObjectName(QString("Check1_%1").arg(i));
        connect(Check1[i], &QCheckBox::toggled, this, changed);
    }
    auto* delay = label("Delay Time", general, "Label1_1");
    delay->setToolTip(customTip);
    Combo1 = new QComboBox(general);
    Combo1->setObjectName("Combo1");
    for (const char* item : options::delayItems()) Combo1->addItem(item);
    connect(Combo1, &QComboBox::currentIndexChanged, this, changed);
    auto* symbolBox = new QGroupBox(general);
    auto* symbolLayout = new QHBoxLayout(symbolBox);
    auto* symbolLbl = label("Symbols Type", symbolBox, "symbolLbl");
    symbolLbl->setToolTip(customTip);
    symbolLayout->addWidget(symbolLbl);
    // Index 1 is USA and index 0 is UK, though USA stands first on the screen. controls() and
    // showControls() rely on these indexes, not on the order in the layout.
    selPic1[1] = new QRadioButton("USA", symbolBox);
    selPic1[0] = new QRadioButton("UK", symbolBox);
    auto* incrementBox = new QGroupBox(general);
    auto* incrementLayout = new QHBoxLayout(incrementBox);
    auto* incLbl = label("Level Increment", incrementBox, "Label1_2");
    incLbl->setToolTip(customTip);
    incrementLayout->addWidget(incLbl);
    selPic2[0] = new QRadioButton("5 dB", incrementBox);
    selPic2[1] = new QRadioButton("2.5 dB", incrementBox);
    for (int i = 0; i < 2; ++i) {
        selPic1[i]->setObjectName(QString("selPic1_%1").arg(i));
        selPic2[i]->setObjectName(QString("selPic2_%1").arg(i));
    }
    symbolLayout->addWidget(selPic1[1]);
    symbolLayout->addWidget(selPic1[0]);
    symbolLayout->addStretch();
    incrementLayout->addWidget(selPic2[0]);
    incrementLayout->addWidget(selPic2[1]);
    incrementLayout->addStretch();
    // Left column: the stimulus and listening options; right column: the graph and screen options.
    int row = 0;
    // The grid follows these index lists, not the numbering of the boxes. A new check box needs
    // its index in one of the lists of the two columns, or the layout gives it no cell.
    for (int i : {0, 1}) g->addWidget(Check1[i], row++, 0);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(delay);
    delayRow->addWidget(Combo1);
    delayRow->addStretch();
    g->addLayout(delayRow, row++, 0);
    for (int i : {7, 9, 12, 8, 2, 3}) g->addWidget(Check1[i], row++, 0);
    row = 0;
    g->addWidget(symbolBox, row++, 1);
    for (int i : {4, 5}) g->addWidget(Check1[i], row++, 1);
    g->addWidget(incrementBox, row++, 1);
    for (int i : {6, 10, 11}) g->addWidget(Check1[i], row++, 1);
    // The left column ends at row 8 and the right one at row 6, so the empty row 10 takes the
    // spare height and keeps both packed at the top.
    g->setRowStretch(10, 1);
    SSTab1->addTab(general, "   General   ");

    // Pure Tone Average.
    auto* pta = new QWidget(SSTab1);
    auto* p = new QHBoxLayout(pta);
    auto* curveFrame = new QGroupBox("Pure Tone Average Curve", pta);
    auto* curveLayout = new QVBoxLayout(curveFrame);
    for (int i = 0; i < 5; ++i) {
        selPic3[i] = new QRadioButton(options::curveButtons()[i].caption, curveFrame);
        selPic3[i]->setObjectName(QString("selPic3_%1").arg(i));
        curveLayout->addWidget(selPic3[i]);
    }
    curveLayout->addStretch();
    auto* freqFrame = new QGroupBox("Pure Tone Average Frequencies (Hz)", pta);
    auto* freqLayout = new QGridLayout(freqFrame);
    for (int i = 0; i < options::kPtFrequencies; ++i) {
        PtFreq[i] = new QCheckBox(options::ptFrequencyCaptions()[i], freqFrame);
        PtFreq[i]->setObjectName(QString("PtFreq_%1").arg(i));
        connect(PtFreq[i], &QCheckBox::toggled, this, changed);
        // Fills column by column, six boxes to a column: index 7 lands in row 1 of column 1.
        freqLayout->addWidget(PtFreq[i], i % 6, i / 6);
    }
    p->addWidget(curveFrame);
    p->addWidget(freqFrame, 1);
    SSTab1->addTab(pta, "Pure Tone Average");

    // Speech Audiogram.
    auto* speech = new QWidget(SSTab1);
    auto* s = new QHBoxLayout(speech);
    auto* levelFrame = new QGroupBox("Level (dB HL)", speech);
    auto* levelLayout = new QVBoxLayout(levelFrame);
    for (int i = 0; i < options::kSpeechLists; ++i) {
        // The level lists start empty. Their items arrive with the first showControls().
        speechAmpCmb[i] = new QComboBox(levelFrame);
        speechAmpCmb[i]->setObjectName(QString("speechAmpCmb_%1").arg(i));
        connect(speechAmpCmb[i], &QComboBox::currentIndexChanged, this, changed);
        levelLayout->addWidget(speechAmpCmb[i]);
    }
    auto* right = new QVBoxLayout;
    auto* srtFrame = new QGroupBox("SRT Origin", speech);
    auto* srtLayout = new QHBoxLayout(srtFrame);
    SRTtxt = new QLineEdit(srtFrame);
    SRTtxt->setObjectName("SRTtxt");
    SRTtxt->setMaximumWidth(60);
    auto* srtUnit = label("dB HL", srtFrame, "Label1_0");
    srtUnit->setToolTip(customTip);
    srtLayout->addWidget(SRTtxt);
    srtLayout->addWidget(srtUnit);
    srtLayout->addStretch();
    auto* wordFrame = new QGroupBox("Total Words", speech);
    auto* wordLayout = new QGridLayout(wordFrame);
    const char* conditions[4] = {"Right", "Left", "Binaural", "Unaided"};
    for (int i = 0; i < 4; ++i) {
        // The offset of 3 gives the names Label1_3 to Label1_6, since 0, 1 and 2 belong to other
        // labels of this window. The temporary byte array lives until label() returns, and label()
        // has by then copied the name.
        auto* l = label(conditions[i], wordFrame, QString("Label1_%1").arg(i + 3).toLatin1().constData());
        l->setToolTip(customTip);
        // With red in the low byte, the order textColor() packs, 0x0000C0 is a dark red for the
        // right ear and 0xC00000 a dark blue for the left.
        if (i == 0) setTextColor(l, 0x0000C0);
        if (i == 1) setTextColor(l, 0xC00000);
        totalTxt[i] = new QLineEdit(wordFrame);
        totalTxt[i]->setObjectName(QString("totalTxt_%1").arg(i));
        totalTxt[i]->setMaximumWidth(60);
        wordLayout->addWidget(l, i, 0);
        wordLayout->addWidget(totalTxt[i], i, 1);
    }
    wordLayout->setColumnStretch(2, 1);
    // The number boxes send their key presses through eventFilter(), which limits what can be
    // typed and records the change.
    SRTtxt->installEventFilter(this);
    for (auto* box : totalTxt) box->installEventFilter(this);
    right->addWidget(srtFrame);
    right->addWidget(wordFrame);
    right->addStretch();
    s->addWidget(levelFrame);
    s->addLayout(right, 1);
    SSTab1->addTab(speech, "Speech Audiogram");

    // The buttons below the tabs: none closes the window.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SSCommand3 = pictureButton(this, "SSCommand3_1", "ImageList2_4.png", "Save test options as  default.");
    SSCommand2 = pictureButton(this, "SSCommand2", "ImageList2_8.png", "Apply changes");
    buttons->addWidget(SSCommand3);
    buttons->addWidget(SSCommand2);
    v->addLayout(buttons);
    connect(SSCommand2, &QToolButton::clicked, this, [this] { applyChanges(); });
    connect(SSCommand3, &QToolButton::clicked, this, [this] { saveAudSettings(); });

    // Group 0 holds the symbol buttons, 1 the increment buttons and 2 the curve buttons;
    // showControls() addresses them by these numbers. The groups, rather than the shared parent,
    // govern exclusivity, which lets showControls() clear a whole group.
    for (int k = 0; k < 3; ++k) {
        groups_[k] = new QButtonGroup(this);
        connect(groups_[k], &QButtonGroup::buttonToggled, this, changed);
    }
    for (auto* b : selPic1) groups_[0]->addButton(b);
    for (auto* b : selPic2) groups_[1]->addButton(b);
    for (auto* b : selPic3) groups_[2]->addButton(b);
}

void AudOptionsForm::Form_Load() {
    helpContext = 7;
    SSTab1->setCurrentIndex(0);
    displaySettings();
    // Has to come last: filling the controls raises their change signals, and without this the
    // window would ask about changes the user never made.
    settingsChanged = false;
}

void AudOptionsForm::displaySettings() {
    // Starts from what the widgets hold, so that a field options::displaySettings() leaves alone
    // is written back unchanged.
    options::Controls c = controls();
    options::displaySettings(c);
    showControls(c);
}

// Points straight into the main window's entry state, so the result must not be kept longer than
// that window.
options::SpeechTarget AudOptionsForm::speechTarget() {
    return {&main_.entry().speech, &main_.entry().speechRules};
}

void AudOptionsForm::applyChanges() {
    options::Controls c = controls();
    const bool done = options::applyChanges(c, speechTarget());
    // The controls are shown again whether or not the settings were applied, so the window follows
    // what the options code made of the values.
    showControls(c);
    // Cleared after showControls(), whose writes may set the flag. When the settings were not
    // applied it is left alone, so that closing still asks.
    if (done) settingsChanged = false;
}

void AudOptionsForm::saveAudSettings() {
    settingsChanged = false;
    options::Controls c = controls();
    options::saveAudSettings(c, speechTarget());
    showControls(c);
}

bool AudOptionsForm::unload() {
    try {
        if (settingsChanged) {
            const int answer = ui::msgBox("Do you want to apply changes? ", ui::mb::YesNoCancel, host::kApplicationTitle);
            // Cancel is the only answer that keeps the window open. No goes on to the refresh
            // below without applying the controls.
            if (answer == ui::mb::Cancel) return false;
            if (answer == ui::mb::Yes) applyChanges();
        }
        // Done on every close that is not cancelled, even with no change pending, because settings
        // may have been applied earlier with the button. Both ears' level lists are refilled with
        // the current step before the symbols are changed and the session is redrawn.
        auto& graphics = main_.seams().graphics;
        const float step = host::audiometerSettings.defaultAmplitudeIncrement;
        graphics.fillAmplitudeList(*main_.cmbAmpL, step);
        graphics.fillAmplitudeList(*main_.cmbAmpR, step);
        host::changeAudiometricSymbols(host::audiometerSettings);
        main_.seams().noah.refreshDisplayedAudioSession();
    } catch (...) {
        // An error during the refresh is reported but does not hold the window open; the function
        // still returns true.
        host::showErrorMessage("Form_Unload_ERR: ", false, 0);
    }
    return true;
}

bool AudOptionsForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Finds which number box the key is meant for. Key presses of other watched objects go on
    // untouched.
    QLineEdit* box = watched == SRTtxt ? SRTtxt : nullptr;
    for (auto* t : totalTxt)
        if (watched == t) box = t;
    if (!box) return false;
    const int16_t key = typedKey(*static_cast<QKeyEvent*>(event));
    if (!key) return false; // no character typed (arrows, Delete, shortcuts): not a key press of the filter
    // Set before the key is judged, so a key that is then refused also marks the settings as
    // changed.
    settingsChanged = true;
    std::string text = box->text().toStdString();
    // The SRT box has its own upper limit; the four word count boxes share another. A result of 0
    // means the key is refused, and returning true then keeps it from the box.
    const int16_t passed = options::filterKey(text, key, box == SRTtxt ? options::kSrtMax : options::kWordCountMax);
    if (!passed) return true;
    // A digit is added at the end, wherever the cursor stands: with "12" in the box, typing 5
    // gives "125". Returning true stops the box from inserting it a second time.
    if (passed >= '0' && passed <= '9') {
        // The digit goes after the text the filter judged.
        box->setText(QString::fromStdString(text) + QChar(passed));
        return true;
    }
    // What else the filter passes, such as Backspace, is left to the box's own editing.
    return false;
}

options::Controls AudOptionsForm::controls() const {
    options::Controls c;
    for (int i = 0; i < options::kCheckBoxes; ++i) c.Check1[i] = Check1[i]->isChecked();
    c.Combo1 = static_cast<int16_t>(Combo1->currentIndex());
    using S = options::Controls::Symbols;
    using I = options::Controls::Increment;
    // A group with nothing checked is a state of its own and becomes None, which showControls()
    // turns back into an empty group.
    c.symbols = selPic1[1]->isChecked() ? S::USA : selPic1[0]->isChecked() ? S::UK : S::None;
    c.increment = selPic2[0]->isChecked() ? I::Five : selPic2[1]->isChecked() ? I::TwoAndHalf : I::None;
    // With no button checked, c.curve keeps the value a new Controls starts with.
    for (int i = 0; i < 5; ++i)
        if (selPic3[i]->isChecked()) c.curve = static_cast<int16_t>(i);
    for (int i = 0; i < options::kPtFrequencies; ++i) c.PtFreq[i] = PtFreq[i]->isChecked();
    for (int i = 0; i < options::kSpeechLists; ++i) {
        auto& list = c.speechAmpCmb[i];
        // The items travel along with the selection, so the options code can replace a list and
        // showControls() can tell whether it did.
        for (int k = 0; k < speechAmpCmb[i]->count(); ++k)
            list.items.push_back({speechAmpCmb[i]->itemText(k).toStdString(), speechAmpCmb[i]->itemData(k).toInt()});
        // An empty list, or one with nothing chosen, gives -1.
        list.selected = static_cast<int16_t>(speechAmpCmb[i]->currentIndex());
    }
    c.SRTtxt = SRTtxt->text().toStdString();
    for (int i = 0; i < 4; ++i) c.totalTxt[i] = totalTxt[i]->text().toStdString();
    return c;
}

// The counterpart of controls(). Writing a value that differs raises the change signals and so
// sets settingsChanged; callers that want the flag down clear it after this call.
void AudOptionsForm::showControls(const options::Controls& c) {
    for (int i = 0; i < options::kCheckBoxes; ++i) Check1[i]->setChecked(c.Check1[i]);
    Combo1->setCurrentIndex(c.Combo1);
    using S = options::Controls::Symbols;
    using I = options::Controls::Increment;
    auto select = [](QButtonGroup* group, QAbstractButton* chosen) {
        // No button of a group checked needs the group's exclusivity off for a moment.
        group->setExclusive(false);
        for (auto* b : group->buttons()) b->setChecked(b == chosen);
        group->setExclusive(true);
    };
    select(groups_[0], c.symbols == S::USA ? selPic1[1] : c.symbols == S::UK ? selPic1[0] : nullptr);
    select(groups_[1], c.increment == I::Five ? selPic2[0] : c.increment == I::TwoAndHalf ? selPic2[1] : nullptr);
    // A curve number outside 0 to 4 checks no button instead of reading past the array.
    select(groups_[2], c.curve >= 0 && c.curve < 5 ? selPic3[c.curve] : nullptr);
    for (int i = 0; i < options::kPtFrequencies; ++i) PtFreq[i]->setChecked(c.PtFreq[i]);
    for (int i = 0; i < options::kSpeechLists; ++i) {
        auto* list = speechAmpCmb[i];
        const auto& items = c.speechAmpCmb[i].items;
        // The list is rebuilt only when its count, a text or a number differs. Refilling would
        // raise currentIndexChanged and mark the settings as changed even if the same item ended
        // up selected.
        bool same = list->count() == int(items.size());
        for (int k = 0; same && k < list->count(); ++k)
            same = list->itemData(k).toInt() == items[k].data && list->itemText(k).toStdString() == items[k].text;
        if (!same) {
            list->clear();
            for (const auto& item : items) list->addItem(QString::fromStdString(item.text), item.data);
        }
        // Must follow the refill, because clearing and adding items moves the current index.
        list->setCurrentIndex(c.speechAmpCmb[i].selected);
    }
    SRTtxt->setText(QString::fromStdString(c.SRTtxt));
    for (int i = 0; i < 4; ++i) totalTxt[i]->setText(QString::fromStdString(c.totalTxt[i]));
}

// ---- CrvColor ----

CrvColor::CrvColor(window::frmvelaud& mainWindow, int32_t mode, QWidget* parent)
    : ModuleDialog(parent), earMode(static_cast<int16_t>(mode)), main_(mainWindow) {
    setObjectName("CrvColor");
    setWindowTitle(" KORVA NOAH Module - Curve Colors");
    auto* v = new QVBoxLayout(this);
    menuBar = new QMenuBar(this);
    auto* mnuFile = menuBar->addMenu("File");
    mnuSave = mnuFile->addAction("Save Settings");
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction("Exit");
    auto* mnuTools = menuBar->addMenu("Tools");
    mnuColor = mnuTools->addAction("Change Color");
    mnuDefault = mnuTools->addAction("Change To Default Color");
    v->setMenuBar(menuBar);

    auto* Label7 = label("Change The Curve Colors", this, "Label7");
    QFont titleFont = Label7->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    Label7->setFont(titleFont);
    v->addWidget(Label7);
    auto* panel = new QFrame(this);
    panel->setObjectName("SSPanel1_0");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->addWidget(label("List of Curves", panel, "Label6"), 0, 0);
    List1 = new QListWidget(panel);
    List1->setObjectName("List1");
    List1->setMinimumWidth(230);
    g->addWidget(List1, 1, 0, 4, 1);
    Picture1 = new QLabel(panel);
    Picture1->setObjectName("Picture1");
    Picture1->setToolTip("open up the color palette");
    Picture1->setFixedSize(48, 32);
    Picture1->setFrameShape(QFrame::Box);
    // The swatch color is set as the palette's Window role, which the label paints only with this
    // switched on.
    Picture1->setAutoFillBackground(true);
    Picture1->installEventFilter(this);
    SSCommand1 = pictureButton(panel, "SSCommand1", "ImageList2_4.png", "Save colors as default settings");
    SSCommand3 = pictureButton(panel, "SSCommand3", "ImageList2_7.png", "Reset colors to system default");
    auto* Label1 = label("Save Settings", panel, "Label1");
    Label1->setToolTip("Save your settings to the configuration file");
    g->addWidget(Picture1, 1, 1);
    g->addWidget(label("Select Curve Color", panel, "Label2"), 1, 2);
    g->addWidget(SSCommand1, 2, 1);
    g->addWidget(Label1, 2, 2);
    g->addWidget(SSCommand3, 3, 1);
    g->addWidget(label("Reset Colors", panel, "Label4"), 3, 2);
    g->setRowStretch(4, 1);
    v->addWidget(panel);
    setSwatch(swatch_);

    // Both signals are needed: moving with the arrow keys changes the row without a click, and a
    // click on the row already current changes no row but should still bring its color back to the
    // swatch.
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
    connect(SSCommand1, &QToolButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(mnuSave, &QAction::triggered, this, [this] { SSCommand1_Click(); });
    connect(SSCommand3, &QToolButton::clicked, this, [this] { ChangeToDefaultColors(); });
    connect(mnuDefault, &QAction::triggered, this, [this] { ChangeToDefaultColors(); });
    connect(mnuColor, &QAction::triggered, this, [this] { Picture1_Click(); });
    connect(mnuExit, &QAction::triggered, this, [this] { CloseCurveColors(); });

    // SetCurveColorForm: the ear's visible curves.
    try {
        std::array<curve_colors::Label, curve_colors::kCurves> shown;
        if (auto* boxes = labels())
            for (int i = 0; i < curve_colors::kCurves; ++i)
                shown[size_t(i)] = {(*boxes)[size_t(i)]->text().toStdString(), !(*boxes)[size_t(i)]->isHidden()};
        for (const auto& item : curve_colors::curveList(mode, shown)) {
            auto* it = new QListWidgetItem(QString::fromStdString(item.text), List1);
            // The number kept here is the curve's index in the label array. Clicks look the label
            // up by it and not by the row, so a list that leaves curves out still reaches the
            // right label.
            it->setData(Qt::UserRole, item.data);
        }
    } catch (...) {
        host::showErrorMessage("SetCurveColorForm_Error: ", true, 0);
    }
}

// Returns the main window's own array, not a copy, so a color set through it shows there at once.
// Any mode other than the two ears gives null, which the callers check.
std::array<QCheckBox*, 6>* CrvColor::labels() {
    if (earMode == curve_colors::kRightEarMode) return &main_.CrvLblR;
    if (earMode == curve_colors::kLeftEarMode) return &main_.CrvLblL;
    return nullptr;
}

void CrvColor::setSwatch(uint32_t color) {
    swatch_ = color;
    QPalette p = Picture1->palette();
    p.setColor(QPalette::Window, graphics::toQColor(color));
    Picture1->setPalette(p);
}

void CrvColor::List1_Click() {
    auto* item = List1->currentItem();
    auto* boxes = labels();
    // Nothing is selected until the user picks a curve; the swatch then keeps its color.
    if (!item || !boxes) return;
    setSwatch(textColor((*boxes)[size_t(item->data(Qt::UserRole).toInt())]));
}

void CrvColor::Picture1_Click() {
    try {
        // The chooser starts from the color chosen last in this window, not from that of the
        // selected curve.
        const auto chosen = ui::colorChooser().choose("Select Hearing Aid Color", lastChosen_);
        if (!chosen) return; // cancelled
        lastChosen_ = *chosen;
        // A choice of 0 leaves the swatch as it is, and the label below then takes the color the
        // swatch already had.
        if (*chosen != 0) setSwatch(*chosen);
        auto* item = List1->currentItem();
        auto* boxes = labels();
        // Without a selected curve only the swatch changes. The new color is on the main window's
        // label right away but reaches the ini file only through SSCommand1_Click().
        if (item && boxes) setTextColor((*boxes)[size_t(item->data(Qt::UserRole).toInt())], swatch_);
    } catch (...) {
        // The chooser's failures end the click silently.
    }
}

void CrvColor::SSCommand1_Click() {
    // No curves listed means nothing to save.
    if (List1->count() == 0) return;
    try {
        host::PushBusyPointer();
        const auto section = curve_colors::sectionOf(earMode);
        auto* boxes = labels();
        if (section && boxes) {
            curve_colors::Colors colors{};
            // Saves the colors of all the curves of the ear, including those not listed. The
            // labels are the source, so what is written is what the main window shows.
            for (int i = 0; i < curve_colors::kCurves; ++i) colors[size_t(i)] = textColor((*boxes)[size_t(i)]);
            // A failed write is raised as a file access error, which ends in the handler below and
            // skips the redraw.
            if (!host::writeINIValues(host::iniFilePath, *section, curve_colors::colorEntries(colors)))
                runtime::raisePathFileAccessError(host::iniFilePath);
        }
        main_.seams().graphics.displayAudioSessionCurves();
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("SSCommand1_Click_Err1: ", false, 0);
    }
}

// Resets the labels only. The ini file keeps its colors until they are saved, and the swatch stays
// as it was until a curve is picked again.
void CrvColor::ChangeToDefaultColors() {
    try {
        const auto colors = curve_colors::defaultColors(earMode);
        auto* boxes = labels();
        if (!colors || !boxes) return;
        for (int i = 0; i < curve_colors::kCurves; ++i) setTextColor((*boxes)[size_t(i)], (*colors)[size_t(i)]);
    } catch (...) {
        host::showErrorMessage("ChangeToDefaultColors_Error: ", true, 0);
    }
}

void CrvColor::CloseCurveColors() { close(); }

// Picture1 is a plain label without a click signal, so the release of a mouse button over it,
// whichever button it is, stands in for one.
bool CrvColor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture1 && event->type() == QEvent::MouseButtonRelease) {
        Picture1_Click();
        return true;
    }
    return false;
}

// ---- AboutFrm ----

const char* AboutFrm::webAddress() { return "https://www.example.com/korva/"; }

AboutFrm::AboutFrm(QWidget* parent) : ModuleDialog(parent) {
    setObjectName("AboutFrm");
    setWindowTitle(" About KORVA NOAH Module");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(modulePicture("AboutLogo.png"));
    top->addWidget(Image1, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    Label1 = label("KORVA Instruments", this, "Label1");
    QFont nameFont = Label1->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    Label1->setFont(nameFont);
    Label2 = label("", this, "Label2");
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    auto* Frame1 = new QGroupBox("Address and Phone", this);
    Frame1->setObjectName("Frame1");
    auto* f = new QVBoxLayout(Frame1);
    Label3 = label("KORVA Instruments\n1 Example Street\nExample City", Frame1, "Label3_0");
    Label4 = label("Tel: +1 555 0100\nFax: +1 555 0101", Frame1, "Label4");
    // Labels have no click signals; eventFilter() takes the double clicks on this one and the
    // clicks on the web address.
    Label4->installEventFilter(this);
    f->addWidget(Label3);
    f->addWidget(Label4);
    texts->addWidget(Frame1);
    Label5 = label(webAddress(), this, "Label5");
    // With red in the low byte this is red 0x1F, green 0x61 and blue 0x9C, a link-like blue.
    setTextColor(Label5, 0x9C611F);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->installEventFilter(this);
    texts->addWidget(Label5);
    Labe6 = label("", this, "Labe6");
    // Stays hidden and empty until Label4_DblClick() fills it.
    Labe6->hide();
    texts->addWidget(Labe6);
    top->addLayout(texts, 1);
    v->addLayout(top);
    auto* StatusBar2 = new QStatusBar(this);
    StatusBar2->setObjectName("StatusBar2");
    StatusBar2->setSizeGripEnabled(false);
    v->addWidget(StatusBar2);
    // Form_Load.
    Label2->setText(QString::fromStdString(host::moduleVersionText));
    setMinimumWidth(540);
}

void AboutFrm::OpenVostWeb() {
    try {
        // What the desktop answers is not looked at.
        ui::webOpener().open(webAddress());
    } catch (...) {
        // Only an exception gets here; an attempt that merely reports failure shows nothing.
        host::showErrorMessage("OpenVostWeb_ERR: ", false, 0);
    }
}

void AboutFrm::Label4_DblClick() {
    ++creditClickCount;
    // The count has to pass 17, so starting from 0 the text appears on the eighteenth double
    // click. Further ones set the same text again.
    if (creditClickCount > 17) {
        Labe6->setText("Written by the module's own team.");
        Labe6->show();
    }
}

// Handled events return true and go no further. Everything else, including single clicks on
// Label4, reaches the labels as usual.
bool AboutFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label5 && event->type() == QEvent::MouseButtonRelease) {
        OpenVostWeb();
        return true;
    }
    if (watched == Label4 && event->type() == QEvent::MouseButtonDblClick) {
        Label4_DblClick();
        return true;
    }
    return false;
}

} // namespace zam::app
