/*
 * Builds the entry boxes, lists and check boxes of the word recognition and speech audiogram pages
 * and ties them to the speech rules. User actions go from a widget to rules_, with the widget's
 * index as an argument; the shared values live in entries_, whose changed signal brings them back
 * through refresh(). Key presses in the numbered text boxes of both pages, apart from the
 * discrimination boxes, pass through eventFilter() first, where the rules can refuse a key. The
 * numbering must match that of the rules and entries, because the index alone tells which test or
 * ear a value belongs to.
 */
#include "window/speech_views.h"

#include "button_pictures.h"

#include "window/entry_views.h"
#include "window/frmvelaud.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zam::window {

namespace {

using audiogram::condition::Count;

// Indexed by condition, in the same order as the colours, the legend shapes and the letters RLBU
// used in the box names.
const char* const kConditionCaptions[Count] = {"RIGHT", "LEFT", "BINAURAL", "UNAIDED"};

// A maxLength of 0 sets no limit here: the box keeps the QLineEdit default.
QLineEdit* entryBox(QWidget* parent, const QString& name, int maxLength, int width = 50) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    if (maxLength) b->setMaxLength(maxLength);
    b->setFixedWidth(width);
    b->setAlignment(Qt::AlignCenter);
    return b;
}

QLabel* caption(QWidget* parent, const QString& text, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The legend picture of a condition: a stretch of its curve with its point, in its colour and
// with the symbol the speech graph draws (circle, square, triangle, diamond).
QPixmap legendPicture(QColor color, int condition) {
    QPixmap p(28, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(color, 1.5));
    g.drawLine(QPointF(1, 7), QPointF(27, 7));
    g.setBrush(color);
    switch (condition) {
    case 0: g.drawEllipse(QPointF(14, 7), 3.5, 3.5); break;
    case 1: g.drawRect(QRectF(10.5, 3.5, 7, 7)); break;
    case 2: {
        const QPointF t[3] = {{14, 2.5}, {18.5, 11}, {9.5, 11}};
        g.drawPolygon(t, 3);
        break;
    }
    default: {
        const QPointF d[4] = {{14, 2.5}, {18.5, 7}, {14, 11.5}, {9.5, 7}};
        g.drawPolygon(d, 4);
        break;
    }
    }
    return p;
}

// Turns a key press into the character code the rules work with: a small letter a gives 97.
// Backspace, Tab and Enter are matched by key, and what is left must be one printable ASCII
// character, from 32 to 126. Arrows, Delete and the like give 0, which the callers take as no
// character for the rules.
int16_t keyCode(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Backspace: return audiogram::key::Backspace;
    case Qt::Key_Tab: return audiogram::key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return audiogram::key::Enter;
    default: break;
    }
    const QString t = key.text();
    if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127) return static_cast<int16_t>(t[0].unicode());
    return 0;
}

// The list's items, each with its item data, put into its model in one insertion.
template <size_t N>
void fillList(QComboBox* list, const std::array<audiogram::ListItem, N>& items) {
    auto* model = qobject_cast<QStandardItemModel*>(list->model());
    if (!model) {
        for (const auto& item : items) list->addItem(item.text, item.data);
        return;
    }
    QList<QStandardItem*> rows;
    rows.reserve(qsizetype(N));
    for (const auto& item : items) {
        auto* row = new QStandardItem(QString::fromUtf8(item.text));
        // Qt::UserRole is where addItem() stores its data argument, so both branches leave the
        // list readable through currentData().
        row->setData(item.data, Qt::UserRole);
        rows.append(row);
    }
    model->invisibleRootItem()->appendRows(rows);
}

// Skips equal text because setText() moves the cursor to the end and drops the selection and undo
// history. refresh() can run while the user is typing in this box, and without the test an edit in
// mid-text would lose its place.
void show(QLineEdit* box, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (box->text() != t) box->setText(t);
}

void showIndex(QComboBox* list, int16_t index) {
    if (list->currentIndex() != index) list->setCurrentIndex(index);
}

} // namespace

// The entry views become the QObject parent and so delete this object with themselves. Both pages
// are built before the change signal is connected, and the first refresh() then loads the values
// already held in entries_.
SpeechViews::SpeechViews(EntryViews& entry, audiogram::SpeechRules& rules, audiogram::SpeechEntries& entries,
                         QWidget* wordRecognitionPage, QWidget* speechAudiogramPage,
                         const std::array<QColor, Count>& conditionColors)
    : QObject(&entry), entry_(entry), rules_(rules), entries_(entries), colors_(conditionColors) {
    buildWordRecognition(wordRecognitionPage);
    buildSpeechAudiogram(speechAudiogramPage);
    entries_.changed.connect([this] { refresh(); });
    refresh();
}

