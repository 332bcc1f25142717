/*
 * Builds the controls of the VORP page from the design table, sends their mouse and list events to
 * the panel, and serves the panel as the view through which it reads and changes controls by name.
 * Building comes before wiring, because the wiring finds the controls by the names recorded while
 * building. The design and the panel measure in twips and the widgets in pixels, so sizes and
 * positions are converted on the way in and out. Names not built here are looked up on the page
 * and then in the whole window, and remembered.
 */
#include "listening/vorp_panel_widgets.h"

#include "controls/morph_listbox.h"
#include "graphics/layout.h"
#include "host/helpers.h"
#include "host/widget_names.h"
#include "listening/vorp_panel_layout.h"
#include "listening/volume_bars.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace zam::listening {

namespace {

using K = VORPControlKind;

// A picture control: the picture stretched over the control, or its design drawing until a
// picture is given. Presses and releases go to the panel with x in pixels.
class PanelImage : public QWidget {
public:
    using Press = std::function<void(double x)>;
    PanelImage(K kind, QWidget* parent) : QWidget(parent), kind_(kind) {}
    // Only stores the picture; the caller asks for the repaint. A null picture brings the design
    // drawing back.
    void setPicture(const QImage& p) {
        picture_ = p;
        // Which picture it shows, for a look from outside (the cache's picture shares its key).
        setProperty("zamPictureKey", QVariant::fromValue<qint64>(p.cacheKey()));
    }
    Press onPress, onRelease;
    // A volume bar's mouse: 0 press, 1 move, 2 release; the button code (1 left, 2 right, 4
    // middle; on a move the buttons held) and y in pixels from the bar's top.
    std::function<void(int what, int16_t button, double y)> onBarMouse;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!picture_.isNull()) {
            p.drawImage(rect(), picture_);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp
        // and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        switch (kind_) {
        case K::Bar: {
            // A groove with a mark every five units.
            p.fillRect(rect(), palette().window());
            const double cx = width() / 2.0;
            p.setPen(QPen(QColor(120, 124, 130), 1));
            // Nine marks bound eight equal steps, inset two pixels at each end: a bar 104 pixels
            // high has them at 2, 14.5, 27 and so on to 102.
            for (int i = 0; i <= 8; ++i) {
                const double y = 2 + (height() - 4) * i / 8.0;
                p.drawLine(QPointF(1, y), QPointF(width() - 1, y));
            }
            p.setBrush(QColor(60, 64, 70));
            p.drawRoundedRect(QRectF(cx - 2, 1, 4, height() - 2), 2, 2);
            break;
        }
        case K::Knob: {
            QRadialGradient g(r.center(), r.width() / 2);
            g.setColorAt(0, QColor(250, 250, 250));
            g.setColorAt(1, QColor(150, 156, 166));
            p.setPen(QPen(QColor(70, 74, 80), 1));
            p.setBrush(g);
            p.drawEllipse(r);
            p.drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
            break;
        }
        default: {
            // The design's button face.
            QLinearGradient g(0, 0, 0, height());
            g.setColorAt(0, QColor(248, 248, 250));
            g.setColorAt(1, QColor(200, 204, 210));
            p.setPen(QPen(QColor(110, 116, 124), 1));
            p.setBrush(g);
            p.drawRoundedRect(r, 4, 4);
        }
        }
    }
    // A bar hears of every button, the other controls of the left one alone. The base handler is
    // not called, since it would ignore the event and the matching release would then go
    // elsewhere.
    void mousePressEvent(QMouseEvent* e) override {
        if (onBarMouse) onBarMouse(0, buttonCode(e->button()), e->position().y());
        if (e->button() == Qt::LeftButton && onPress) onPress(e->position().x());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // A move event has no single button of its own, so the set of held buttons is passed.
        if (onBarMouse) onBarMouse(1, buttonCode(e->buttons()), e->position().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onBarMouse) onBarMouse(2, buttonCode(e->button()), e->position().y());
        if (e->button() == Qt::LeftButton && onRelease) onRelease(e->position().x());
    }

private:
    // Takes a set, so one function serves single buttons and held combinations: left and right
    // together give 3.
    static int16_t buttonCode(Qt::MouseButtons b) {
        return static_cast<int16_t>((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0));
    }
    K kind_;
    QImage picture_;
};

// A caption over a button: its presses stand for presses on the button.
class PanelCaption : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onPress, onRelease;

