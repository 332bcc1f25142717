#pragma once
#include "audiogram/session_entries.h"

#include <QObject>

#include <array>
#include <map>

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace zam::window {

class frmvelaud;

// The TAX panel's routing lists (InputListL/R, OutputListL/R, SimulatorListL/R) and its option
// buttons SSOption1 (0 to 5, in the frames "Pulsed", "Warble" and "Output Reverse") on tab 0.
// They show the window's TaxPanelEntries and write a choice there (notifying its `changed`)
// before their Click goes to the listening seam; the ear titles Label2 (3, 12, 21, 22) get
// their Click too.
class TaxPanelControls : public QObject {
public:
    TaxPanelControls(frmvelaud& window, audiogram::TaxPanelEntries& entries);
    ~TaxPanelControls() override;

    QComboBox* InputListL = nullptr;
    QComboBox* InputListR = nullptr;
    QComboBox* OutputListL = nullptr;
    QComboBox* OutputListR = nullptr;
    QComboBox* SimulatorListL = nullptr;
    QComboBox* SimulatorListR = nullptr;
    std::array<QRadioButton*, 6> SSOption1{};
    std::array<QGroupBox*, 3> optionFrames{};

    // Shows the entries (no Click is raised).
    void show();
    // The ear titles of the graphs, once the graphs panel has made them.
    void watchEarTitles();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* makeList(int32_t list, const char* name, QWidget* parent);
    audiogram::PanelList& entry(int32_t list);
    QComboBox* combo(int32_t list) const;

    frmvelaud& w_;
    audiogram::TaxPanelEntries& entries_;
    bool showing_ = false;
    std::map<QObject*, int32_t> earTitles_;
};

} // namespace zam::window
