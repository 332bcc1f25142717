#pragma once
// What the RECD and REDD windows share: the frequency captions and value boxes of their rows, the
// status and command rows, the check of the connected analyzer, and the showing and storing of a
// row of readings. Each window keeps its own measurement steps.
#include "audiogram/real_ear_values.h"
#include "realear/recd.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace zam::realear {

// The caption `Label2_<i>` of frequency i (250 Hz to 8 kHz, the order of the rows' boxes).
QLabel* frequencyCaption(int i, QWidget* parent);

// A sunken white box of a row, named `name`.
QLabel* valueBox(const QString& name, int minimumWidth, QWidget* parent);

void setTextColor(QLabel* label, const QColor& color);

// The status panel `pnlMsg` and the panel `PnlCancel` with its "Cancel" button, added to `row`.
struct StatusRow {
    QLabel* message = nullptr;
    QWidget* cancelPanel = nullptr;
    QPushButton* cancel = nullptr;
};
StatusRow addStatusRow(QHBoxLayout* row, QWidget* parent);

// The buttons `BtTest` and `BtWrite` with the given captions, added to `row` before a stretch.
struct CommandButtons {
    QPushButton* test = nullptr;
    QPushButton* write = nullptr;
};
CommandButtons addCommandButtons(QHBoxLayout* row, QWidget* parent, const QString& testCaption,
                                 const QString& writeCaption);

// Whether `machineType` is an analyzer the windows measure with and its port opened. Says why
// not: an unsupported type pops the busy pointer and asks for the correct analyzer; a port that
// does not open empties the pointer stack.
bool openSupportedAnalyzer(int16_t machineType);

// The MQ7's readings into `row` (a box without a reading keeps its text) and the row title:
// `<measure> Avg` for the analyzer's average curve, else `<measure> Meas`.
void showMq7Readings(const Mq7Readings& r, const std::array<QLabel*, 10>& row, QLabel* title,
                     const std::string& measure);

// The windows' writeRECDToDSL: under the busy pointer, each box's text as a whole number (halves
// to even) into the `ear` slot of `table`, -999.0 where it is no number; then `written` is set and
// `display` shows the values in the main window. Reports "writeRECDToDSL_ERROR: ".
void writeRow(const std::array<QLabel*, 10>& row, audiogram::RealEarValues::Table& table, int32_t ear, bool& written,
              const std::function<void()>& display);

} // namespace zam::realear