protected:
    // Handling the press here, without QLabel's own handler, makes this caption receive the
    // release too, even if the pointer has left it by then.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onPress) onPress();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onRelease) onRelease();
    }
};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The trailing number of a design name ("VorpBtnImage_5": 5), -1 for none.
int indexOf(const std::string& name) {
    const auto u = name.rfind('_');
    if (u == std::string::npos || u + 1 >= name.size()) return -1;
    try {
        // stoi throws when no number follows or it is too large for an int, and both cases end as
        // -1.
        return std::stoi(name.substr(u + 1));
    } catch (...) {
        return -1;
    }
}

// Channel of a control name: 1 for the left ("...L", "...L_3"), 0 for the right.
int channelOf(const std::string& name) {
    // Cuts a numeric suffix before looking at the last letter: a name ending in "L_3" is judged by
    // its "L". The next line restores the full name when what follows the underscore is no number.
    std::string base = name.substr(0, name.rfind('_') == std::string::npos ? name.size() : name.rfind('_'));
    if (indexOf(name) < 0) base = name;
    return !base.empty() && base.back() == 'L' ? 1 : 0;
}

// With a start position of 0, rfind tests the beginning of the string only and does not search
// further.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

} // namespace

VORPPanelWidgets::VORPPanelWidgets(QWidget& page, VORPPanel& panel) : page_(&page), panel_(panel) {
    build();
    wire();
}

VORPPanelWidgets::~VORPPanelWidgets() {
    // Detaches only while the panel still uses this view, so that a view attached since then is
    // not cut off.
    if (panel_.view() == this) panel_.attach(nullptr, nullptr, nullptr);
    // The controls are the page's children: they go with it.
}

// Twips are 1440 to the inch, so 1500 of them make 100 pixels at 96 dpi. That resolution is
// assumed when there is no page to ask.
int VORPPanelWidgets::px(double t) const { return host::twipsToPixels(t, page_ ? page_->logicalDpiX() : 96); }
double VORPPanelWidgets::twips(double p) const { return host::pixelsToTwips(p, page_ ? page_->logicalDpiX() : 96); }

