#include "window/stimulus_panels.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/key_repeats.h"

#include "graphics/painting.h"

#include "host/helpers.h"
#include "host/pictures.h"
#include "host/pointer_moves.h"
#include "host/widget_names.h"
#include "listening/vorp_panel_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <utility>

namespace zam::window {

namespace {

const QColor kRed(0xC0, 0, 0), kBlue(0, 0, 0xC0);

void colour(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

QLabel* caption(const QString& text, const QColor& c, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(text, parent);
    colour(l, c);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A cell that takes a control made elsewhere by name once it exists, with its caption above it.
QWidget* slotCell(const QString& captionText, const QColor& c, QWidget* parent, bool beside = false) {
    auto* cell = new QWidget(parent);
    QBoxLayout* v = beside ? static_cast<QBoxLayout*>(new QHBoxLayout(cell)) : new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* l = caption(captionText, c, cell);
    l->setObjectName("slotCaption");
    l->setVisible(false);
    v->addWidget(l);
    return cell;
}

QVBoxLayout* pageLayout(frmvelaud& w, int tab) { return qobject_cast<QVBoxLayout*>(w.TabFrame1[size_t(tab)]->layout()); }

constexpr int kRulerWidth = 210, kRulerHeight = 18, kMarkerWidth = 3;

// Runs a pointer hook once Qt has finished delivering the event in hand. A hook may hold a tone,
// pumping the window's events until the tone ends; Qt books the widget under the pointer only
// when a mouse event's delivery returns, so a hold run inside it would judge every later pointer
// move against the widget the pointer came from, and the widget it rests on would never get its
// Leave (the tone would go on with the pointer far off the button).
template <class F>
void afterDelivery(QWidget* w, F&& hook) {
    QMetaObject::invokeMethod(w, std::forward<F>(hook), Qt::QueuedConnection);
}

} // namespace

void OutputDeviceLabelView::setCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    if (QLabel* l = label_.data()) QMetaObject::invokeMethod(l, [l, text] { l->setText(text); }, Qt::AutoConnection);
}

// --- the widgets -----------------------------------------------------------------------------

PanelButton::PanelButton(QWidget* parent) : QLabel(parent) {
    setFixedSize(32, 32);
    setMouseTracking(true);
    host::watchPointer();
    setAlignment(Qt::AlignCenter);
}

void PanelButton::setPicture(const QImage* picture) {
    hasPicture_ = picture && !picture->isNull();
    if (hasPicture_) setPixmap(QPixmap::fromImage(*picture));
    else setPixmap(QPixmap());
    update();
}

void PanelButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
    if (onPress) onPress();
}
void PanelButton::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!host::pointerMoved(*e)) return; // content moved under a still pointer: no tone from that
    afterDelivery(this, [this] {
        if (onMove) onMove();
    });
}
void PanelButton::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (onRelease) onRelease();
}
void PanelButton::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    afterDelivery(this, [this] {
        if (onLeave) onLeave();
    });
}

void PanelButton::paintEvent(QPaintEvent* e) {
    if (hasPicture_) return QLabel::paintEvent(e);
    // No picture file: a round face in the ear's colour, darker while pressed.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(face.darker(150), 1));
    p.setBrush(pressedFace ? face.darker(130) : face.lighter(130));
    p.drawEllipse(rect().adjusted(2, 2, -2, -2));
}

PanelRuler::PanelRuler(int ticks, QWidget* parent) : QLabel(QString(ticks, QChar('I')), parent) {
    setMouseTracking(true);
    host::watchPointer();
    setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // The ticks spread over the ruler's width.
    QFont f = font();
    const double plain = QFontMetricsF(f).horizontalAdvance(QChar('I'));
    f.setLetterSpacing(QFont::AbsoluteSpacing, std::max(0.0, double(kRulerWidth) / ticks - plain));
    setFont(f);
    setFixedSize(kRulerWidth, kRulerHeight);
}

void PanelRuler::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!host::pointerMoved(*e)) return;
    afterDelivery(this, [this, x = e->position().x()] {
        if (onMove) onMove(x);
    });
}

