/*
 * Builds the measurement window and carries it from loading to unloading. The constructor creates
 * menus, tabs and grid views, then the helper objects that work on them; Form_Load prepares the
 * data and calls openSession, which starts a new test or reopens a stored one. A short timer then
 * brings the window forward and selects the starting tab. Closing runs through Unload, which can
 * be refused and otherwise keeps the settings, closes the ports and hides the window. Much state
 * is shared through host globals, such as suppressControlEvents, which is -1 while Form_Load fills
 * the controls.
 */
#include "window/frmvelaud.h"

#include "window/entry_views.h"
#include "window/flex_grid_view.h"
#include "window/session_procedures.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"
#include "window/tax_panel_controls.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "link/exchange_lock.h"
#include "noah/noah.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace zam::window {

namespace {

// Draws a separator as a line even when its action has a caption, which the style would
// otherwise show as a section heading: the View menu's separators keep their captions.
class PlainSeparatorStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto plain = withoutCaption(element, option)) {
            QProxyStyle::drawControl(element, &*plain, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // The separator is measured with the same stripped option it is drawn with, and with
        // height 0, so the caption's text adds no height. The width is left as asked.
        if (type == CT_MenuItem)
            if (const auto plain = withoutCaption(CE_MenuItem, option))
                return QProxyStyle::sizeFromContents(type, &*plain, QSize(size.width(), 0), widget);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

private:
    // Works on a copy, because the option is const and belongs to the caller. An empty result
    // means the element is not a menu separator, and the callers then pass the original option on.
    static std::optional<QStyleOptionMenuItem> withoutCaption(ControlElement element, const QStyleOption* option) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->menuItemType != QStyleOptionMenuItem::Separator) return std::nullopt;
        QStyleOptionMenuItem plain(*item);
        plain.text.clear();
        plain.icon = QIcon();
        return plain;
    }
};

// The position in this list is the index of the box in a legend. The MQ7 legends on tab 5 take
// just the first two entries, so these have to stay in front.
const char* const kCurveCaptions[] = {"Air - HTL", "Air - UCL", "Bone - HTL", "Aided", "Unaided", "Other"};

QLabel* pictureLabel(int member, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString("Picture1_%1").arg(member));
    l->setFixedSize(20, 20);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(designPicture(member));
    return l;
}

// One ear's legend: the curve-type boxes with their symbol pictures.
QWidget* legend(const char* title, QColor titleColor, std::array<QCheckBox*, 6>& boxes, int firstPicture,
                std::map<int, QLabel*>& pictures, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    auto* head = new QLabel(title, w);
    QFont f = head->font();
    f.setBold(true);
    head->setFont(f);
    QPalette pal = head->palette();
    pal.setColor(QPalette::WindowText, titleColor);
    head->setPalette(pal);
    grid->addWidget(head, 0, 0, 1, 2);
    for (int i = 0; i < 6; ++i) {
        // Picture numbers run on from firstPicture while the boxes count from 0: with firstPicture
        // 6 and i = 2, picture 8 stands in row 3 beside the left ear's "Bone - HTL" box.
        pictures[firstPicture + i] = pictureLabel(firstPicture + i, w);
        boxes[i] = new QCheckBox(kCurveCaptions[i], w);
        grid->addWidget(pictures[firstPicture + i], i + 1, 0);
        grid->addWidget(boxes[i], i + 1, 1);
    }
    // Row 0 holds the title and rows 1 to 6 the boxes; the empty row 7 takes the spare height, so
    // the others stay together at the top.
    grid->setRowStretch(7, 1);
    return w;
}

// The ear title above a grid pair.
QLabel* earTitle(const char* text, QColor color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// Hands the two new views back through the reference parameters. The returned widget becomes the
// Qt parent of both views and of the title, which is moved there from the parent it was made with.
// With no spacing in the layout, the header grid sits directly on the data grid.
QWidget* gridPair(FlexGridView*& hdrView, FlexGridView*& dataView, audiogram::FlexGridModel& hdr,
                  audiogram::FlexGridModel& data, QLabel* title, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    title->setParent(w);
    v->addWidget(title);
    v->addSpacing(4);
    hdrView = new FlexGridView(hdr, w);
    dataView = new FlexGridView(data, w);
    v->addWidget(hdrView);
    v->addWidget(dataView);
    v->addStretch(1);
    return w;
}

} // namespace