void VORPPanelWidgets::build() {
    QFont small = page_->font();
    small.setPointSizeF(8);
    for (const VORPControl& c : vorpPanelDesign()) {
        // A parent must stand before its children in the design: a child whose parent has not been
        // made yet is skipped.
        QWidget* parent = c.parent.empty() ? page_.data() : own_[c.parent].data();
        if (!parent) continue;
        QWidget* w = nullptr;
        switch (c.kind) {
        case K::Image:
        case K::Choice:
        case K::Bar:
        case K::Knob: w = new PanelImage(c.kind, parent); break;
        case K::Caption: {
            auto* l = new PanelCaption(q(c.caption), parent);
            l->setAlignment(Qt::AlignCenter);
            l->setFont(small);
            w = l;
            break;
        }
        case K::ChoiceCaption:
        case K::Heading: {
            auto* l = new QLabel(q(c.caption), parent);
            l->setAlignment(c.kind == K::Heading ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            if (c.kind == K::ChoiceCaption) {
                l->setIndent(8);
                // The words let the mouse through to the control beneath them, whereas a
                // PanelCaption takes the press itself and hands it on.
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            l->setFont(small);
            w = l;
            break;
        }
        case K::TextBox:
        case K::Label: {
            auto* l = new QLabel(q(c.caption), parent);
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            // Without a filled background the colour set in the palette would not be painted.
            l->setAutoFillBackground(true);
            QPalette pal = l->palette();
            pal.setColor(QPalette::Window, c.kind == K::TextBox ? QColor(255, 255, 255) : QColor(250, 250, 236));
            l->setPalette(pal);
            l->setAlignment(Qt::AlignCenter);
            if (c.kind == K::TextBox) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            w = l;
            break;
        }
        case K::List: {
            // Made at its design size: its surface is built once, for that size.
            auto* list = new controls::MorphListBox(parent, nullptr, true, QSize(px(c.width), px(c.height)));
            // The lists keep the order in which the panel fills them.
            list->model().setSorted(false);
            // The adapter belongs to this object, the list box to its parent widget. The panel
            // reaches the list through the adapter, by name.
            lists_[c.name] = std::make_unique<MorphVORPList>(list->model());
            w = list;
            break;
        }
        case K::Frame: {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::Box);
            f->setAutoFillBackground(true);
            w = f;
            break;
        }
        // Leaves the whole loop round, so such an entry gets no widget, no geometry and no place
        // in own_.
        default: continue; // the window's: the graphs and their companions
        }
        // A control without a name is still placed below, but cannot be looked up or wired later.
        if (!c.name.empty()) {
            w->setObjectName(q(c.name));
            own_[c.name] = w;
        }
        w->setGeometry(px(c.left), px(c.top), px(c.width), px(c.height));
        w->setVisible(c.visible);
        if (c.kind == K::Frame) w->raise();
    }
    // Captions lie over their buttons; the knobs over their bars.
    for (const VORPControl& c : vorpPanelDesign())
        if ((c.kind == K::Caption || c.kind == K::Knob) && own_[c.name]) own_[c.name]->raise();
    // A separate last pass: the frames must end up above the captions and knobs that the loop
    // before has just raised.
    for (const VORPControl& c : vorpPanelDesign())
        if (c.kind == K::Frame && own_[c.name]) own_[c.name]->raise();
}

// The name decides what a control does: its prefix selects the panel method, its trailing number
// the index, and its last letter the channel. The callbacks hold the panel by reference, and those
// that convert or measure also hold this object, so both must be there for as long as the controls
// can send events.
void VORPPanelWidgets::wire() {
    VORPPanel& p = panel_;
    // Gives null if the name belongs to another kind of widget. The branches below use the result
    // directly, so the design must give these prefixes a picture kind.
    auto image = [&](const std::string& n) { return dynamic_cast<PanelImage*>(own_[n].data()); };
    auto caption = [&](const std::string& n) { return dynamic_cast<PanelCaption*>(own_[n].data()); };
    for (const VORPControl& c : vorpPanelDesign()) {
        const std::string& n = c.name;
        const int i = indexOf(n), ch = channelOf(n);
        if (startsWith(n, "VorpBtnImage_")) {
            image(n)->onPress = [&p, i](double) { p.VORPButtonMouseDown(i); };
            image(n)->onRelease = [&p, i](double) { p.VORPButtonMouseUp(i); };
        } else if (startsWith(n, "VorpBtnLabel_")) {
            caption(n)->onPress = [&p, i] { p.VORPButtonMouseDown(i); };
            caption(n)->onRelease = [&p, i] { p.VORPButtonMouseUp(i); };
        } else if (startsWith(n, "outputButtonImg") || startsWith(n, "inputButtonImg") || n == "optionButtonImg") {
            // When neither flag is set the control is the option button, and the callbacks fall
            // through to the option methods.
            const bool output = startsWith(n, "output"), input = startsWith(n, "input");
            // Expects twips. The picture converts its pixel position first; the caption passes a
            // width that is in twips already.
            auto down = [this, &p, output, input, ch](double xTwips) {
                if (output) p.VORPOutputButtonMouseDown(ch, xTwips);
                else if (input) p.VORPInputButtonMouseDown(ch, xTwips);
                else p.VORPOptionButtonMouseDown(xTwips);
            };
            // A release carries no position, so the picture and the caption can share this
            // unchanged.
            auto up = [&p, output, input, ch] {
                if (output) p.VORPOutputButtonMouseUp(ch);
                else if (input) p.VORPInputButtonMouseUp(ch);
                else p.VORPOptionButtonMouseUp();
            };
            image(n)->onPress = [this, down](double x) { down(twips(x)); };
            image(n)->onRelease = [up](double) { up(); };
            // The caption stands for a press at half the button's width.
            std::string label = n;
            // Finds the caption that goes with the picture: "outputButtonImgL" leads to
            // "outputButtonLabelL". A button without a caption is simply left with its picture.
            label.replace(label.find("Img"), 3, "Label");
            if (PanelCaption* l = caption(label)) {
                // The width is read at the time of the press, so a button resized after wiring
                // still gets its middle.
                l->onPress = [this, down, n] { down(width(n) / 2.0); };
                l->onRelease = up;
            }
        } else if (c.kind == K::Choice) {
            const bool output = startsWith(n, "output"), input = startsWith(n, "input");
            // The trailing number tells which choice was pressed; the channel matters for the
            // output and input choices only.
            image(n)->onPress = [&p, output, input, i, ch](double) {
                if (output) p.VORPOutputChoiceMouseDown(i, ch);
                else if (input) p.VORPInputChoiceMouseDown(i, ch);
                else p.VORPOptionChoiceMouseDown(i);
            };
            image(n)->onRelease = [&p, output, input, i, ch](double) {
                if (output) p.VORPOutputChoiceMouseUp(i, ch);
                else if (input) p.VORPInputChoiceMouseUp(i, ch);
                else p.VORPOptionChoiceMouseUp(i);
            };
        } else if (startsWith(n, "volumeBarImg_")) {
            const auto bar = static_cast<int16_t>(i);
            image(n)->onBarMouse = [this, &p, bar](int what, int16_t button, double y) {
                // Mouse positions arrive in pixels and the bar code gets twips: 40 pixels are 600
                // twips at 96 dpi.
                const auto t = static_cast<float>(twips(y));
                if (what == 0) volumeBarImg_MouseDown(p, bar, button, 0, 0, t);
                else if (what == 1) volumeBarImg_MouseMove(p, bar, button, 0, 0, t);
                else volumeBarImg_MouseUp(p, bar, button, 0, 0, t);
            };
        } else if (c.kind == K::List) {
            // The unchecked cast relies on build(), which makes nothing but a MorphListBox for a
            // List entry.
            auto* list = static_cast<controls::MorphListBox*>(own_[n].data());
            if (n == "vorpFrequencyList") {
                // Naming the list as context ends the connection when the list is destroyed.
                QObject::connect(list, &controls::MorphListBox::Click, list, [&p] { p.vorpFrequencyListClick(); });
                QObject::connect(list, &controls::MorphListBox::MouseWheel, list, [&p](int d) { p.vorpFrequencyListWheel(d); });
            } else {
                // Every list but the frequency list is treated as a level list, with its channel
                // taken from the name.
                QObject::connect(list, &controls::MorphListBox::Click, list, [&p, ch] { p.vorpAmpListClick(ch); });
                QObject::connect(list, &controls::MorphListBox::MouseWheel, list, [&p, ch](int d) { p.vorpAmpListWheel(ch, d); });
            }
        }
    }
}

// Looks among the built controls first, then among earlier finds, then on the page and last in the
// window. A name present in own_ ends the search there, whatever it holds.
QWidget* VORPPanelWidgets::control(const std::string& name) const {
    if (!page_) return nullptr;
    if (auto it = own_.find(name); it != own_.end()) return it->second.data();
    const QString n = q(name);
    // An earlier find counts only while the widget still bears the name; otherwise the search is
    // made again.
    if (auto it = found_.find(name); it != found_.end() && it->second && it->second->objectName() == n)
        return it->second.data();
    QWidget* w = page_->findChild<QWidget*>(n);
    if (QWidget* top = page_->window(); !w && top && top != page_) w = top->findChild<QWidget*>(n);
    // Failed searches are not remembered, so a control created later can still be found.
    if (w) found_[name] = w;
    return w;
}

bool VORPPanelWidgets::has(const std::string& name) const { return control(name) != nullptr; }

void VORPPanelWidgets::setPicture(const std::string& name, const QImage& picture) {
    if (auto* image = dynamic_cast<PanelImage*>(control(name))) {
        image->setPicture(picture);
        // Schedules the painting, so several pictures set in a row are drawn together; redraw() is
        // there for drawing at once.
        image->update();
    } else if (auto* label = qobject_cast<QLabel*>(control(name))) {
        // A picture control elsewhere on the window (a stimulus button).
        label->setPixmap(QPixmap::fromImage(picture));
    }
}

void VORPPanelWidgets::setText(const std::string& name, const std::string& text) {
    // Names that are missing or belong to something other than a label are ignored.
    if (auto* l = qobject_cast<QLabel*>(control(name))) l->setText(q(text));
}

// A missing control gives 0 here and in the other measures below, the same as a real 0; has()
// tells the two apart.
int32_t VORPPanelWidgets::left(const std::string& name) const {
    QWidget* w = control(name);
    return w ? static_cast<int32_t>(twips(w->x())) : 0;
}

void VORPPanelWidgets::setLeft(const std::string& name, int32_t t) {
    QWidget* w = control(name);
    if (!w) return;
    // The shift must be taken before the move, or it would come out as 0. At 96 dpi, going from
    // pixel 100 to 1800 twips (pixel 120) shifts a follower from 40 to 60.
    const int dx = px(t) - w->x();
    w->move(px(t), w->y());
    // What stands beside a graph (its level scale) moves with it: only children that carry the
    // mark are asked its value (a property read by name searches the class's properties first).
    if (QWidget* parent = w->parentWidget())
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->dynamicPropertyNames().contains("zamFollows") && child->property("zamFollows").toString() == q(name))
                child->move(child->x() + dx, child->y());
}