// Makes one list and files it in slot k, which runs from 0 to 7: 0 to 2 are the unaided SRT, UCL
// and MCL tests, 3 to 5 the aided ones, 6 and 7 the two discrimination tests. The same k goes to
// the rules with each choice.
QComboBox* SpeechViews::listCombo(QWidget* parent, int k, bool wordList) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString(wordList ? "SrtWLCmb_%1" : "SrtOutputCmb_%1").arg(k));
    // The list opens as wide as its items; closed, it takes the room its row captions leave.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(6);
    if (wordList)
        fillList(list, audiogram::wordListItems());
    else
        fillList(list, audiogram::outputItems());
    // Filling an empty combo box selects its first item; -1 shows it blank until refresh() sets
    // the stored index.
    list->setCurrentIndex(-1);
    auto& slot = wordList ? SrtWLCmb : SrtOutputCmb;
    slot[k] = list;
    connect(list, &QComboBox::activated, this, [this, k, wordList](int index) {
        if (wordList)
            rules_.userChoseWordList(static_cast<int16_t>(k), static_cast<int16_t>(index));
        else
            rules_.userChoseOutput(static_cast<int16_t>(k), static_cast<int16_t>(index));
    });
    return list;
}

// Box numbers run on from firstBox: right, left and binaural levels first, then the right and left
// masking levels where mask is set. For the aided SRT frame, firstBox 11 gives 11 to 13 for levels
// and 14 and 15 for masking. A frame thus takes five numbers with masking and three without, and
// the caller must space its firstBox values to match.
QWidget* SpeechViews::speechTestFrame(QWidget* parent, const char* title, int k, int firstBox, bool mask) {
    auto* frame = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(frame);
    // Six of these stand side by side on the view: tight margins let their captions show whole.
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    const char* sides[3] = {"Right", "Left", "Binaural"};
    for (int c = 0; c < 3; ++c) grid->addWidget(caption(frame, sides[c]), 0, c + 1);
    grid->addWidget(new QLabel("dB", frame), 1, 0);
    int box = firstBox;
    for (int c = 0; c < 3; ++c, ++box) {
        spcTxt1[box] = entryBox(frame, QString("spcTxt1_%1").arg(box), 3, 30);
        grid->addWidget(spcTxt1[box], 1, c + 1);
    }
    if (mask) {
        grid->addWidget(new QLabel("(Mask) dB", frame), 2, 0);
        for (int c = 0; c < 2; ++c, ++box) {
            spcTxt1[box] = entryBox(frame, QString("spcTxt1_%1").arg(box), 3, 30);
            grid->addWidget(spcTxt1[box], 2, c + 1);
        }
    }
    const int row = mask ? 3 : 2;
    grid->addWidget(new QLabel("Word list", frame), row, 0);
    grid->addWidget(listCombo(frame, k, true), row, 1, 1, 3);
    grid->addWidget(new QLabel("Output", frame), row + 1, 0);
    grid->addWidget(listCombo(frame, k, false), row + 1, 1, 1, 3);
    return frame;
}

