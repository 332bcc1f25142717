#pragma once
#include "audiogram/current_ear.h"
#include "audiogram/real_ear_values.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// The REDD window: measures the REDD of the selected ear through the MQ7 analyzer into one row
// of ten values and writes it into the ear's REDD values. No command of the module opens it.
namespace zam::realear {

class DSLREDDForm : public QDialog {
public:
    // `display` shows the values in the main window's RECD and REDD boxes.
    DSLREDDForm(audiogram::RealEarValues& values, const audiogram::CurrentEar& ear, std::function<void()> display,
                QWidget* parent = nullptr);

    QPushButton* BtTest = nullptr;  // "Start REDD measurement"
    QPushButton* BtWrite = nullptr; // "Save REDD masurement to the test environment"
    QPushButton* BTCancel = nullptr;
    QWidget* PnlCancel = nullptr;
    QLabel* pnlMsg = nullptr;
    QLabel* Label4 = nullptr; // the row title
    std::array<QLabel*, 10> lblval2{};
    int32_t helpContext = 0;

    // The window's state: its ear (from selectedEar at load) and its flags.
    int32_t ear = 0;
    bool cancelRequested = false;
    bool reddMeasured = false;
    bool reddWritten = false;

    void Form_Load();
    void StartRECDtest();
    void SetUpAnalyzer();
    void REDDtestMQ7();
    void ResetCells();
    void writeRECDToDSL();
    void REDDTest_Exit();
    // Reached by no event of the window.
    void resetREDDAudiometer();
    bool prepareREDDTest();
    void DoCANCEL();
    int16_t GetData();
    bool StillLevelled(); // true: stop

    // Called on each pass that processes pending window messages (tests click there).
    std::function<void()> onPump;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void pump();
    void status(const std::string& text);
    audiogram::RealEarValues& values_;
    const audiogram::CurrentEar& ear_;
    std::function<void()> display_;
    int16_t machineType_ = -1;
};

} // namespace zam::realear