PanelFrame::PanelFrame(QWidget* parent) : QFrame(parent) {
    setMouseTracking(true);
    host::watchPointer();
    setFrameShape(QFrame::StyledPanel);
}

void PanelFrame::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!host::pointerMoved(*e)) return;
    afterDelivery(this, [this] {
        if (onMove) onMove();
    });
}

// --- the keys ----------------------------------------------------------------------------------

int32_t panelKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
        if (qtKey == Qt::Key_Plus) return 107;
        if (qtKey == Qt::Key_Minus) return 109;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    switch (qtKey) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Space: return 32;
    case Qt::Key_F1: return 112;
    default: return 0;
    }
}

namespace {

using SteadyMs = std::chrono::milliseconds;

SteadyMs steadyNow() { return std::chrono::duration_cast<SteadyMs>(std::chrono::steady_clock::now().time_since_epoch()); }

// The window system's repeat interval as Qt knows it (30 a second unless the platform says).
SteadyMs repeatInterval() {
    const int rate = QCoreApplication::instance() ? QGuiApplication::styleHints()->keyboardAutoRepeatRate() : 0;
    return SteadyMs(rate > 0 ? std::max(1, 1000 / rate) : 33);
}

// Sees every key event of the program and hands those of the window's own controls (not of
// another window, a dialog) to the panels' key handler first. A key-up waits in KeyRepeats
// for the press of a window-system repeat; it goes on once its grace is over (and the events
// that came in meanwhile have run, the press among them), or at once when other input comes, the
// window is deactivated or closed or the view changes: held, a tone never stays on for it. The
// timer follows the waiting release (KeyRepeats::dueAt) after each change.
class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(frmvelaud& w, StimulusPanels& panels)
        : w_(w), panels_(panels), repeats_(repeatInterval(), keyRepeatGrace(repeatInterval())) {
        grace_.setSingleShot(true);
        grace_.setTimerType(Qt::PreciseTimer); // never early
        // A timer may run before the window-system events read with it: the release is looked at
        // after them.
        connect(&grace_, &QTimer::timeout, this,
                [this] { QMetaObject::invokeMethod(this, [this] { handOnDue(); }, Qt::QueuedConnection); });
        if (w_.SSTab1) connect(w_.SSTab1, &QTabWidget::currentChanged, this, [this] { handOnHeld(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress: // a double click's first press comes before it
        case QEvent::Wheel: handOnHeld(); return false;
        case QEvent::WindowDeactivate: // also as the window hides
        case QEvent::Close:            // before its unload
            if (watched == &w_) handOnHeld();
            return false;
        default: return false;
        }
    }

private:
    bool key(QObject* watched, QKeyEvent* key) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window system's key comes to the top-level window first, which hands it to its
        // widget with the focus: that is where it is looked at.
        if (!widget) return false;
        const bool ours = w_.keyPreview && panels_.onKey && widget->window() == &w_;
        const int32_t code = ours ? panelKeyCode(key->key(), key->modifiers()) : 0;
        if (code == 0) {
            handOnHeld();
            return false;
        }
        const bool down = key->type() == QEvent::KeyPress;
        const KeySteps steps = repeats_.arrive(code, down, key->timestamp(), key->isAutoRepeat(), steadyNow());
        armGrace();
        if (steps.earlier) handOn(*steps.earlier);
        if (steps.own) return handOn(*steps.own);
        // Held back (or a repeat's release): the control gets it as the panels will take it.
        return !down && !key->isAutoRepeat() && panels_.swallowsKeyUp && panels_.swallowsKeyUp(code);
    }
    bool handOn(const PanelKey& k) { return panels_.onKey && panels_.onKey(k.code, k.down, k.repeat); }
    void handOnHeld() {
        const auto up = repeats_.flush();
        armGrace();
        if (up) handOn(*up);
    }
    void handOnDue() {
        const auto up = repeats_.due(steadyNow());
        armGrace();
        if (up) handOn(*up);
    }
    void armGrace() {
        const auto due = repeats_.dueAt();
        if (!due) return grace_.stop();
        grace_.start(int(std::max<int64_t>(0, (*due - steadyNow()).count())));
    }

    frmvelaud& w_;
    StimulusPanels& panels_;
    KeyRepeats repeats_;
    QTimer grace_;
};

} // namespace

