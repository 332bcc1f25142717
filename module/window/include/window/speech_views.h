#pragma once
#include "audiogram/speech_entries.h"
#include "audiogram/speech_rules.h"

#include <QColor>
#include <QObject>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace zam::window {

class EntryViews;

// The controls of the "Speech Word Recognition" tab (3) and the "Speech Audiogram" tab (4):
// they show the speech entries and forward the user's keys, choices and focus changes to the
// speech rules.
class SpeechViews : public QObject {
public:
    // `conditionColors`: the curve colours of the four conditions (the text colours of the
    // speech graph's labels SpeecogramLbl), which the column captions and legends take.
    SpeechViews(EntryViews& entry, audiogram::SpeechRules& rules, audiogram::SpeechEntries& entries,
                QWidget* wordRecognitionPage, QWidget* speechAudiogramPage,
                const std::array<QColor, audiogram::condition::Count>& conditionColors);

    // Tab 4.
    std::array<QComboBox*, audiogram::kSpeechRows> speechAmpCmb{};
    std::array<std::array<QLineEdit*, audiogram::kSpeechBoxes>, audiogram::condition::Count> speechTxt{};
    std::array<QLabel*, audiogram::condition::Count> conditionCaption{};
    std::array<QCheckBox*, audiogram::condition::Count> spcCrvChk{};
    std::array<QLabel*, audiogram::condition::Count> spchogramSymbo{}; // legend pictures
    QToolButton* SSCommand1 = nullptr; // the calculator
    QToolButton* SSCommand2 = nullptr; // the reset
    // Tab 3.
    std::array<QLineEdit*, 22> spcTxt1{};
    std::array<QLineEdit*, 8> spcDiscTxt1{};
    std::array<QLineEdit*, 8> spcDiscTxt2{};
    std::array<QComboBox*, 8> SrtWLCmb{};
    std::array<QComboBox*, 8> SrtOutputCmb{};
    std::array<QRadioButton*, 4> dscrAidCond{};
    std::array<QCheckBox*, 2> SSCheckWN1{};

    // Shows the entries in the controls.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWordRecognition(QWidget* page);
    void buildSpeechAudiogram(QWidget* page);
    QWidget* speechTestFrame(QWidget* parent, const char* title, int k, int firstBox, bool mask);
    QWidget* discriminationFrame(QWidget* parent, const char* title, int test);
    QComboBox* listCombo(QWidget* parent, int k, bool wordList);

    EntryViews& entry_;
    audiogram::SpeechRules& rules_;
    audiogram::SpeechEntries& entries_;
    std::array<QButtonGroup*, 2> aidGroups_{};
    std::array<QColor, audiogram::condition::Count> colors_;
    bool validating_ = false;
};

} // namespace zam::window
