/*
 * Builds the widget rows that the measurement windows share and carries readings through them.
 * Readings become label texts, and a later write parses those texts back into the ear's table, so
 * what is stored is what the labels show, not the original floats. The analyzer check stands apart
 * from this and leaves the port open when it succeeds.
 */
#include "measure_window.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/settings.h"
#include "link/identification.h"
#include "link/ports.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zam::realear {

namespace {
constexpr std::array<const char*, 10> kCaptions{"250", "500", "750", "1 K", "1.5 K", "2 K", "3 K", "4 K", "6 K", "8 K"};
}

// An index outside 0 to 9 throws std::out_of_range from at().
QLabel* frequencyCaption(int i, QWidget* parent) {
    auto* c = new QLabel(kCaptions.at(static_cast<size_t>(i)), parent);
    c->setObjectName(QString("Label2_%1").arg(i));
    c->setAlignment(Qt::AlignCenter);
    return c;
}

QLabel* valueBox(const QString& name, int minimumWidth, QWidget* parent) {
    auto* box = new QLabel(parent);
    box->setObjectName(name);
    box->setFrameShape(QFrame::Panel);
    box->setFrameShadow(QFrame::Sunken);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumSize(minimumWidth, 22);
    // A child widget fills its background with its own Window colour only when this is set;
    // without it the white chosen below would not show.
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, Qt::white);
    box->setPalette(p);
    return box;
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

StatusRow addStatusRow(QHBoxLayout* row, QWidget* parent) {
    StatusRow s;
    s.message = new QLabel(parent);
    s.message->setObjectName("pnlMsg");
    s.message->setFrameShape(QFrame::StyledPanel);
    s.message->setMinimumHeight(24);
    row->addWidget(s.message, 1);
    // The button sits in a panel of its own, so hiding the panel takes it out of the row, and the
    // message label, with its stretch of 1, gets the freed width.
    s.cancelPanel = new QWidget(parent);
    s.cancelPanel->setObjectName("PnlCancel");
    auto* cancelRow = new QHBoxLayout(s.cancelPanel);
    cancelRow->setContentsMargins(0, 0, 0, 0);
    s.cancel = new QPushButton("Cancel", s.cancelPanel);
    s.cancel->setObjectName("BTCancel");
    cancelRow->addWidget(s.cancel);
    row->addWidget(s.cancelPanel);
    return s;
}

CommandButtons addCommandButtons(QHBoxLayout* row, QWidget* parent, const QString& testCaption,
                                 const QString& writeCaption) {
    CommandButtons b;
    b.test = new QPushButton(testCaption, parent);
    b.test->setObjectName("BtTest");
    b.write = new QPushButton(writeCaption, parent);
    b.write->setObjectName("BtWrite");
    row->addWidget(b.test);
    row->addWidget(b.write);
    row->addStretch(1);
    return b;
}

bool openSupportedAnalyzer(int16_t machineType) {
    using namespace link::machine;
    const int16_t t = machineType;
    if (t != MQ7 && t != MQ3 && t != MQ4 && t != MQ8 && t != MQ2) {
        // The pointer is restored before the message box waits for the user, and the port has not
        // been touched yet.
        host::PopPointer();
        ui::msgBox("Please make sure you have the correct  analyzer connected!", ui::mb::OKOnly | ui::mb::Critical,
                   "ZAM-DSL:   Error");
        return false;
    }
    if (link::openAnalyzerPort(host::instrumentPorts.analyzerPort, false) != 0) {
        host::ResetPointer();
        return false;
    }
    return true;
}

// The title says Avg only when the exchange found no block values and the ten readings equal the
// average curve; with block values found, the same ten numbers are titled Meas. The exact
// comparison with -32768 works because convertReading passes that word on unchanged.
void showMq7Readings(const Mq7Readings& r, const std::array<QLabel*, 10>& row, QLabel* title,
                     const std::string& measure) {
    for (size_t i = 0; i < 10; ++i)
        if (r.readings[i] != -32768) row[i]->setText(QString::fromStdString(runtime::toText(r.readings[i])));
    title->setText(QString::fromStdString(measure + (!r.blockValuesFound && isAverageCurve(r.readings) ? " Avg" : " Meas")));
}

// Boxes are converted one by one straight into the table, so an error partway keeps the values
// already replaced, leaves `written` as it was and skips `display`. A text of 12.5 is stored as
// 12, and an empty box as -999.0.
void writeRow(const std::array<QLabel*, 10>& row, audiogram::RealEarValues::Table& table, int32_t ear, bool& written,
              const std::function<void()>& display) {
    host::PushBusyPointer();
    try {
        auto& slot = table.at(static_cast<size_t>(ear));
        for (size_t i = 0; i < 10; ++i) {
            const std::string text = row[i]->text().toStdString();
            slot[i] = runtime::isNumeric(text) ? runtime::toInteger(runtime::toDouble(text)) : -999.0;
        }
        written = true;
        host::moduleFlags.suppressControlEvents = 0;
        if (display) display();
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("writeRECDToDSL_ERROR: ", true, ui::mb::OKOnly);
    }
}

} // namespace zam::realear