// --- the panels ------------------------------------------------------------------------------

StimulusPanels::StimulusPanels(frmvelaud& window) : w_(window) {
    buildTax();
    buildMq7();
    buildVorp();
    keyFilter_ = std::make_unique<KeyPreviewFilter>(w_, *this);
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(keyFilter_.get());
}

StimulusPanels::~StimulusPanels() = default;

namespace {

// A ruler with its marker in one box: the marker's left counts from the box's left, as the
// ruler's does.
QWidget* rulerBox(PanelRuler*& ruler, QFrame*& marker, int ticks, const QString& name, int index, const QColor& c,
                  QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setFixedSize(kRulerWidth + 8, kRulerHeight + 4);
    ruler = new PanelRuler(ticks, box);
    ruler->setObjectName(QString("%1Label_%2").arg(name).arg(index));
    ruler->move(4, 2);
    colour(ruler, QColor(0x60, 0x60, 0x60));
    marker = new QFrame(box);
    marker->setObjectName(QString("%1Shape_%2").arg(name).arg(index));
    marker->setAutoFillBackground(true);
    QPalette pal = marker->palette();
    pal.setColor(QPalette::Window, c);
    marker->setPalette(pal);
    marker->setGeometry(4, 0, kMarkerWidth, kRulerHeight + 4);
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    marker->raise();
    return box;
}

PanelButton* panelButton(const QString& name, const QColor& c, QWidget* parent) {
    auto* b = new PanelButton(parent);
    b->setObjectName(name);
    b->face = c;
    return b;
}

QComboBox* frequencyList(std::map<std::string, QComboBox*>& lists, const char* name, QWidget* parent) {
    QComboBox*& list = lists[name];
    if (list) return list;
    list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMinimumWidth(90);
    return list;
}

} // namespace