QFont moduleWindowFont() {
    QFont f("Liberation Sans");
    // Where the named family is not installed, the hint makes Qt pick another sans serif font.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

// The order matters: the menus and controls come before the helpers, since EntryViews listens to
// the grid views, and session_ comes before TaxPanelControls, which is given its taxPanel. The
// timer is only set up here; Form_Load starts it.
frmvelaud::frmvelaud(WindowSeams seams, QWidget* parent) : QMainWindow(parent), seams_(seams) {
    setObjectName("frmvelaud");
    setFont(moduleWindowFont());
    setWindowTitle("KORVA Audiometric Measurements");
    buildMenus();
    buildControls();
    graphs_ = std::make_unique<GraphsPanel>(*this);
    panels_ = std::make_unique<StimulusPanels>(*this);
    seams_.graphics.attachWindow(this);
    entry_ = std::make_unique<EntryViews>(*this);
    session_ = std::make_unique<SessionProcedures>(*this);
    taxControls_ = new TaxPanelControls(*this, session_->taxPanel);
    taxControls_->watchEarTitles();
    seams_.noah.attachWindow(this);
    // The one optional seam: it may be null, while the others are used without a test.
    if (seams_.others) seams_.others->attachWindow(this);
    makeCommands();
    seams_.listening.attachWindow(this);
    // Everyone's panel controls exist now.
    panels_->placeNamedControls();
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

frmvelaud::~frmvelaud() {
    // Nothing of the listening side runs on a window being taken apart.
    onOutOfReach = nullptr;
    onTabLeft = nullptr;
    beforeUnload = nullptr;
    // The entry goes first: it listens to the grid views and the grids.
    entry_.reset();
    // The child widgets (the grid views among them) refer to members such as the grid models,
    // which go before QWidget deletes its children: the children go first.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void frmvelaud::buildMenus() {
    // File: the session commands' menu; the command dispatcher fills in the rest of its tree.
    mnuAudFile = menuBar()->addMenu("&File");
    mnuSaveAsNew = mnuAudFile->addAction("Save As New");
    mnuSaveAsNew->setObjectName("mnuSaveAsNew");
    mnuSaveAsNew->setShortcut(QKeySequence(Qt::Key_F7));
    // While the action is disabled its F7 shortcut does nothing either.
    mnuSaveAsNew->setEnabled(false);
    connect(mnuSaveAsNew, &QAction::triggered, this, [this] { seams_.noah.saveAsNewAudioSession(); });
    mnuView = menuBar()->addMenu("&View");
    auto* separators = new PlainSeparatorStyle;
    // setStyle does not take ownership of a style, so the menu is made its parent and deletes it.
    separators->setParent(mnuView);
    mnuView->setStyle(separators);
    for (int i = 0; i < 10; ++i) {
        auto* a = mnuView->addAction(QString("View %1").arg(i));
        // Entries 3 and 6 split the menu into the groups 0 to 2, 4 to 5 and 7 to 9. They stay in
        // mnuAudiometerView, so the array index equals the position in the menu.
        if (i == 3 || i == 6) a->setSeparator(true);
        if (i == 9) a->setVisible(false);
        mnuAudiometerView[i] = a;
    }
    mnuTools = menuBar()->addMenu("T&ools");
    mnuCopyLtoR = mnuTools->addAction("Copy L R");
    mnuCopyRtoL = mnuTools->addAction("Copy R L");
}

// The page numbers are fixed positions: UnloadingAudiometricWindow stores 0, 5 or 6 as the opening
// screen and Timer1_Timer selects the page by that number. Moving a page here would need both
// changed, along with the saved settings.
void frmvelaud::buildControls() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 6, 6, 6);
    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName("SSTab1");
    // The styled pane around the pages costs more to paint than the rest of the window.
    SSTab1->setDocumentMode(true);
    outer->addWidget(SSTab1, 1);
    audioStatusLbl = new QLabel(central);
    audioStatusLbl->setObjectName("audioStatusLbl");
    audioStatusLbl->setFrameShape(QFrame::StyledPanel);
    audioStatusLbl->setMinimumHeight(22);
    outer->addWidget(audioStatusLbl);
    setCentralWidget(central);

    const QColor red(0xC0, 0, 0), blue(0, 0, 0xC0);
    std::array<QWidget*, 7> pages{};
    std::array<QVBoxLayout*, 7> pageLayouts{};
    // Each view is built inside its scroll panel from the start: the tab's page holds the
    // panel (and later its scroll bars), the panel holds the frame with the controls.
    for (int i = 0; i < 7; ++i) {
        auto* tabPage = new QWidget(SSTab1);
        tabPage->setObjectName(QString("SSTab1_page_%1").arg(i));
        scrollPanel[i] = new QWidget(tabPage);
        scrollPanel[i]->setObjectName(QString("scrollPanel_%1").arg(i));
        // Neither the panel nor the frame is put into a layout, so Qt does not size or place them
        // when the tab page changes size; the layout made below arranges only what is inside the
        // frame.
        pages[i] = TabFrame1[i] = new QWidget(scrollPanel[i]);
        pages[i]->setObjectName(QString("TabFrame1_%1").arg(i));
        pageLayouts[i] = new QVBoxLayout(pages[i]);
        TabCaption[i] = new QLabel(pages[i]);
        TabCaption[i]->setObjectName(QString("TabCaption_%1").arg(i));
        QFont f = TabCaption[i]->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        TabCaption[i]->setFont(f);
        pageLayouts[i]->addWidget(TabCaption[i]);
        SSTab1->addTab(tabPage, QString("Tab %1").arg(i));
    }

    // Tab 0: the TAX audiometer view's legends, level lists and patient-response switch (the
    // stimulus panels place the lists and the switch).
    {
        auto* row = new QHBoxLayout;
        auto* right = new QVBoxLayout;
        right->addWidget(legend("Right Ear", red, CrvLblR, 0, Picture1, pages[0]));
        cmbAmpR = new QComboBox(pages[0]);
        cmbAmpR->setObjectName("cmbAmpR");
        right->addStretch(1);
        auto* left = new QVBoxLayout;
        left->addWidget(legend("Left Ear", blue, CrvLblL, 6, Picture1, pages[0]));
        cmbAmpL = new QComboBox(pages[0]);
        cmbAmpL->setObjectName("cmbAmpL");
        left->addStretch(1);
        row->addLayout(right);
        row->addStretch(1);
        row->addLayout(left);
        pageLayouts[0]->addLayout(row);
        PRCheckBox = new QCheckBox("Patient Response", pages[0]);
        PRCheckBox->setObjectName("PRCheckBox");
        pageLayouts[0]->addStretch(1);
        connect(PRCheckBox, &QCheckBox::toggled, this, [](bool on) {
            // While Form_Load has the flag at -1, a change of the box comes from the loading code
            // and not from the user, so it is not written back to the settings.
            if (host::moduleFlags.suppressControlEvents == -1) return;
            host::audiometerSettings.patientRspSwitch = on;
        });
    }
    // Tab 1: the ear grids, right ear first as on the audiogram form.
    {
        auto* row = new QHBoxLayout;
        // The numbers run against the order on screen: grid 2 belongs to the right ear and grid 1
        // to the left.
        row->addWidget(gridPair(CrvGridHdr2View, CrvGrid2View, grids_.CrvGridHdr2, grids_.CrvGrid2,
                                earTitle("Right Ear", red, pages[1]), pages[1]));
        row->addSpacing(16);
        row->addWidget(gridPair(CrvGridHdr1View, CrvGrid1View, grids_.CrvGridHdr1, grids_.CrvGrid1,
                                earTitle("Left Ear", blue, pages[1]), pages[1]));
        row->addStretch(1);
        pageLayouts[1]->addLayout(row);
        pageLayouts[1]->addStretch(1);
    }
    // Tab 2: the sound-field grid.
    {
        auto* row = new QHBoxLayout;
        row->addWidget(gridPair(GridHdr3View, Grid3View, grids_.GridHdr3, grids_.Grid3,
                                earTitle("Sound Field", palette().color(QPalette::WindowText), pages[2]), pages[2]));
        row->addStretch(1);
        pageLayouts[2]->addLayout(row);
        pageLayouts[2]->addStretch(1);
    }
    // The grids by their design names, for the rounded outlines of the front panel's set-up.
    for (auto [view, name] : {std::pair{CrvGrid1View, "CrvGrid1"}, std::pair{CrvGridHdr1View, "CrvGridHdr1"},
                              std::pair{CrvGrid2View, "CrvGrid2"}, std::pair{CrvGridHdr2View, "CrvGridHdr2"},
                              std::pair{Grid3View, "Grid3"}, std::pair{GridHdr3View, "GridHdr3"}})
        view->setObjectName(name);
    // These pages hold only their caption so far, and the stretch keeps it at the top. Tab 5 is
    // left out because its stretch has to come after the legends added below.
    for (int i = 3; i <= 6; ++i)
        if (i != 5) pageLayouts[i]->addStretch(1);
    // Tab 5: the MQ7 audiometer view's legends.
    {
        auto* grid = new QGridLayout;
        // Places one ear's two boxes in a pair of columns starting at col. The right ear takes
        // pictures 18 and 19 in columns 0 and 1, the left ear 12 and 13 in columns 3 and 4; column
        // 2 is the gap and column 5 takes the spare width.
        auto mq7 = [&](std::array<QCheckBox*, 2>& boxes, int firstPicture, int col, const char* title, QColor color) {
            grid->addWidget(earTitle(title, color, pages[5]), 0, col, 1, 2);
            for (int i = 0; i < 2; ++i) {
                Picture1[firstPicture + i] = pictureLabel(firstPicture + i, pages[5]);
                boxes[i] = new QCheckBox(kCurveCaptions[i], pages[5]);
                grid->addWidget(Picture1[firstPicture + i], i + 1, col);
                grid->addWidget(boxes[i], i + 1, col + 1);
            }
        };
        mq7(CrvLblMQ7R, 18, 0, "Right Ear", red);
        mq7(CrvLblMQ7L, 12, 3, "Left Ear", blue);
        grid->setColumnMinimumWidth(2, 40);
        grid->setColumnStretch(5, 1);
        pageLayouts[5]->addLayout(grid);
        pageLayouts[5]->addStretch(1);
    }
    for (int i = 0; i < 6; ++i) {
        CrvLblR[i]->setObjectName(QString("CrvLblR_%1").arg(i));
        CrvLblL[i]->setObjectName(QString("CrvLblL_%1").arg(i));
    }

    // The signal carries only the new index, so shownTab_ remembers the old one. Going from tab 0
    // to tab 5 stores 5 first and then calls SSTab1_Click(0) and onTabLeft(0); a handler that
    // switches tabs again therefore finds shownTab_ up to date. Connected after the pages are
    // added, so that the change to the first page during building does not reach the handler.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        const int previous = shownTab_;
        shownTab_ = tab;
        SSTab1_Click(previous);
        if (onTabLeft) onTabLeft(previous);
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1Panel1 = new QLabel("Client:", StatusBar1);
    StatusBar1Panel1->setObjectName("StatusBar1_Panel1");
    StatusBar1->addWidget(StatusBar1Panel1, 1);
    setStatusBar(StatusBar1);
    resize(1180, 720);
}

