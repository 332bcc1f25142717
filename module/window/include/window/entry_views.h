#pragma once
#include "audiogram/current_ear.h"
#include "audiogram/entry_host.h"
#include "audiogram/graph_popup.h"
#include "audiogram/grid_entry.h"
#include "audiogram/point_store.h"
#include "audiogram/pure_tone_average.h"
#include "audiogram/real_ear_values.h"
#include "audiogram/recd_redd_boxes.h"
#include "audiogram/session_entries.h"
#include "audiogram/speech_entries.h"
#include "audiogram/speech_rules.h"
#include "graphics/seams.h"

#include <QObject>

#include <array>
#include <map>
#include <memory>
#include <set>

class QAction;
class QLabel;
class QLineEdit;
class QTextEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zam::window {

class frmvelaud;
class FlexGridView;
class SpeechViews;

// The audiogram entry of the main window: the entry data, the rules over it, and the thin
// views and event glue that show the data and forward the user's events to the rules.
class EntryViews : public QObject, public audiogram::EntryHost, public audiogram::GraphPopupHost {
public:
    explicit EntryViews(frmvelaud& window);
    ~EntryViews() override;

    // Entry data.
    audiogram::PureToneAverages averages;
    audiogram::SpeechEntries speech;
    audiogram::RecdReddBoxes recdBoxes;
    audiogram::CurrentEar ear;
    audiogram::RealEarValues realEar;
    // The session record's currentEar (0 right, 1 left), which the graph pop-up acts on.
    int32_t currentEar = 1;

    // Rules.
    audiogram::GridEntry gridEntry;
    audiogram::PointStores stores;
    audiogram::SpeechRules speechRules;
    audiogram::RecdReddEntry recd;

    // Controls, by the names and indexes of the design.
    QMenu* mnuEdit = nullptr;
    QAction* mnuCopyClipboard = nullptr;
    QAction* mnuCopyClipboardSelection = nullptr;
    QAction* mnuPasteClipboard = nullptr;
    std::array<QLineEdit*, 2> PtAvg2Text{};
    // The notes: index 0 the right ear, 1 the left ear; STtext the special tests "Test -1"
    // and "Test -2".
    std::array<QTextEdit*, 2> notesText{};
    std::array<QLineEdit*, 2> reliabilityText{};
    std::array<QTextEdit*, 2> STtext{};
    std::array<QLineEdit*, 10> AudDataBoxRECD{};
    std::array<QLineEdit*, 10> AudDataBoxREDD{};
    std::array<QLabel*, 10> AudDataFrqLabels{};
    std::map<int, QLabel*> AudDataNameLabel;       // 4 RECD, 5 REDD
    std::map<int, QToolButton*> deleteAudButton;   // 4 RECD, 5 REDD
    std::map<int, QLabel*> curEarLabel;            // 0: the selected ear, above the RECD row
    QPushButton* SSCommand3 = nullptr;             // "Measure RECD", beside the RECD row
    SpeechViews* speechViews = nullptr;

    // Commands.
    void copyAudiogramAsText();
    void copySelectionToClipboard();
    void copyLtoR();
    void copyRtoL();
    void Audio_DelAllRIGHT();
    void runGraphPopupItem(audiogram::GraphPopupItem item);
    // Connects the items of the graphs' pop-up menu "Right Click On Graph" (found by their
    // names among the window's actions) to their handlers; items not there are left out.
    void connectGraphPopupItems();
    // The boxes that a new session's clearing empties (ClearAudiogramScreen): the averages,
    // the speech threshold and discrimination boxes, the RECD and REDD boxes.
    void clearSessionBoxes();
    void showSpeechCalcForm();
    // "Open speech audiogram calculator window": the calculator, then the test is marked.
    void SSCommand1_Click();
    // The RECD button: the test is marked, the selected ear becomes the test's ear and the
    // session record's, then the RECD is measured (OtherWindows::StartRECDtest).
    void SSCommand3_Click();
    // Shows the notes in their boxes and stores what is typed there; typing marks the
    // audiogram modified. A box takes no more characters than the record keeps.
    void bindNotes(audiogram::NoteEntries& notes);
    // The entry's side of the current-ear update (listening's updateCurrentEarLabels): the ear
    // fields (selected ear, the analyzer's ear, the session record's currentEar) and the RECD
    // and REDD captions.
    void setEntryEar(int32_t ear);
    void setRecdReddCaptions(const std::string& recd, const std::string& redd);

    // EntryHost
    void drawAudiometerGraphs(int32_t ear) override;
    void drawAudiometerGraphsMQ7(int32_t ear) override;
    void drawAudiometerGraphsVORP(int32_t ear) override;
    void displayAudioSessionCurves() override;
    void refreshSpeechogramCurves() override;
    bool stimReverseOn(int32_t channel) override;
    int32_t inputSource(int32_t channel) override;
    float getAmplitudeFromList(int32_t channel) override;
    int32_t vorpOutputDestination(int32_t ear) override;
    bool curveTypeBox(int32_t ear, int16_t index) override;
    void setCurveTypeBox(int32_t ear, int16_t index, bool value) override;
    void setCurveTypeBoxMQ7(int32_t ear, int16_t index, bool value) override;

    // GraphPopupHost
    void setPointStatus(const audiogram::PointStatusCall& call) override;
    void deleteCurrentRightEarCurve(const std::string& curveName) override;
    void deleteCurrentLeftEarCurve(const std::string& curveName) override;
    void Audio_DelAllLEFT() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildEditMenu();
    // The graphs' calls into the entry: the point stores, the graph menu's ear, the speech
    // entries that the speech audiogram draws, the clearing of the session boxes.
    void wireGraphsPanel();
    void buildCurveDataBoxes(QVBoxLayout& page);
    void showAverages();
    void showRecdBoxes();
    int16_t gridNumber(QObject* view) const;

    frmvelaud& w_;
    std::set<QAction*> connectedItems_;
};

} // namespace zam::window