void StimulusPanels::buildTax() {
    QWidget* page = w_.TabFrame1[0];
    QVBoxLayout* layout = pageLayout(w_, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (int ear = 0; ear < 2; ++ear) {
        const bool right = ear == 0;
        const QColor c = right ? kRed : kBlue;
        const QString side = right ? "R" : "L";
        PanelFrame* frame = new PanelFrame(page);
        frame->setObjectName(right ? "SSFrame5" : "SSFrame7");
        (right ? SSFrame5 : SSFrame7) = frame;
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(8, 6, 8, 6);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        grid->addWidget(caption(right ? "Right Ear" : "Left Ear", c, frame, true), 0, 0, 1, 2);
        grid->addWidget(caption("Frequency", c, frame), 1, 0);
        grid->addWidget(frequencyList(frequencyLists, right ? "cmbFrequencyR" : "cmbFrequencyL", frame), 1, 1);
        grid->addWidget(rulerBox(FrqLabel[ear], FrqShape[ear], 40, "Frq", ear, c, frame), 1, 2, 1, 3);
        grid->addWidget(caption("Level", c, frame), 2, 0);
        QComboBox* level = right ? w_.cmbAmpR : w_.cmbAmpL;
        if (level) grid->addWidget(level, 2, 1);
        grid->addWidget(rulerBox(AmpLabel[ear], AmpShape[ear], 27, "Amp", ear, c, frame), 2, 2, 1, 3);

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        PanelButton*& stim = right ? stimBtnR : stimBtnL;
        PanelButton*& reverse = right ? stimReverseR : stimReverseL;
        stim = panelButton("stimBtn" + side, c, frame);
        reverse = panelButton("stimReverse" + side, c.lighter(150), frame);
        stim->setToolTip("Stimulus");
        reverse->setToolTip("Stimulus reverse");
        buttons->addWidget(stim);
        buttons->addWidget(caption("Stimulus", c, frame));
        buttons->addSpacing(6);
        buttons->addWidget(reverse);
        buttons->addWidget(caption("Reverse", c, frame));
        buttons->addSpacing(10);
        // The tone indicator and the patient-response button.
        auto* indicator = slotCell("", c, frame, true);
        auto* response = slotCell("", c, frame, true);
        buttons->addWidget(indicator);
        buttons->addWidget(response);
        buttons->addStretch(1);
        grid->addLayout(buttons, 3, 0, 1, 5);
        slots_.push_back({std::string("stimShape") + (right ? "R" : "L") + "_0", indicator});
        slots_.push_back({std::string("btnPress") + (right ? "R" : "L"), response});
        // The routing lists: in their own box when they come in one, else each captioned here.
        auto* routing = slotCell("", c, frame);
        grid->addWidget(routing, 4, 0, 1, 5);
        slots_.push_back({std::string("taxRouting") + (right ? "R" : "L"), routing});
        const char* lists[3][2] = {{"InputList", "Input"}, {"OutputList", "Output"}, {"SimulatorList", "Simulator"}};
        for (int i = 0; i < 3; ++i) {
            auto* cell = slotCell(lists[i][1], c, frame);
            grid->addWidget(cell, 5, i == 0 ? 0 : i + 1, 1, i == 0 ? 2 : 1);
            slots_.push_back({std::string(lists[i][0]) + (right ? "R" : "L"), cell});
        }
        grid->setColumnStretch(5, 1);
        row->addWidget(frame, 0, Qt::AlignTop);
        if (right) {
            // Between the ears: the patient-response switch and light, the options.
            auto* middle = new QWidget(page);
            middle->setObjectName("taxPanelMiddle");
            middle_ = new QVBoxLayout(middle);
            middle_->setContentsMargins(0, 0, 0, 0);
            middle_->setSpacing(4);
            if (w_.PRCheckBox) middle_->addWidget(w_.PRCheckBox);
            auto* light = slotCell("", w_.palette().color(QPalette::WindowText), middle, true);
            middle_->addWidget(light);
            slots_.push_back({"stimShapePR", light});
            for (int i : {0, 2, 4}) {
                auto* options = new QWidget(middle);
                options->setObjectName(QString("optionSlot_%1").arg(i));
                auto* v = new QVBoxLayout(options);
                v->setContentsMargins(0, 0, 0, 0);
                middle_->addWidget(options);
                // The option buttons' frame is placed, found by its first option button.
                slots_.push_back({"SSOption1_" + std::to_string(i), options, true});
            }
            putFocusText1 = new QLineEdit(middle);
            putFocusText1->setObjectName("putFocusText1_1");
            putFocusText1->setFixedSize(1, 1);
            putFocusText1->setFrame(false);
            putFocusText1->setReadOnly(true);
            middle_->addWidget(putFocusText1);
            middle_->addStretch(1);
            row->addWidget(middle, 0, Qt::AlignTop);
        }
    }
    row->addStretch(1);
    // Below the graphs, above the stretch at the page's end.
    layout->insertLayout(std::max(0, layout->count() - 1), row);
}

void StimulusPanels::buildMq7() {
    QWidget* page = w_.TabFrame1[5];
    QVBoxLayout* layout = pageLayout(w_, 5);
    GraphsPanel& graphs = w_.graphsPanel();
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (int ear = 0; ear < 2; ++ear) {
        const bool right = ear == 0;
        const QColor c = right ? kRed : kBlue;
        auto* frame = new QFrame(page);
        frame->setObjectName(right ? "mq7PanelR" : "mq7PanelL");
        frame->setFrameShape(QFrame::StyledPanel);
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(8, 6, 8, 6);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(4);
        grid->addWidget(caption(right ? "Right Ear" : "Left Ear", c, frame, true), 0, 0, 1, 2);
        grid->addWidget(caption("Frequency", c, frame), 1, 0);
        grid->addWidget(frequencyList(frequencyLists, right ? "cmbFrequencyMQ7R" : "cmbFrequencyMQ7L", frame), 1, 1);
        grid->addWidget(rulerBox(FrqLabel[2 + ear], FrqShape[2 + ear], 40, "Frq", 2 + ear, c, frame), 1, 2);
        grid->addWidget(caption("Level", c, frame), 2, 0);
        if (QComboBox* level = right ? graphs.cmbAmpMQ7R : graphs.cmbAmpMQ7L) {
            grid->addWidget(level, 2, 1);
        }
        grid->addWidget(rulerBox(AmpLabel[2 + ear], AmpShape[2 + ear], 27, "Amp", 2 + ear, c, frame), 2, 2);
        auto* around = new PanelFrame(frame);
        const int index = right ? 14 : 15;
        around->setObjectName(QString("Frame16_%1").arg(index));
        Frame16[index] = around;
        auto* h = new QHBoxLayout(around);
        h->setContentsMargins(10, 6, 10, 6);
        PanelButton*& stim = right ? stimBtnMQ7R : stimBtnMQ7L;
        stim = panelButton(right ? "stimBtnMQ7R" : "stimBtnMQ7L", c, around);
        stim->setToolTip("Stimulus");
        h->addWidget(stim);
        h->addWidget(caption("Stimulus", c, around));
        grid->addWidget(around, 3, 0, 1, 2, Qt::AlignLeft);
        grid->setColumnStretch(3, 1);
        row->addWidget(frame, 0, Qt::AlignTop);
        if (right) {
            auto* middle = new QWidget(page);
            auto* v = new QVBoxLayout(middle);
            v->setContentsMargins(0, 0, 0, 0);
            auto* light = slotCell("", w_.palette().color(QPalette::WindowText), middle, true);
            v->addWidget(light);
            slots_.push_back({"stimShapeMq7", light});
            v->addWidget(caption("Output device", w_.palette().color(QPalette::WindowText), middle));
            curOutputDeviceLbl = new QLabel(middle);
            curOutputDeviceLbl->setObjectName("curOutputDeviceLbl");
            curOutputDeviceLbl->setFrameShape(QFrame::StyledPanel);
            curOutputDeviceLbl->setMinimumWidth(150);
            v->addWidget(curOutputDeviceLbl);
            v->addStretch(1);
            row->addWidget(middle, 0, Qt::AlignTop);
        }
    }
    row->addStretch(1);
    layout->insertLayout(std::max(0, layout->count() - 1), row);
}

void StimulusPanels::buildVorp() {
    // On the page itself at design places, as the VORP panel's own controls: right-channel
    // controls in the left half; the panel's set-up exchanges the sides.
    QWidget* page = w_.TabFrame1[6];
    const int dpi = page->logicalDpiX();
    auto px = [dpi](int32_t twips) { return host::twipsToPixels(twips, dpi); };
    // Below the output and input selectors of each channel.
    constexpr int32_t kTop = 5850, kRightX = 2940, kLeftX = 9900, kStep = 1200;
    for (int ear = 0; ear < 2; ++ear) {
        const bool right = ear == 0;
        const QColor c = right ? kRed : kBlue;
        const int32_t x = right ? kRightX : kLeftX;
        PanelButton*& stim = right ? stimBtnVORPR : stimBtnVORPL;
        PanelButton*& reverse = right ? stimReverseBtnVORPR : stimReverseBtnVORPL;
        stim = panelButton(right ? "stimBtnVORPR" : "stimBtnVORPL", c, page);
        reverse = panelButton(right ? "stimReverseBtnVORPR" : "stimReverseBtnVORPL", c.lighter(150), page);
        stim->setToolTip("Stimulus");
        reverse->setToolTip("Stimulus reverse");
        int32_t left = x;
        for (auto [b, text] : {std::pair{stim, "Stimulus"}, std::pair{reverse, "Reverse"}}) {
            b->move(px(left), px(kTop));
            // The caption beside the button moves with it when the panel exchanges its sides.
            auto* l = caption(text, c, page);
            l->setProperty("zamFollows", b->objectName());
            l->adjustSize();
            l->move(b->x() + b->width() + 4, b->y() + (b->height() - l->height()) / 2);
            left += kStep;
        }
    }
}

PanelButton* StimulusPanels::button(const std::string& name) const {
    for (PanelButton* b : {stimBtnR, stimBtnL, stimReverseR, stimReverseL, stimBtnMQ7R, stimBtnMQ7L, stimBtnVORPR, stimBtnVORPL,
                           stimReverseBtnVORPR, stimReverseBtnVORPL})
        if (b && b->objectName().toStdString() == name) return b;
    return nullptr;
}

std::string StimulusPanels::picturePath(const std::string& name, bool pressed) {
    const auto& p = host::symbolPictures;
    const bool right = !name.empty() && name.back() == 'R';
    if (name.find("everse") != std::string::npos)
        return right ? (pressed ? p.reverseRedIn : p.reverseRed) : (pressed ? p.reverseBlueIn : p.reverseBlue);
    return right ? (pressed ? p.stimulusRedIn : p.stimulusRed) : (pressed ? p.stimulusBlueIn : p.stimulusBlue);
}

void StimulusPanels::setButtonPicture(const std::string& name, const std::string& path) {
    PanelButton* b = button(name);
    if (!b) return;
    b->pressedFace = path == picturePath(name, true);
    b->setPicture(path.empty() ? nullptr : w_.graphsPanel().graphics().pictures().get(path));
    b->repaint();
}

void StimulusPanels::placeNamedControls() {
    for (PanelButton* b : {stimBtnR, stimBtnL, stimReverseR, stimReverseL, stimBtnMQ7R, stimBtnMQ7L, stimBtnVORPR, stimBtnVORPL,
                           stimReverseBtnVORPR, stimReverseBtnVORPL}) {
        const std::string name = b->objectName().toStdString();
        setButtonPicture(name, picturePath(name, false));
    }
    const QHash<QString, QWidget*> byName = host::widgetsByName(w_);
    for (const Slot& s : slots_) {
        QWidget* control = byName.value(QString::fromStdString(s.name));
        if (!control) continue;
        if (s.frameOfControl) {
            control = control->parentWidget();
            // An option frame's ON and OFF side by side: the column between the ears stays short.
            if (auto* box = control ? qobject_cast<QBoxLayout*>(control->layout()) : nullptr) {
                box->setDirection(QBoxLayout::LeftToRight);
                box->setContentsMargins(6, 2, 6, 2);
            }
        }
        // Placed already (also inside a box placed here).
        QWidget* frame = s.cell->parentWidget();
        if (!control || control == s.cell || (frame && frame->isAncestorOf(control))) continue;
        if (auto* group = qobject_cast<QGroupBox*>(control); group && s.name.rfind("taxRouting", 0) == 0) {
            // The ear's frame is titled already.
            group->setTitle(QString());
            group->setFlat(true);
        }
        auto* box = qobject_cast<QBoxLayout*>(s.cell->layout());
        // The control's own caption (an indicator's) comes with it.
        QWidget* own = byName.value(QString::fromStdString(s.name + "_caption"));
        for (QWidget* c : {control, own}) {
            if (!c) continue;
            if (QWidget* old = c->parentWidget(); old && old->layout()) old->layout()->removeWidget(c);
            c->setParent(s.cell);
            box->addWidget(c);
            c->show();
        }
        if (auto* l = s.cell->findChild<QLabel*>("slotCaption", Qt::FindDirectChildrenOnly); l && !l->text().isEmpty())
            l->setVisible(true);
    }
    // The TAX panel's routing box goes once it has given all its controls to the panels.
    if (QWidget* routing = byName.value("taxPanelRouting"))
        routing->setVisible(!routing->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    // The VORP tone lights beside their stimulus buttons (the panel exchanges the sides).
    for (auto [light, button] : {std::pair{"stimShapeR_1", stimReverseBtnVORPR}, std::pair{"stimShapeL_1", stimReverseBtnVORPL}}) {
        QWidget* l = byName.value(light);
        if (!l || !button || l->parentWidget() != button->parentWidget()) continue;
        const int dpi = button->logicalDpiX();
        l->move(button->x() + host::twipsToPixels(1200, dpi), button->y() + (button->height() - l->height()) / 2);
        l->raise();
    }
}

} // namespace zam::window
