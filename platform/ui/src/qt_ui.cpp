/*
 * Carries out the module's message box, pointer, clipboard, colour and browser requests with Qt.
 * Style numbers, pointer codes and packed colours are translated to Qt's types on the way in, and
 * the user's choice is translated back on the way out. Each call first checks which kind of
 * application object exists, since widgets need a QApplication while the cursor, clipboard and
 * browser need only a QGuiApplication. Only the pointer keeps state between calls.
 */
#include "ui/qt_ui.h"

#include "runtime/error.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QUrl>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace zam::ui {
namespace {

QMessageBox::StandardButton toButton(int answer) {
    switch (answer) {
    case mb::OK: return QMessageBox::Ok;
    case mb::Cancel: return QMessageBox::Cancel;
    case mb::Abort: return QMessageBox::Abort;
    case mb::Retry: return QMessageBox::Retry;
    case mb::Ignore: return QMessageBox::Ignore;
    case mb::Yes: return QMessageBox::Yes;
    case mb::No: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// Searches answers 1 to 7 through toButton, so the two directions share one table and cannot
// disagree.
int toAnswer(int clicked) {
    for (int answer = mb::OK; answer <= mb::No; ++answer)
        if (toButton(answer) == clicked) return answer;
    return mb::Cancel; // closed by the window's close button
}

QMessageBox::StandardButtons buttonsOf(int style) {
    switch (style & 7) {
    case mb::OKCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case mb::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case mb::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case mb::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case mb::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case mb::Critical: return QMessageBox::Critical;
    case mb::Question: return QMessageBox::Question;
    case mb::Exclamation: return QMessageBox::Warning;
    case mb::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

Qt::CursorShape shapeOf(int16_t code) {
    switch (code) {
    case pointer::Cross: return Qt::CrossCursor;
    case pointer::IBeam: return Qt::IBeamCursor;
    case pointer::Hourglass: return Qt::WaitCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

int QtMessageBox::show(const std::string& text, int style, const std::string& caption) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return defaultAnswer(style);
    }
    QMessageBox box(iconOf(style), QString::fromStdString(caption), QString::fromStdString(text), buttonsOf(style));
    // The default always names a button the box has: defaultAnswer and buttonsOf both treat the
    // unknown button sets 6 and 7 as a lone OK.
    box.setDefaultButton(toButton(defaultAnswer(style)));
    return toAnswer(box.exec());
}

// Qt stacks override cursors, so this object keeps at most one entry of its own there. Hourglass,
// Arrow, Default becomes push, replace, pop.
void QtPointerDisplay::set(int16_t code) {
    // Stored before the application check, so current() reports the code even when no cursor can
    // be shown.
    code_ = code;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (code == pointer::Default) {
        // Restoring without an entry of our own would pop an override that other code had pushed.
        if (overridden_) QGuiApplication::restoreOverrideCursor();
        overridden_ = false;
    } else if (overridden_) {
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(code)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(code)));
        overridden_ = true;
    }
}

void QtClipboard::setText(const std::string& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        runtime::raise(runtime::err::InvalidProcedureCall, "No clipboard is available");
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string QtClipboard::text() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
    return QGuiApplication::clipboard()->text().toStdString();
}

std::optional<ColorValue> QtColorChooser::choose(const std::string& title, ColorValue start) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return std::nullopt;
    // Red comes from the low byte: 0x123456 opens on red 0x56, green 0x34, blue 0x12. The top byte
    // of the value is ignored.
    const QColor initial(int(start & 0xFF), int((start >> 8) & 0xFF), int((start >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(initial, QApplication::activeWindow(), QString::fromStdString(title));
    // QColorDialog reports a cancel as an invalid colour, which must be told apart from black, a
    // valid 0.
    if (!chosen.isValid()) return std::nullopt;
    return ColorValue(chosen.red()) | ColorValue(chosen.green()) << 8 | ColorValue(chosen.blue()) << 16;
}

bool QtWebOpener::open(const std::string& address) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

} // namespace zam::ui
