// The note boxes of the curve data view and the notes they show.
#include "window/entry_views.h"

#include "window/frmvelaud.h"

#include "audiogram/session_entries.h"
#include "noahdata/records.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>

#include <tuple>

namespace zam::window {

namespace {

using General = noahdata::TKorvaAUDGeneralSettings;
// The record keeps one character per word: a box takes as many as its words.
constexpr int kNoteChars = static_cast<int>(std::tuple_size_v<decltype(General::notesR)>);
constexpr int kReliabilityChars = static_cast<int>(std::tuple_size_v<decltype(General::reliabilityR)>);
constexpr int kSpecialTestChars = static_cast<int>(std::tuple_size_v<decltype(General::SpecialTest1)>);

// Characters as the record counts them: code points, not UTF-16 units.
int charCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

QString firstChars(const QString& text, int count) {
    const QList<uint> chars = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), std::min<qsizetype>(count, chars.size()));
}

// What is typed or pasted past the limit is taken back, so nothing is cut unseen at the save.
void keepWithin(QTextEdit* box, int limit) {
    const QString text = box->toPlainText();
    if (charCount(text) <= limit) return;
    const QSignalBlocker quiet(box);
    const QString kept = firstChars(text, limit);
    box->setPlainText(kept);
    box->moveCursor(QTextCursor::End);
}

void show(QTextEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->toPlainText() == t) return;
    const QSignalBlocker quiet(box);
    box->setPlainText(t);
}

void show(QLineEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->text() != t) box->setText(t);
}

} // namespace

void EntryViews::bindNotes(audiogram::NoteEntries& notes) {
    auto showAll = [this, &notes] {
        for (int i = 0; i < 2; ++i) {
            if (notesText[i]) show(notesText[i], notes.notesText[i]);
            if (reliabilityText[i]) show(reliabilityText[i], notes.reliabilityText[i]);
            if (STtext[i]) show(STtext[i], notes.STtext[i]);
        }
    };
    notes.changed.connect(showAll);
    auto typed = [this](std::string& entry, const QString& text) {
        entry = text.toStdString();
        w_.grids().setModifiedFlag();
    };
    for (int i = 0; i < 2; ++i) {
        if (QTextEdit* box = notesText[i])
            connect(box, &QTextEdit::textChanged, this, [box, &notes, typed, i] {
                keepWithin(box, kNoteChars);
                typed(notes.notesText[static_cast<size_t>(i)], box->toPlainText());
            });
        if (QTextEdit* box = STtext[i])
            connect(box, &QTextEdit::textChanged, this, [box, &notes, typed, i] {
                keepWithin(box, kSpecialTestChars);
                typed(notes.STtext[static_cast<size_t>(i)], box->toPlainText());
            });
        if (QLineEdit* box = reliabilityText[i]) {
            box->setMaxLength(kReliabilityChars);
            connect(box, &QLineEdit::textEdited, this, [&notes, typed, i](const QString& text) {
                typed(notes.reliabilityText[static_cast<size_t>(i)], text);
            });
        }
    }
    showAll();
}

} // namespace zam::window