// Runs the whole start-up in one try block, so the first failing step skips the rest and is
// reported in a box; the window itself stays.
void frmvelaud::Form_Load() {
    bool sessionStarted = false;
    try {
        auto& flags = host::moduleFlags;
        host::instrumentPorts.audiometerType = -1;
        // Read on entry, so openSession gets the value from before the steps below, whatever they
        // do to the settings.
        const bool showLatest = host::audiometerSettings.showLatestAudiogram;
        helpContext = 36;
        host::PushBusyPointer();
        flags.mainFormLoaded = true;
        flags.listeningLoopActive = false;
        talkForwardOn = false;
        grids_.clearModifiedFlag();
        flags.suppressControlEvents = -1;
        host::instrumentPorts.mq7PreparedForAudiometry = false;
        // Ticks are delivered by the event loop, so they do not cut into the steps below unless
        // one of these runs an event loop itself.
        Timer1.start();
        updateCurrentEarLabels(1);
        loadGraphCurveColors();
        seams_.graphics.placeGraphAxisLabels();
        writeMaxOutputLimits();
        grids_.Audio_PrepareGrids();
        prepareaudiosymbols();
        getAudioEnvironment();
        seams_.listening.fillFrequencyLevelCombos();
        fillSpeechAmplitudeCombo();
        seams_.noah.resetRECDREDDValues();
        seams_.link.getAUDControlPanelFromRegisteryVORP();
        seams_.listening.VORPInitializeFrontPanel();
        seams_.link.getAUDControlPanelFromRegistery();
        seams_.graphics.initCurveTypeSelection();
        // Set before the call and not after it: if openSession fails, the handler below then
        // leaves the session mode and the action as openSession had them.
        sessionStarted = true;
        openSession(showLatest);
        keyPreview = true;
        seams_.graphics.placeGraphPositionLabels();
        prepareWindowCaptions();
        flags.suppressControlEvents = 0;
        host::PopPointer();
    } catch (...) {
        // Has to be cleared on failure too, or the patient-response box would go on ignoring the
        // user.
        host::moduleFlags.suppressControlEvents = 0;
        // A load that failed before the session decision holds a new test: a save must not
        // overwrite the stored action with empty grids.
        if (!sessionStarted) {
            host::noahSession.sessionMode = host::kNewTest;
            host::noahSession.currentAudiogramAction.reset();
        }
        host::showErrorMessage("form_LOAD_ERROR: ", false, 0);
    }
}

