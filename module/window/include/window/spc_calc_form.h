#pragma once
#include "audiogram/entry_host.h"
#include "audiogram/speech_calculator.h"
#include "audiogram/speech_entries.h"

#include <QDialog>

#include <array>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zam::window {

// The speech score calculator "Speech Audiogram Calculator": a modal window that counts the
// words of a word-recognition test by key or button and saves the result into the speech
// audiogram entries. It sees every key before the focused control.
class spcCalcForm : public QDialog {
public:
    spcCalcForm(audiogram::SpeechEntries& entries, audiogram::EntryHost& host, QWidget* parent = nullptr);
    ~spcCalcForm() override;

    audiogram::SpeechCalculator calc;

    QComboBox* speechAmpCmb = nullptr;
    std::array<QRadioButton*, 4> Option1{};
    std::array<QPushButton*, 2> calButton{}; // 0 "-", 1 "+"
    QLabel* calcTotalTxt = nullptr;
    QLabel* calcCorrectTotalTxt = nullptr;
    QLabel* calcIncorrectTotalTxt = nullptr;
    QLabel* calcScoreTxt = nullptr;
    QToolButton* SSCommand2 = nullptr; // reset
    QToolButton* SSCommand3 = nullptr; // save
    int32_t helpContext = 0;

    // The virtual key code and shift state of a Qt key event (0 when it has none).
    static int16_t virtualKey(const QKeyEvent& key);
    static int16_t shiftState(const QKeyEvent& key);

    // Closing (the title bar or Escape) asks to save a counted result; Cancel keeps it open.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void watchKeys(QObject* object);
};

} // namespace zam::window
