#pragma once
#include "graphics/audiogram_graphics.h"
#include "graphics/graph_widget.h"
#include "graphics/level_lists.h"
#include "graphics/seams.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;

namespace zam::audiogram {
struct SpeechEntries;
}

namespace zam::window {

class frmvelaud;

// A combo box as a level list (item data: tenths of a dB).
class ComboLevelList : public graphics::LevelList {
public:
    explicit ComboLevelList(QComboBox& combo) : combo_(combo) {}
    QComboBox& combo() const { return combo_; }
    void Clear() override;
    void AddItem(const std::string& text) override;
    int NewIndex() const override;
    int32_t ItemData(int index) const override;
    void setItemData(int index, int32_t data) override;
    int ListIndex() const override;
    void setListIndex(int index) override;
    int ListCount() const override;

private:
    QComboBox& combo_;
};

// The audiogram graphs of the main window and their companions: the six graphs on the TAX,
// MQ7 and VORP tabs and crvGrpSpeech on the speech audiogram tab, the readouts showXY_*, the
// ear titles Label2 (3, 12, 21, 22), the frequency label arrays, the curve-type markers CrShp
// and CrShpMq7, the MQ7 level lists, and the menus "Right Click On Graph" and "Send Curves".
// It owns the window's AudiogramGraphics and is its window seam; the curve-type boxes' Click
// and right press go to the graphics' handlers.
class GraphsPanel : public QObject, public graphics::WindowSeam {
public:
    explicit GraphsPanel(frmvelaud& window);
    ~GraphsPanel() override;

    graphics::AudiogramGraphics& graphics() { return graphics_; }

    // The layout steps of the window's load.
    void placeGraphAxisLabels();
    void placeGraphPositionLabels();

    // What the entry (EntryViews::wireGraphsPanel) and the commands provide: the point stores
    // (none set: a press stores nothing), the graph menu's ear (currentEar), the communication
    // setup window, the session boxes' clearing, the speech entries.
    std::function<void(int16_t, const std::string&, int32_t&)> onStoreMeasuredPoint;
    std::function<void(int16_t, const std::string&, int32_t&)> onStoreMeasuredPointMQ7;
    std::function<void(int32_t)> onGraphMenuEar;
    std::function<void()> onShowCommSetupWindow;
    std::function<void()> onClearSessionBoxes;
    void setSpeechEntries(const audiogram::SpeechEntries* entries) { speech_ = entries; }
    int32_t graphMenuEar() const { return graphMenuEar_; }

    // Controls, by the names of the design.
    std::map<int, graphics::GraphWidget*> graphs; // by GraphId
    graphics::GraphWidget* crvGrpSpeech = nullptr;
    std::map<int, QLabel*> showXY;                 // by GraphId
    std::map<int, QLabel*> Label2;                 // members 3, 12, 21, 22
    std::array<QLabel*, 9> Lblr{}, Lbll{}, LblRmq7{}, LblLmq7{}; // members 1..8
    std::array<QLabel*, 12> CrShp{};
    std::array<QLabel*, 4> CrShpMq7{};
    QComboBox* cmbAmpMQ7L = nullptr;
    QComboBox* cmbAmpMQ7R = nullptr;
    std::array<QLabel*, 4> SpeecogramLbl{};
    QMenu* mnuRightClickOnGraph = nullptr;
    std::map<std::string, QAction*> graphMenuItems; // by item name
    QMenu* mnuSendCurves = nullptr;
    QAction* mnuSendAudiogram = nullptr;
    QAction* mnuSendAllAudiograms = nullptr;

    // graphics::WindowSeam
    void storeMeasuredPoint(int16_t frequencyIndex, const std::string& level, int32_t& ear) override;
    void storeMeasuredPointMQ7(int16_t frequencyIndex, const std::string& level, int32_t& ear) override;
    void refreshCurveTypeSelection(int32_t ear) override;
    void showCommSetupWindow() override;
    void popupGraphMenu(int32_t ear) override;
    void popupSendMenu() override;
    void setSendAudiogramCaption(const std::string& caption) override;
    void setReadout(graphics::GraphId graph, const std::string& text) override;
    void showReadout(graphics::GraphId graph) override;
    void setCurveMarkerVisible(graphics::BoxSet set, int index, bool visible) override;
    bool curveBoxValue(graphics::BoxSet set, int32_t ear, int16_t type) override;
    void setCurveBoxValue(graphics::BoxSet set, int32_t ear, int16_t type, bool value) override;
    graphics::OleColor curveBoxColor(graphics::BoxSet set, int32_t ear, int16_t type) override;
    std::string curveBoxCaption(graphics::BoxSet set, int32_t ear, int16_t type) override;
    int16_t shownTab() override;
    graphics::LevelList* levelList(graphics::PanelList list) override;
    void clearSessionBoxes() override;
    int32_t speechLevel(int row) override;
    std::string speechScoreText(int condition, int box) override;
    bool speechCurveShown(int condition) override;
    graphics::OleColor speechLabelColor(int condition) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* box(graphics::BoxSet set, int32_t ear, int16_t type);
    void buildTaxTab();
    void buildMq7Tab();
    void buildVorpTab();
    void buildSpeechTab();
    void buildMenus();
    void connectBoxes();
    QWidget* graphBox(graphics::GraphId id, const char* title, const QColor& titleColor, int titleMember,
                      std::array<QLabel*, 9>* axisLabels, QWidget* parent);

    frmvelaud& window_;
    graphics::AudiogramGraphics graphics_;
    std::map<int, std::unique_ptr<ComboLevelList>> lists_;
    std::vector<QPointer<graphics::GraphWidget>> owned_;
    const audiogram::SpeechEntries* speech_ = nullptr;
    int32_t graphMenuEar_ = 0;
};

} // namespace zam::window