// Reopens the stored action only if the mode is not a new test, the action has a data type with
// code 1, and its format is 200 or 100; anything else starts a new test. Format 100 passes true to
// ask for the conversion, format 200 passes false, and a format of 300, for example, ends in
// startNew.
void frmvelaud::openSession(bool showLatest) {
    auto& s = host::noahSession;
    auto startNew = [&] {
        // Dropped before the new session opens, so the new test does not stay tied to an action
        // that was refused.
        s.currentAudiogramAction.reset();
        s.sessionMode = host::kNewTest;
        seams_.noah.openNEWAudioSession(showLatest);
    };
    if (s.sessionMode == host::kNewTest || !s.currentAudiogramAction) return startNew();
    const auto type = s.currentAudiogramAction->DataType();
    if (!type || type->code() != 1) return startNew();
    const int16_t format = type->Format();
    if (format == 200) {
        seams_.noah.openExistingAudioSession(s.currentAudiogramAction, false);
    } else if (format == 100) {
        // The lifecycle puts the platform's format-200 copy in its place, on success only.
        seams_.noah.openExistingAudioSession(s.currentAudiogramAction, true);
    } else {
        startNew();
    }
}

void frmvelaud::Form_Resize() { arrangeWindowLayout(); }

void frmvelaud::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmvelaud::Timer1_Timer() {
    try {
        startupTickCount = runtime::checkedInteger(static_cast<int64_t>(startupTickCount) + 1);
        // The first three ticks only count. At 500 ms each, the work below runs on the fourth,
        // about two seconds after the start.
        if (startupTickCount < 4) return;
        raise();
        activateWindow();
        // Stopped before the connection check, because the message box runs its own event loop:
        // further ticks would get through and open the box again.
        Timer1.stop();
        auto& settings = host::audiometerSettings;
        if (settings.checkConnectionAtStart && !seams_.link.isAudiometerConnected()) {
            const int answer = ui::msgBox(
                "No connection found with the KORVA Audiometer. Do you want to disable audiometer connection check at start up?",
                ui::mb::YesNo, host::kApplicationTitle);
            if (answer == ui::mb::Yes) {
                // Changed in memory as well as in the INI file, so that a later write of the
                // settings from memory does not bring the old value back.
                settings.checkConnectionAtStart = false;
                host::writeINIValue(host::iniFilePath, "Audiometric", "Check Connection At Start", false);
            }
        }
        const int16_t tab = runtime::toInteger(static_cast<double>(settings.defaultOpeningScreenAudiometer));
        // A stored number outside the existing pages raises an error that ends in the silent
        // handler below. The timer is stopped by then, so the window simply stays on its present
        // tab.
        if (tab < 0 || tab >= SSTab1->count()) runtime::raise(380, "Invalid property value", "SSTab1");
        selectTab(tab);
    } catch (...) {
        // Silent by design; before the timer stops, the next tick tries again.
    }
}