int32_t VORPPanelWidgets::top(const std::string& name) const {
    QWidget* w = control(name);
    return w ? static_cast<int32_t>(twips(w->y())) : 0;
}
int32_t VORPPanelWidgets::width(const std::string& name) const {
    QWidget* w = control(name);
    return w ? static_cast<int32_t>(twips(w->width())) : 0;
}
int32_t VORPPanelWidgets::height(const std::string& name) const {
    QWidget* w = control(name);
    return w ? static_cast<int32_t>(twips(w->height())) : 0;
}

void VORPPanelWidgets::setKnobTop(const std::string& name, int32_t t) {
    if (QWidget* w = control(name)) w->move(w->x(), px(t));
}

// Only the height changes. Children keep their places and are clipped at the frame's edge, so a
// growing frame uncovers them from the top.
void VORPPanelWidgets::setFrameHeight(const std::string& name, int32_t t) {
    if (QWidget* w = control(name)) w->resize(w->width(), px(t));
}

bool VORPPanelWidgets::frameVisible(const std::string& name) const {
    QWidget* w = control(name);
    // Asks whether the frame would show if the page did, so an open frame still counts while its
    // page is hidden.
    return w && page_ && w->isVisibleTo(page_);
}

// Sight is brought only to a frame that is hidden now and lies directly on the page, since its
// position is then in page coordinates. The larger of the present and the design height is used: a
// frame rolled up to 10 pixels with a design height of 150 asks for 150.
void VORPPanelWidgets::setFrameVisible(const std::string& name, bool visible) {
    QWidget* w = control(name);
    if (!w) return;
    // The page comes to the list before it unrolls: its full height is the design's.
    if (visible && !w->isVisibleTo(page_) && bringIntoSight && w->parentWidget() == page_)
        if (const VORPControl* c = vorpDesignControl(name))
            bringIntoSight(QRect(w->pos(), QSize(w->width(), std::max(w->height(), px(c->height)))));
    w->setVisible(visible);
    // Puts the frame above siblings that have been raised since it was last shown.
    if (visible) w->raise();
}

