#pragma once
#include "audiogram/current_ear.h"
#include "audiogram/real_ear_values.h"
#include "realear/coupler.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

// The RECD window: measures the RECD of the selected ear with any supported analyzer (on the MQ2
// and MQ8 the real ear less the coupler kept in the coupler file, on the MQ7 its own RECD curve,
// on the MQ3 and MQ4 the RECD curve it selects) and writes it into the ear's RECD values. No
// command of the module opens it.
namespace zam::realear {

class FrmRECD : public QDialog {
public:
    // `display` shows the values in the main window's RECD and REDD boxes; the coupler file is
    // the program folder's unless another is named.
    FrmRECD(audiogram::RealEarValues& values, const audiogram::CurrentEar& ear, std::function<void()> display,
            QWidget* parent = nullptr, std::string couplerPath = couplerFilePath());

    QPushButton* BtTest = nullptr;  // "Start RECD measurement"
    QPushButton* BtWrite = nullptr; // "Write measurements to the test environment"
    QPushButton* BTCancel = nullptr;
    QWidget* PnlCancel = nullptr;
    QLabel* pnlMsg = nullptr;
    std::array<QGroupBox*, 3> SSFrame2{}; // the real-ear, coupler and RECD rows
    std::array<QLabel*, 3> Label4{};      // their titles
    std::array<QLabel*, 10> lblval1{}, lblval2{}, lblval3{};
    std::array<QLineEdit*, 2> Text1{}; // source levels: 0 real ear, 1 coupler
    std::array<QRadioButton*, 2> SSOption1{};
    int32_t helpContext = 0;

    // The window's state: the last RECD curve of an MQ3 or MQ4 and the flags.
    std::array<float, 10> curve{};
    bool cancelRequested = false;
    bool recdMeasured = false;
    bool recdWritten = false;
    bool couplerNotSaved = false;
    std::string couplerPath;

    void Form_Load();
    void StartRECDtest();
    bool RECDtestMQ7();
    bool RECDtestMQ3();
    bool RECDtestAnalyzers(int16_t portion);
    int16_t GetData(int16_t frequency);
    bool getCurrentRECDCurve(int16_t curveNumber);
    void UpdateRECD();
    bool StillLevelled(); // true: stop
    void ResetCells(int16_t which);
    void cancelMeasurement();
    void writeRECDToDSL();
    void RECDTest_Exit();
    void SpinButton1_SpinUp(int index);
    void SpinButton1_SpinDown(int index);
    void Text1_LostFocus(int index);

    // Called on each pass that processes pending window messages (tests click there).
    std::function<void()> onPump;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void pump();
    void status(const std::string& text);
    CouplerRow couplerRow() const;
    audiogram::RealEarValues& values_;
    const audiogram::CurrentEar& ear_;
    std::function<void()> display_;
    int16_t machineType_ = -1;
};

} // namespace zam::realear
