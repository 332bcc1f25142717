#pragma once
#include "window/command_table.h"
#include "window/instrument_commands.h"
#include "window/session_commands.h"
#include "window/view_switch.h"
#include "window/window_rules.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QRect;
class QMenu;
class QScrollBar;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;

namespace zam::window {

class frmvelaud;
class OtherWindows;
class PrinterQuery;

// The main window's commands, views and layout: the toolbar, the completed menu tree and its
// handlers, the dispatcher's commands over the window and its neighbours, the view switch, the
// scrolling pages and the data-entry order. Built last in the window's construction, over the
// controls the others placed.
class MainCommands : public QObject, public WindowCommands, public ViewHost, public InstrumentCommandHost {
public:
    MainCommands(frmvelaud& window, OtherWindows& others, PrinterQuery& printers);
    ~MainCommands() override;

    CommandDispatcher dispatcher{*this};

    // Controls, by the names of the design.
    QToolBar* Toolbar1 = nullptr;
    std::map<std::string, QAction*> toolbarButtons; // by key; separators "-<position>"
    std::vector<QAction*> toolbarOrder;              // 1-based positions - 1
    std::map<int32_t, QIcon> ImageList2;             // the toolbar's pictures, by index, as loaded
    std::map<std::string, QAction*> menuItems;       // by name (mnuAudiometerView(i) as "mnuAudiometerView<i>")
    std::map<std::string, QMenu*> menus;             // submenus by name
    QFrame* SSFrame11 = nullptr;
    QLabel* Label2_55 = nullptr;
    std::array<QWidget*, kViewCount> scrollPanel{};
    std::array<QWidget*, kViewCount> TabFrame1{};
    std::array<QScrollBar*, kViewCount> FlatScrollBarV{};
    std::array<QScrollBar*, kViewCount> FlatScrollBarH{};
    QComboBox* cmbFrequencyL = nullptr;
    QComboBox* cmbFrequencyR = nullptr;
    QComboBox* cmbFrequencyMQ7L = nullptr;
    QComboBox* cmbFrequencyMQ7R = nullptr;
    // The data-entry order as set: control name "(index)" to tab-index number.
    std::map<std::string, int32_t> tabIndex;
    // Every redraw that a view switch asked for, in order ("drawAudiometerGraphs 0", ...).
    std::function<void(const std::string&)> onRedraw;
    // The listen button's animation while listening: 300 ms, stopped after the load; the frame
    // it shows next, and the picture the button shows.
    QTimer* Timer3 = nullptr;
    int16_t listenAnimationStep = 0;
    void Timer3_Timer(); // one turn of the "listen" button's picture
    int32_t listenButtonImage = 24;

    // The window's procedures.
    void SSTab1_Click(int32_t previousTab);
    void selectTab(int16_t tab) override;
    void arrangeWindowLayout();
    void numberDataEntryControls();
    void FlatScrollBarH_Change(int32_t index);
    void FlatScrollBarV_Change(int32_t index);
    // Scrolls view `index` as far as its bars go to bring `area` (pixels of the view's content
    // frame TabFrame1) whole into sight: a list that opens below the visible room, for one.
    void bringIntoSight(int32_t index, const QRect& area);
    void SSTab1_MouseDown(int32_t button);
    // The VORP page (6) and the MQ7 page (5) shown or hidden by their settings flags. Nothing
    // calls them: the options window and the view commands change only the flags, and all
    // seven pages stay visible.
    void setTabVisibility();
    void setMQ7TabVisibility();
    void AudComCont1();
    void showCommSetupWindow() override;
    void placeTitleLabels();
    // The tab strip kept within the window's width: narrower than its tabs, it shows arrows.
    void fitTabStrip();
    // Watches the note boxes (notesText, reliabilityText, PtAvg2Text, STtext) placed so far.
    void connectNoteBoxes();
    // The layout's result in pixels of the window.
    int32_t px(double twips) const;
    double twips(double pixels) const;
    LayoutDesign design() const;
    WindowMeasures measures() const;
    // The focus chain of the data-entry controls in ascending numbers, as last numbered.
    std::vector<QWidget*> dataEntryChain() const;