void VORPPanelWidgets::redraw(const std::string& name) {
    // Paints immediately, so a step of an animation shows even while the event loop is held up.
    // Hidden controls are passed over.
    if (QWidget* w = control(name); w && w->isVisible()) w->repaint();
}

// Covers the lists built here only, and gives null for any other name.
VORPList* VORPPanelWidgets::list(const std::string& name) {
    auto it = lists_.find(name);
    return it == lists_.end() ? nullptr : it->second.get();
}

void VORPPanelWidgets::setEllipticRegion(const std::string& name) {
    if (QWidget* w = control(name)) graphics::setEllipticWindowRegion(*w);
}

void VORPPanelWidgets::shapeControls(const std::vector<std::pair<std::string, int>>& controls) {
    if (!page_) return;
    // Most of these are on other pages: the page's names and then the window's, indexed once,
    // in place of a search of the whole window for each.
    QHash<QString, QWidget*> byName = host::widgetsByName(*page_);
    // The window's names only fill gaps: where both have a name, the page's widget wins, the same
    // order as in control().
    if (QWidget* top = page_->window(); top && top != page_) {
        const QHash<QString, QWidget*> window = host::widgetsByName(*top);
        for (auto it = window.begin(); it != window.end(); ++it)
            if (!byName.contains(it.key())) byName.insert(it.key(), it.value());
    }
    std::vector<std::pair<QWidget*, int>> found;
    // Controls taken from the index are put into found_ as well, which spares control() the search
    // later on.
    for (const auto& [name, r] : controls) {
        QWidget* w = nullptr;
        if (auto it = own_.find(name); it != own_.end()) w = it->second.data();
        else if ((w = byName.value(q(name)))) found_[name] = w;
        // A missing control goes in as null with its number, so the result has one entry for each
        // request, in the same order.
        found.emplace_back(w, r);
    }
    graphics::shapeMainFormControls(found);
}

} // namespace zam::listening
