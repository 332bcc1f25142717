/*
 * Shows a modal dialog that counts correct and incorrect words for a speech test and displays the
 * score. The counts and the score live in calc; each click, level choice or recognised key goes to
 * it first, and refresh() then copies its fields back into the widgets. Keys are caught by an
 * event filter on the dialog and its child widgets, so the constructor installs it after building
 * them. Closing asks calc for consent first.
 */
#include "window/spc_calc_form.h"

#include "button_pictures.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zam::window {

namespace {

QLabel* countLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel("0", parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(56);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

spcCalcForm::spcCalcForm(audiogram::SpeechEntries& entries, audiogram::EntryHost& host, QWidget* parent)
    : QDialog(parent), calc(entries, host) {
    setObjectName("spcCalcForm");
    setWindowTitle("Speech Audiogram Calculator");
    setModal(true);
    auto* v = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* level = new QGroupBox("Ampl. (dB HL)", this);
    auto* levelLayout = new QVBoxLayout(level);
    speechAmpCmb = new QComboBox(level);
    speechAmpCmb->setObjectName("speechAmpCmb");
    for (const auto& item : audiogram::speechLevelItems()) speechAmpCmb->addItem(item.text, item.data);
    levelLayout->addWidget(speechAmpCmb);
    top->addWidget(level);
    auto* conditions = new QGroupBox(this);
    auto* condLayout = new QGridLayout(conditions);
    const char* captions[4] = {"Right", "Left", "Binaural", "Unaided"};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new QRadioButton(captions[i], conditions);
        Option1[i]->setObjectName(QString("Option1_%1").arg(i));
        condLayout->addWidget(Option1[i], i / 2, i % 2);
        // setChecked() does not emit clicked, so refresh() can set the buttons without calling
        // Option1_Click again.
        connect(Option1[i], &QRadioButton::clicked, this, [this, i] {
            calc.Option1_Click(static_cast<int16_t>(i));
            refresh();
        });
    }
    top->addWidget(conditions);
    v->addLayout(top);

    auto* counts = new QGridLayout;
    calcTotalTxt = countLabel(this, "calcTotalTxt");
    calcCorrectTotalTxt = countLabel(this, "calcCorrectTotalTxt");
    calcIncorrectTotalTxt = countLabel(this, "calcIncorrectTotalTxt");
    calcScoreTxt = countLabel(this, "calcScoreTxt");
    const std::pair<const char*, QLabel*> rows[4] = {
        {"Total:", calcTotalTxt}, {"Correct:", calcCorrectTotalTxt}, {"Incorrect:", calcIncorrectTotalTxt},
        {"Score %", calcScoreTxt}};
    for (int r = 0; r < 4; ++r) {
        counts->addWidget(new QLabel(rows[r].first, this), r, 0);
        counts->addWidget(rows[r].second, r, 1);
    }
    auto* countButtons = new QVBoxLayout;
    // Counts down so that button 1, the plus, is laid out above button 0, the minus; the same
    // index tells calButton_Click which was pressed.
    for (int i = 1; i >= 0; --i) {
        calButton[i] = new QPushButton(i == 0 ? "-" : "+", this);
        calButton[i]->setObjectName(QString("calButton_%1").arg(i));
        calButton[i]->setMinimumSize(64, 44);
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // press it and change the count.
        calButton[i]->setAutoDefault(false);
        QFont f = calButton[i]->font();
        f.setPointSizeF(f.pointSizeF() * 1.8);
        f.setBold(true);
        calButton[i]->setFont(f);
        countButtons->addWidget(calButton[i]);
        connect(calButton[i], &QPushButton::clicked, this, [this, i] {
            calc.calButton_Click(static_cast<int16_t>(i));
            refresh();
        });
    }
    auto* middle = new QHBoxLayout;
    middle->addLayout(counts);
    middle->addSpacing(16);
    middle->addLayout(countButtons);
    v->addLayout(middle);

    auto* commands = new QHBoxLayout;
    SSCommand2 = new QToolButton(this);
    SSCommand2->setObjectName("SSCommand2");
    SSCommand2->setIcon(resetPicture());
    SSCommand2->setIconSize(QSize(24, 24));
    SSCommand2->setToolTip("Reset test results");
    SSCommand3 = new QToolButton(this);
    SSCommand3->setObjectName("SSCommand3");
    SSCommand3->setIcon(savePicture());
    SSCommand3->setIconSize(QSize(24, 24));
    SSCommand3->setToolTip("Save test results");
    commands->addStretch(1);
    commands->addWidget(SSCommand2);
    commands->addWidget(SSCommand3);
    v->addLayout(commands);
    connect(SSCommand2, &QToolButton::clicked, this, [this] {
        calc.ResetScore(0);
        refresh();
    });
    connect(SSCommand3, &QToolButton::clicked, this, [this] {
        calc.saveCalculatedScore();
        refresh();
    });
    // activated reports a choice made by the user; setCurrentIndex() in refresh() does not raise
    // it.
    connect(speechAmpCmb, &QComboBox::activated, this, [this](int index) {
        calc.userChoseLevel(static_cast<int16_t>(index));
        refresh();
    });

    // Key preview: the window sees every key before the control with the focus.
    watchKeys(this);
    helpContext = 78;
    // Runs before refresh(), so the first display shows the state that Form_Load leaves in calc.
    calc.Form_Load();
    refresh();
}

spcCalcForm::~spcCalcForm() = default;

// Walks the widget tree recursively, since an event filter sees the events of the one object it is
// installed on, not those of its children. Layouts and other non-widget children are passed over.
// A control added after this call would need its own.
void spcCalcForm::watchKeys(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watchKeys(child);
}

void spcCalcForm::refresh() {
    calcTotalTxt->setText(QString::number(calc.total));
    calcCorrectTotalTxt->setText(QString::number(calc.correct));
    calcIncorrectTotalTxt->setText(QString::number(calc.incorrect));
    calcScoreTxt->setText(QString::number(calc.score));
    if (speechAmpCmb->currentIndex() != calc.speechAmpCmb) speechAmpCmb->setCurrentIndex(calc.speechAmpCmb);
    // The checked button of an exclusive set refuses to be unchecked; it goes off when another is
    // checked. Going from 0 to 2, the call on 0 has no effect and the call on 2 switches both.
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked() != (calc.condition == i)) Option1[i]->setChecked(calc.condition == i);
}