// Leaves Cancel alone to let the window go and sets it to 1 or -1 to keep it; Unload tests only
// for a value other than 0. The questions come first and the ports are closed last, so a cancelled
// unload still has its ports open.
void frmvelaud::UnloadingAudiometricWindow(int16_t& Cancel) {
    try {
        auto& flags = host::moduleFlags;
        auto& s = host::noahSession;
        auto& settings = host::audiometerSettings;
        auto& ports = host::instrumentPorts;
        if (flags.listeningLoopActive) {
            ui::msgBox("The program will stop 'Listening to the audiometer' before closing this window. Please quit again!",
                       ui::mb::OKOnly, host::kApplicationTitle);
            // Stopping and closing are two separate steps: this call ends the listening, and the
            // user has to quit a second time.
            seams_.listening.setListeningState(false);
            Cancel = 1;
            return;
        }
        // Stored ahead of the save question, so the panel state is kept even when the user then
        // cancels.
        seams_.link.setAUDControlPanelToRegistery();
        seams_.link.setAUDControlPanelToRegisteryVORP();
        if (grids_.getModifiedFlag() && (s.sessionMode == host::kNewTest || s.sessionMode == host::kExistingTest)) {
            const char* question = s.sessionMode == host::kNewTest ? "Do you want to save the new audiogram test?"
                                                                   : "Do you want to save the changes?";
            const int answer = ui::msgBox(question, ui::mb::YesNoCancel, "Exiting Audigrams");
            if (answer == ui::mb::Cancel) {
                Cancel = -1;
                return;
            }
            // A failed save keeps the window, so the test is not lost.
            if (answer == ui::mb::Yes && !seams_.noah.saveAudioSession()) {
                Cancel = -1;
                return;
            }
        }
        // A known audiometer type decides the next opening tab: 35 gives tab 5, 135 gives tab 6,
        // 100 and 102 give tab 0. For other types the current tab counts, but only 5 and 6 are
        // kept; leaving from tab 3 stores 0.
        switch (ports.audiometerType) {
        case 35: settings.defaultOpeningScreenAudiometer = 5; break;
        case 100:
        case 102: settings.defaultOpeningScreenAudiometer = 0; break;
        case 135: settings.defaultOpeningScreenAudiometer = 6; break;
        default: {
            const int tab = SSTab1->currentIndex();
            settings.defaultOpeningScreenAudiometer = tab == 5 ? 5 : tab == 6 ? 6 : 0;
        }
        }
        // A failed write is told, and the unload goes on: the ports still have to close.
        if (settings.saveSettingsOnExit && !host::setAudioEnvironment())
            host::reportFailedSettingsWrite("UnloadingAudiometricWindow_ERR: ");
        link::ExchangeLock hold; // until both ports are closed
        const int16_t type = ports.audiometerType;
        // Done while the ports are still open, and only for a connected audiometer of these three
        // types.
        if (settings.audiometerConnected && (type == 135 || type == 100 || type == 102)) {
            seams_.link.releaseAudiometer();
            // The 26-register client block exists on the VORP only.
            if (type == 135) seams_.link.clearVORPClientInfo();
        }
        seams_.link.closeInstrumentPort(ports.analyzerPort);
        seams_.link.closeInstrumentPort(ports.audiometerPort);
        // Has its own handler so that a failing close request does not skip the two lines after
        // it, which drop the action and clear the loaded flag.
        try {
            if (s.noahModuleServer) s.noahModuleServer->requestClose();
        } catch (...) {
        }
        s.currentAudiogramAction.reset();
        flags.mainFormLoaded = false;
    } catch (...) {
        // Cancel has not been set when an exception arrives here, as each place that sets it
        // returns at once. Unload therefore sees 0 and lets the window go.
        host::showErrorMessage("UnloadingAudiometricWindow_ERR: ", false, 0);
    }
}

