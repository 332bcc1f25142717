#pragma once
#include "reports/header_settings.h"
#include "reports/print_choices.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QLabel;
class QPushButton;
class QStatusBar;

// The print options window and the module procedure that opens the report settings window.
namespace zam::reports {

// Opens the report settings window modally on `tab`; the caller (may be none) is hidden
// meanwhile and shown again modally when it closes.
void GetPrintSetup(QDialog* caller, int tab);

// PrnOptFrm: the reports to print, printing them on the current printer or after the printer
// dialog, and the report settings. Not modal; every close stores the choice.
class PrnOptFrm : public QDialog {
public:
    // `print` prints one report as the main window's commands do.
    PrnOptFrm(QWidget* parent, std::function<void(Report)> print);
    ~PrnOptFrm() override;

    void readPrintFormDefs();
    void writePrintFormDefs();
    void CrLbl1_Click(int index);
    void SSCommand1_Click() { OpenPrintSetup(); }
    void SSCommand3_Click() { PrintAndClose(); }
    void SSCommand4_Click() { ChoosePrinterAndPrint(); }

    std::array<QCheckBox*, 4> CrLbl1{};
    QPushButton* SSCommand1 = nullptr;
    QPushButton* SSCommand3 = nullptr;
    QPushButton* SSCommand4 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusBar1Panel1 = nullptr;
    int32_t helpContext = 50;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override { close(); }

private:
    void PrintSelectedReports();
    void ClosePrintOptions();
    void PrintAndClose();
    void ChoosePrinterAndPrint();
    void OpenPrintSetup();

    std::function<void(Report)> print_;
    bool stored_ = false;
    bool clicking_ = false;
};

// HeaderFrm: the header lines, the three logos and the choice among them, whether header and
// logo print, the paper size and the symbol standard.
class HeaderFrm : public QDialog {
public:
    explicit HeaderFrm(QWidget* parent);

    HeaderSettingsModel model;
    void Form_Load();
    bool saveSettings();
    void loadLogoPicture(int slot);
    void removePicture();
    void selectPrinter();
    void showPrintSettingsHelp();
    // Shows the model's values on the controls.
    void showModel();

    QTabWidget* SSTab1 = nullptr;
    std::array<QRadioButton*, 3> selPic{};
    std::array<QLabel*, 3> Pic1{};
    std::array<QLineEdit*, 3> RepLogo{};
    std::array<QPushButton*, 3> SSCommand3{};
    QPushButton* btnClearSmall = nullptr;
    QPushButton* btnClearMedium = nullptr;
    QPushButton* btnClearLong = nullptr;
    QCheckBox* Check2 = nullptr;
    std::array<QLineEdit*, 5> RepLine{};
    QCheckBox* Check1 = nullptr;
    QPushButton* SSCommand1 = nullptr;
    std::array<QRadioButton*, 2> SSOption1{};
    std::array<QRadioButton*, 2> SSOption2{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override { close(); }

private:
    void showPreview(int slot, const std::string& path);
    bool showing_ = false;
};

// The main window's refresh after a save of the report settings (set by the app).
void setReportSettingsRefresh(std::function<void()> refresh);

} // namespace zam::reports