QWidget* SpeechViews::discriminationFrame(QWidget* parent, const char* title, int test) {
    auto* frame = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    const char* sides[3] = {"Right", "Left", "Binaural"};
    for (int c = 0; c < 3; ++c) grid->addWidget(caption(frame, sides[c]), 0, c + 1);
    auto& boxes = test == 0 ? spcDiscTxt1 : spcDiscTxt2;
    const char* rows[3] = {"Score %", "Level dB", "Mask dB"};
    // Three boxes to a row: 0 to 2 hold scores, 3 to 5 levels, 6 and 7 masking. Box 7 lands in
    // grid row 3, column 2, the left mask; binaural has no masking box.
    for (int i = 0; i < 8; ++i) {
        boxes[i] = entryBox(frame, QString(test == 0 ? "spcDiscTxt1_%1" : "spcDiscTxt2_%1").arg(i), 3);
        grid->addWidget(boxes[i], 1 + i / 3, 1 + i % 3);
        connect(boxes[i], &QLineEdit::textEdited, this, [this, test, i](const QString& text) {
            rules_.userEditedDiscrimination(static_cast<int16_t>(test), static_cast<int16_t>(i), text.toStdString());
        });
    }
    for (int r = 0; r < 3; ++r) grid->addWidget(new QLabel(rows[r], frame), 1 + r, 0);
    aidGroups_[test] = new QButtonGroup(frame);
    auto* options = new QHBoxLayout;
    for (int j = 0; j < 2; ++j) {
        // Test 0 uses indices 0 and 1, test 1 uses 2 and 3; the even one is Aided.
        const int index = 2 * test + j;
        dscrAidCond[index] = new QRadioButton(j == 0 ? "Aided" : "Unaided", frame);
        dscrAidCond[index]->setObjectName(QString("dscrAidCond_%1").arg(index));
        aidGroups_[test]->addButton(dscrAidCond[index]);
        options->addWidget(dscrAidCond[index]);
        connect(dscrAidCond[index], &QRadioButton::clicked, this,
                [this, index] { rules_.userChoseAidCondition(static_cast<int16_t>(index)); });
    }
    SSCheckWN1[test] = new QCheckBox("With Noise", frame);
    SSCheckWN1[test]->setObjectName(QString("SSCheckWN1_%1").arg(test));
    options->addWidget(SSCheckWN1[test]);
    connect(SSCheckWN1[test], &QCheckBox::clicked, this,
            [this, test](bool on) { rules_.userSetWithNoise(static_cast<int16_t>(test), on); });
    grid->addLayout(options, 4, 0, 1, 4);
    grid->addWidget(new QLabel("Word list", frame), 5, 0);
    grid->addWidget(listCombo(frame, 6 + test, true), 5, 1, 1, 3);
    grid->addWidget(new QLabel("Output", frame), 6, 0);
    grid->addWidget(listCombo(frame, 6 + test, false), 6, 1, 1, 3);
    return frame;
}

// Needs a page that already has a QVBoxLayout with at least one item, since the content is
// inserted before the last one.
void SpeechViews::buildWordRecognition(QWidget* page) {
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    auto* content = new QWidget(page);
    content->setObjectName("wordRecognition");
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    // firstK and firstBox fix the numbering of a whole group: SRT takes five boxes, UCL and MCL
    // three each, so the unaided group fills 0 to 10 and the aided one 11 to 21. A new box in a
    // frame would shift those after it, and the offsets 5 and 8 below might have to move with
    // them.
    const struct {
        const char* title;
        int firstK;
        int firstBox;
    } groups[2] = {{"UNAIDED", 0, 0}, {"AIDED", 3, 11}};
    auto* groupsRow = new QHBoxLayout;
    for (const auto& g : groups) {
        auto* group = new QGroupBox(g.title, content);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(4);
        row->addWidget(speechTestFrame(group, "SRT", g.firstK, g.firstBox, true));
        row->addWidget(speechTestFrame(group, "UCL", g.firstK + 1, g.firstBox + 5, false), 0, Qt::AlignTop);
        row->addWidget(speechTestFrame(group, "MCL", g.firstK + 2, g.firstBox + 8, false), 0, Qt::AlignTop);
        groupsRow->addWidget(group);
    }
    groupsRow->addStretch(1);
    v->addLayout(groupsRow);
    auto* disc = new QGroupBox("Speech Discrimination", content);
    auto* discRow = new QHBoxLayout(disc);
    discRow->addWidget(discriminationFrame(disc, "TEST I  ", 0));
    discRow->addWidget(discriminationFrame(disc, "TEST II  ", 1));
    discRow->addStretch(1);
    auto* discLine = new QHBoxLayout;
    discLine->addWidget(disc);
    discLine->addStretch(1);
    v->addLayout(discLine);
    for (int i = 0; i < 22; ++i) {
        spcTxt1[i]->installEventFilter(this);
        connect(spcTxt1[i], &QLineEdit::textEdited, this, [this, i](const QString& text) {
            rules_.userEditedThreshold(static_cast<int16_t>(i), text.toStdString());
        });
    }
    layout->insertWidget(layout->count() - 1, content);
}