// Returns true once the window is gone, also on repeated calls, and false if beforeUnload or the
// user keeps it. After a refusal nothing is marked as unloaded, so closing can be tried again.
bool frmvelaud::Unload() {
    if (unloaded_) return true;
    host::CloseWait hold; // its boxes may run a host's close request: that waits for the unload
    if (beforeUnload && !beforeUnload()) return false;
    int16_t cancel = 0;
    UnloadingAudiometricWindow(cancel);
    if (cancel != 0) return false;
    // Set before hide() and onUnloaded(), so a close or a second Unload that these set off is
    // accepted at once and does not ask the questions again.
    unloaded_ = true;
    // The window goes even when its unload failed half-way; the flag follows the window.
    host::moduleFlags.mainFormLoaded = false;
    // The window may close within its first two seconds, when the timer is still counting; a later
    // tick would try to raise it and could open the connection question.
    Timer1.stop();
    hide();
    if (onUnloaded) onUnloaded();
    return true;
}

// The base class handles the event first and its result is returned unchanged; the callback only
// observes. One user action can deactivate, minimise and hide the window, so onOutOfReach has to
// bear being called several times in a row.
bool frmvelaud::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    if (e->type() == QEvent::WindowDeactivate && onOutOfReach) onOutOfReach();
    return handled;
}

void frmvelaud::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // A state change also comes with maximising and restoring; only a window that is now minimised
    // counts as out of reach.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && onOutOfReach) onOutOfReach();
}

void frmvelaud::hideEvent(QHideEvent* e) {
    QMainWindow::hideEvent(e);
    if (onOutOfReach) onOutOfReach();
}

// After an Unload called directly, unloaded_ lets the close pass without running it again.
// Otherwise the close itself runs Unload, and a refusal there ignores the event and keeps the
// window open.
void frmvelaud::closeEvent(QCloseEvent* event) {
    if (unloaded_ || Unload()) {
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace zam::window
