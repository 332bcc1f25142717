#pragma once
#include "audiogram/data_grids.h"
#include "window/seams.h"

#include <QMainWindow>
#include <QPixmap>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QFont;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;

namespace zam::window {

class EntryViews;
class FlexGridView;
class GraphsPanel;
class SessionProcedures;
class MainCommands;
class StimulusPanels;
class TaxPanelControls;

// The module's window font: a sans of the old windows' metrics at their 8 points, in which the
// captions fit the controls as the windows were laid out for them.
QFont moduleWindowFont();

// The main audiometric window. Its owner constructs it, runs Form_Load and shows it; a close
// (title bar or Unload) runs UnloadingAudiometricWindow, and a completed unload hides the
// window and calls onUnloaded, after which the owner destroys it (with deleteLater: the call
// comes from inside the window). A later load builds a new window.
class frmvelaud : public QMainWindow {
public:
    explicit frmvelaud(WindowSeams seams, QWidget* parent = nullptr);
    ~frmvelaud() override;

    // Life cycle.
    void Form_Load();
    void Form_Resize();
    void Timer1_Timer();
    void UnloadingAudiometricWindow(int16_t& Cancel);
    // Runs the unload; true when it completed.
    bool Unload();
    bool unloaded() const { return unloaded_; }
    std::function<void()> onUnloaded;
    // Runs first in every unload; false puts the unload off (the screen's tones end first, and a
    // hold on the call stack unloads once it has returned).
    std::function<bool()> beforeUnload;
    // Run when the window goes out of the professional's reach (deactivated, hidden, minimised)
    // and when the view leaves a tab: the screen's tones end then. Cleared first when the
    // window goes.
    std::function<void()> onOutOfReach;
    std::function<void(int previousTab)> onTabLeft;

    // Captions, legend, limits and environment, client line.
    void prepareWindowCaptions();
    void loadGraphCurveColors();
    void prepareaudiosymbols();
    void writeMaxOutputLimits();
    void getAudioEnvironment();
    void AudioPrepareStatusBar();

    // The speech rows' default levels (speech_views.cpp), the view switch, the layout and the
    // data-entry order (main_commands.cpp).
    void fillSpeechAmplitudeCombo();
    void SSTab1_Click(int previousTab);
    void arrangeWindowLayout();
    void numberDataEntryControls();

    audiogram::AudiogramDataGrids& grids() { return grids_; }
    // The audiogram graphs and their companions (graphs_panel.h).
    GraphsPanel& graphsPanel() { return *graphs_; }
    // The audiogram entry: its data, rules and views.
    EntryViews& entry() { return *entry_; }
    // The current ear: the listening library's update (its captions, the entry's ear fields,
    // the RECD and REDD boxes).
    void updateCurrentEarLabels(int32_t ear);
    // The window procedures and data objects of the Noah session lifecycle (session_procedures.h).
    SessionProcedures& sessionProcedures() { return *session_; }
    // The TAX panel's routing lists and option buttons on tab 0 (tax_panel_controls.h).
    TaxPanelControls& taxPanelControls() { return *taxControls_; }
    const WindowSeams& seams() const { return seams_; }
    // The stimulus buttons, rulers and frames of the TAX, MQ7 and VORP panels (stimulus_panels.h).
    StimulusPanels& stimulusPanels() { return *panels_; }
    // The toolbar, the menu tree, the commands, the views and the layout (main_commands.h).
    MainCommands& commands() { return *commands_; }
    void executeToolbarCommand(const std::string& key);
    // Selects a view; the view already shown runs SSTab1_Click with itself as PreviousTab.
    void selectTab(int16_t tab);
    void AudComCont1();
    void showCommSetupWindow();

    // Window state.
    bool talkForwardOn = false;
    int16_t startupTickCount = 0;
    int32_t helpContext = 0;
    bool keyPreview = false;
    // Listening switched on from the toolbar.

    // Controls, by the names and indexes of the design.
    QTabWidget* SSTab1 = nullptr;
    // View i's controls stand on TabFrame1[i] (not on SSTab1->widget(i), the page that holds
    // its scroll panel and scroll bars): the frame inside scrollPanel[i], which the layout
    // moves to scroll the view.
    std::array<QWidget*, 7> TabFrame1{};
    std::array<QWidget*, 7> scrollPanel{};
    std::array<QLabel*, 7> TabCaption{};
    std::array<QCheckBox*, 6> CrvLblR{};
    std::array<QCheckBox*, 6> CrvLblL{};
    std::array<QCheckBox*, 2> CrvLblMQ7R{};
    std::array<QCheckBox*, 2> CrvLblMQ7L{};
    std::map<int, QLabel*> Picture1; // members 0 to 13, 18, 19
    QComboBox* cmbAmpL = nullptr;
    QComboBox* cmbAmpR = nullptr;
    QCheckBox* PRCheckBox = nullptr;
    QLabel* audioStatusLbl = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusBar1Panel1 = nullptr; // panel 1: the client line
    QMenu* mnuAudFile = nullptr;
    QAction* mnuSaveAsNew = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuTools = nullptr;
    std::array<QAction*, 10> mnuAudiometerView{};
    QAction* mnuCopyLtoR = nullptr;
    QAction* mnuCopyRtoL = nullptr;
    QTimer Timer1;
    FlexGridView* CrvGridHdr1View = nullptr;
    FlexGridView* CrvGrid1View = nullptr;
    FlexGridView* CrvGridHdr2View = nullptr;
    FlexGridView* CrvGrid2View = nullptr;
    FlexGridView* GridHdr3View = nullptr;
    FlexGridView* Grid3View = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void openSession(bool showLatest);
    void makeCommands();

    WindowSeams seams_;
    audiogram::AudiogramDataGrids grids_;
    std::unique_ptr<GraphsPanel> graphs_;
    std::unique_ptr<EntryViews> entry_;
    std::unique_ptr<SessionProcedures> session_;
    TaxPanelControls* taxControls_ = nullptr; // a child of the window
    std::unique_ptr<MainCommands> commands_;
    std::unique_ptr<StimulusPanels> panels_;
    bool unloaded_ = false;
    int shownTab_ = 0;
};

// The design picture of a Picture1 member (our own drawing, shown until a file is loaded).
QPixmap designPicture(int member);

} // namespace zam::window