    // WindowCommands
    void createNEWSession() override;
    void createNEWEmptySession() override;
    void openClientAudiogram() override;
    void saveAudioSession() override;
    void saveAsNewAudioSession() override;
    void Audio_Exit() override;
    void refreshDisplayedAudioSession() override;
    void copyRtoL() override;
    void copyLtoR() override;
    bool deleteCurrentRightEarCurve(const std::string& curveName) override;
    bool deleteCurrentLeftEarCurve(const std::string& curveName) override;
    bool deleteAllRightEarCurves(int32_t ear) override;
    bool Audio_DelAll(bool silent) override;
    std::string selectedCurveCaption(int32_t ear) override;
    void setModifiedFlag() override;
    void displayAudioSessionCurves() override;
    void copyAudiogramAsText() override;
    void copySelectionToClipboard() override;
    bool listeningToAudiometer() override;
    void setListeningState(bool start) override;
    void checkAudiometerConnection() override;
    void DSLCheckAnalyzer() override;
    void levelAnalyzer() override;
    void resetAnalyzer() override;
    void releaseAudiometer() override;
    void startTalkForward() override;
    void stopTalkForward() override;
    bool isMQ7ReadyForAudiometry() override;
    void prepareMQ7ForAudiometry(int32_t ear) override;
    void sendSelectedAudiogramToAnalyzer() override;
    void sendAllAudiogramsToAnalyzer() override;
    void showTargetForm() override;
    void printAudiometricReports() override;
    void showPrintSetup() override;
    void Audio_RColors() override;
    void Audio_LColors() override;
    void changeSettings() override;
    void showContextHelp() override;
    void showAbout() override;
    int16_t shownTab() override;
    int32_t selectedEar() override;
    int32_t currentTestEar() override;
    void showTalkForwardButton(bool pressed) override;
    void doEvents() override;

    // ViewHost
    void enableVisibleTabControls() override;
    std::string tabCaption(int32_t view) override;
    void setViewTitle(const std::string& caption) override;
    void showOnlyTitleLabel(int32_t view) override;
    void setHelpContext(int32_t context) override;
    void drawAudiometerGraphs(int32_t ear) override;
    void drawAudiometerGraphsMQ7(int32_t ear) override;
    void drawAudiometerGraphsVORP(int32_t ear) override;
    void focusFrequencyList(bool mq7, int32_t ear) override;
    void setAnalyzerToolsVisible(bool visible) override;
    void setTalkForwardButtonsVisible(bool visible) override;
    int16_t currentCurveType(int32_t ear) override;
    void selectCurveType(int32_t ear, int16_t curveType) override;

    // InstrumentCommandHost
    void sendClientInfoToVORP() override;

    // Picture `index` of the toolbar's image list; a null icon when its file did not load.
    QIcon toolbarPicture(int32_t index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadToolbarImages();
    void buildToolbar();
    void completeMenuTree();
    void buildTitleFrame();
    void buildScrollPanels();
    void placeFrequencyLists();
    void redraw(const std::string& what);

    frmvelaud& w_;
    OtherWindows& others_;
    PrinterQuery& printers_;
    SessionCommands session_;
    int32_t shownTab_ = 0;
    // Each view's room and content at the last layout (the scroll steps reach the content's end).
    std::array<ViewRoom, kViewCount> rooms_{};
    // The width of a title in bold, by font and title: measured once, the titles are placed
    // again at every arrangement of the window.
    std::map<std::pair<QString, QString>, int> boldTitleWidths_;
    QObject* tabBar_ = nullptr;
    std::vector<std::pair<int32_t, QPointer<QWidget>>> dataEntryControls_; // by number
};

} // namespace zam::window