void SpeechViews::buildSpeechAudiogram(QWidget* page) {
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    auto* content = new QWidget(page);
    content->setObjectName("speechAudiogram");
    auto* grid = new QGridLayout(content);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    grid->addWidget(caption(content, "Ampl. (dB HL)", true), 1, 0);
    const char* columns[3] = {"Total", "Correct", "Score %"};
    for (int c = 0; c < Count; ++c) {
        // Each condition spans three box columns and a gap. Binaural, c = 2, starts at column 9,
        // uses 9 to 11 and leaves 12 empty; the last condition ends at 15, and column 16 takes the
        // spare width.
        const int col = 1 + 4 * c;
        auto* head = new QHBoxLayout;
        conditionCaption[c] = caption(content, kConditionCaptions[c], true);
        QPalette pal = conditionCaption[c]->palette();
        pal.setColor(QPalette::WindowText, colors_[c]);
        conditionCaption[c]->setPalette(pal);
        spcCrvChk[c] = new QCheckBox(content);
        spcCrvChk[c]->setObjectName(QString("spcCrvChk_%1").arg(c));
        spcCrvChk[c]->setToolTip("Show the curve");
        spchogramSymbo[c] = new QLabel(content);
        spchogramSymbo[c]->setObjectName(QString("spchogramSymbo_%1").arg(c));
        spchogramSymbo[c]->setPixmap(legendPicture(colors_[c], c));
        head->addStretch(1);
        head->addWidget(spcCrvChk[c]);
        head->addWidget(conditionCaption[c]);
        head->addWidget(spchogramSymbo[c]);
        head->addStretch(1);
        grid->addLayout(head, 0, col, 1, 3);
        for (int j = 0; j < 3; ++j) grid->addWidget(caption(content, columns[j]), 1, col + j);
        if (c < Count - 1) grid->setColumnMinimumWidth(col + 3, 10);
        connect(spcCrvChk[c], &QCheckBox::clicked, this,
                [this, c](bool on) { rules_.userSetCurveCheck(static_cast<int16_t>(c), on); });
    }
    for (int r = 0; r < audiogram::kSpeechRows; ++r) {
        auto* list = new QComboBox(content);
        list->setObjectName(QString("speechAmpCmb_%1").arg(r));
        fillList(list, audiogram::speechLevelItems());
        list->setCurrentIndex(-1);
        speechAmpCmb[r] = list;
        grid->addWidget(list, 2 + r, 0);
        connect(list, &QComboBox::activated, this, [this, r](int index) {
            rules_.userChoseRowLevel(static_cast<int16_t>(r), static_cast<int16_t>(index));
        });
        for (int c = 0; c < Count; ++c)
            for (int j = 0; j < 3; ++j) {
                // Row and column fold into one index, three to a row: Correct (j = 1) in row 2 is
                // box 7, named speechTxtL_7 for the left ear.
                const int i = 3 * r + j;
                auto* b = entryBox(content, QString("speechTxt%1_%2").arg("RLBU"[c]).arg(i), 0);
                speechTxt[c][i] = b;
                grid->addWidget(b, 2 + r, 1 + 4 * c + j);
                b->installEventFilter(this);
                connect(b, &QLineEdit::textEdited, this, [this, c, i](const QString& text) {
                    rules_.userEditedSpeechBox(static_cast<int16_t>(c), static_cast<int16_t>(i), text.toStdString());
                });
            }
    }
    auto* buttons = new QHBoxLayout;
    SSCommand1 = new QToolButton(content);
    SSCommand1->setObjectName("SSCommand1");
    SSCommand1->setIcon(calculatorPicture());
    SSCommand1->setIconSize(QSize(24, 24));
    SSCommand1->setToolTip("Open speech audiogram calculator window");
    SSCommand2 = new QToolButton(content);
    SSCommand2->setObjectName("SSCommand2");
    SSCommand2->setIcon(resetPicture());
    SSCommand2->setIconSize(QSize(24, 24));
    SSCommand2->setToolTip("Clear speech audiogram data and reset to deaults");
    buttons->addWidget(SSCommand1);
    buttons->addWidget(SSCommand2);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2 + audiogram::kSpeechRows, 0, 1, 16);
    grid->setColumnStretch(16, 1);
    connect(SSCommand1, &QToolButton::clicked, this, [this] { entry_.SSCommand1_Click(); });
    connect(SSCommand2, &QToolButton::clicked, this, [this] { rules_.SSCommand2_Click(); });
    layout->insertWidget(layout->count() - 1, content);
}