// Maps a Qt key to the virtual-key code that Form_KeyDown takes, with 0 for keys that are not
// passed on. Plus and minus exist twice: the keypad plus gives Add, the main one OemPlus.
int16_t spcCalcForm::virtualKey(const QKeyEvent& key) {
    const bool keypad = key.modifiers() & Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Plus: return keypad ? audiogram::vk::Add : audiogram::vk::OemPlus;
    case Qt::Key_Minus: return keypad ? audiogram::vk::Subtract : audiogram::vk::OemMinus;
    // On many layouts the plus key without Shift reports Key_Equal, so it works as plus either
    // way; Key_Underscore covers the shifted minus key likewise.
    case Qt::Key_Equal: return audiogram::vk::OemPlus;
    case Qt::Key_Underscore: return audiogram::vk::OemMinus;
    case Qt::Key_S: return audiogram::vk::S;
    case Qt::Key_R: return audiogram::vk::R;
    default: return 0;
    }
}

int16_t spcCalcForm::shiftState(const QKeyEvent& key) {
    int16_t shift = 0;
    if (key.modifiers() & Qt::ShiftModifier) shift |= audiogram::shiftkey::Shift;
    if (key.modifiers() & Qt::ControlModifier) shift |= audiogram::shiftkey::Ctrl;
    if (key.modifiers() & Qt::AltModifier) shift |= audiogram::shiftkey::Alt;
    return shift;
}

bool spcCalcForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key reaches the focused control first, then its parents: take it there only once.
        QWidget* focus = focusWidget();
        // Without a focus widget, the dialog's own delivery is the one that counts.
        const bool first = focus ? watched == focus : watched == this;
        if (first) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (const int16_t vk = virtualKey(*key)) {
                calc.Form_KeyDown(vk, shiftState(*key));
                refresh();
            }
        }
    }
    return false; // the focused control still receives the key
}

// Escape and the window's close button both lead here in a QDialog; a false result from
// Form_Unload keeps the dialog open.
void spcCalcForm::reject() {
    if (calc.Form_Unload()) QDialog::reject();
}

} // namespace zam::window