// Copies entries_ into the widgets without setting off the handlers that call the rules: setText()
// does not emit textEdited, setCurrentIndex() does not emit activated, and setChecked() does not
// emit clicked. Connecting those handlers to textChanged or toggled instead would feed a refresh
// back into the rules.
void SpeechViews::refresh() {
    for (int c = 0; c < Count; ++c)
        for (int i = 0; i < audiogram::kSpeechBoxes; ++i)
            if (speechTxt[c][i]) show(speechTxt[c][i], entries_.speechTxt[c][i]);
    for (int r = 0; r < audiogram::kSpeechRows; ++r)
        if (speechAmpCmb[r]) showIndex(speechAmpCmb[r], entries_.speechAmpCmb[r]);
    for (int c = 0; c < Count; ++c)
        if (spcCrvChk[c]) spcCrvChk[c]->setChecked(entries_.spcCrvChk[c]);
    for (int i = 0; i < 22; ++i)
        if (spcTxt1[i]) show(spcTxt1[i], entries_.spcTxt1[i]);
    for (int i = 0; i < 8; ++i) {
        if (spcDiscTxt1[i]) show(spcDiscTxt1[i], entries_.spcDiscTxt1[i]);
        if (spcDiscTxt2[i]) show(spcDiscTxt2[i], entries_.spcDiscTxt2[i]);
        if (SrtWLCmb[i]) showIndex(SrtWLCmb[i], entries_.SrtWLCmb[i]);
        if (SrtOutputCmb[i]) showIndex(SrtOutputCmb[i], entries_.SrtOutputCmb[i]);
    }
    for (int t = 0; t < 2; ++t) {
        if (!aidGroups_[t]) continue;
        // An exclusive group will not let its checked button be unchecked, so a stored state with
        // neither option chosen could not be shown after one had been. Exclusivity is lifted while
        // both are set and restored for the user's clicks.
        aidGroups_[t]->setExclusive(false);
        for (int j = 0; j < 2; ++j) dscrAidCond[2 * t + j]->setChecked(entries_.dscrAidCond[2 * t + j]);
        aidGroups_[t]->setExclusive(true);
        SSCheckWN1[t]->setChecked(entries_.SSCheckWN1[t]);
    }
}

// Finds which box the event belongs to and lets the rules see keys before the box does. Returning
// true keeps the event from the box; returning false lets Qt process it as usual.
bool SpeechViews::eventFilter(QObject* watched, QEvent* event) {
    // A count or score box of the speech audiogram.
    for (int c = 0; c < Count; ++c)
        for (int i = 0; i < audiogram::kSpeechBoxes; ++i) {
            if (watched != speechTxt[c][i]) continue;
            if (event->type() == QEvent::KeyPress) {
                int16_t code = keyCode(*static_cast<QKeyEvent*>(event));
                if (!code) return false;
                rules_.speechTxt_KeyPress(static_cast<int16_t>(c), static_cast<int16_t>(i), code);
                // code is read again after the call: a value of 0 now means the key is refused,
                // and the box does not get it.
                if (code == 0) return true;
                // Typed characters go to the end, wherever the cursor was; moving it also drops a
                // selection, so typing adds to the text instead of replacing it. The box itself
                // inserts the character once false is returned.
                if (code >= 32) speechTxt[c][i]->setCursorPosition(speechTxt[c][i]->text().size());
                return false;
            }
            if (event->type() == QEvent::FocusOut && !validating_) {
                // Validate runs when the focus goes to another control of the window, not to a
                // pop-up, a menu, a message box or another window.
                const auto reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
                    reason == Qt::MenuBarFocusReason)
                    return false;
                // Guards against re-entry: if the validation itself moves the focus, the FocusOut
                // that follows does not start a second one.
                validating_ = true;
                rules_.speechTxt_Validate(static_cast<int16_t>(c), static_cast<int16_t>(i));
                validating_ = false;
            }
            return false;
        }
    // A speech threshold box.
    for (int i = 0; i < 22; ++i) {
        if (watched != spcTxt1[i] || event->type() != QEvent::KeyPress) continue;
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete goes to the rules and is then swallowed, so the box does not act on it; for other
        // keys the call still happens, with 0 as the code.
        rules_.spcTxt1_KeyDown(static_cast<int16_t>(i), key->key() == Qt::Key_Delete ? audiogram::key::Delete : 0);
        if (key->key() == Qt::Key_Delete) return true;
        int16_t code = keyCode(*key);
        if (!code) return false;
        const audiogram::CellMove move = rules_.spcTxt1_KeyPress(static_cast<int16_t>(i), code);
        if (move != audiogram::CellMove::None) {
            // Tab and Enter also press the Right or Down arrow key, as if typed.
            QKeyEvent arrow(QEvent::KeyPress, move == audiogram::CellMove::Right ? Qt::Key_Right : Qt::Key_Down,
                            Qt::NoModifier);
            // sendEvent() delivers at once, so an event on the stack is enough. It passes through
            // this filter again, where an arrow without text yields code 0 and returns false, so
            // the box receives it.
            QApplication::sendEvent(spcTxt1[i], &arrow);
        }
        return code == 0;
    }
    return false;
}

// The window's load selects each speech row's default level here, beside the speech views that
// show the rows: the speech rules choose the levels, the views follow their change signal.
void frmvelaud::fillSpeechAmplitudeCombo() { entry().speechRules.fillSpeechAmplitudeCombo(); }

} // namespace zam::window
