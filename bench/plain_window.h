/*
 * Copies a live main window in two passes joined by plain value structs. readWindow() walks the
 * menus, toolbar, status bar and central widget into a PlainWindowTree, with readWidget() and
 * readChildren() calling each other down the nesting. Layouts refer to widgets by their index in
 * the owner's child list, so build() must create the children in the order they were read before
 * buildLayout() places them. buildPlainWindow() works from the tree and uses the window's widget
 * pointers just as map keys, so one tree can serve repeated builds. The window has to be laid out
 * before it is read, because its current sizes and positions are recorded.
 */
#pragma once
// A plain-Qt copy of a main window: the same widget tree built from stock Qt widgets, as a
// plain Qt program would build that window. The tree is read from the window once (its
// classes, texts, items, pictures, sizes, layouts and nesting), so the copy follows the window
// as controls are added; building the copy is then only Qt's own work. Stock classes are
// copied as they are; the window's grids become tables with the same cells; the widgets that
// draw themselves (the graphs, the panels' pictures) become labels showing a picture of their
// size; the menus, the toolbar and the status bar are copied with their items.
#include "controls/morph_listbox.h"
#include "graphics/graph_widget.h"
#include "window/flex_grid_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace zam::bench {

// The kinds of control the copy builds, by the stock class it uses.
enum class Kind { Container, Frame, GroupBox, Label, Picture, CheckBox, RadioButton, PushButton, ToolButton,
                  ComboBox, List, Table, LineEdit, TextEdit, SpinBox, Slider, ScrollBar, Tabs };

// The enum value is the index into this table, so both lists must keep the same order and length:
// Kind::Label is 3 and gives "labels". A kind added in the middle of the enum needs its name at
// the same place here.
inline const char* kindName(Kind k) {
    static const char* const names[] = {"containers", "frames", "group_boxes", "labels", "pictures", "check_boxes",
                                        "radio_buttons", "push_buttons", "tool_buttons", "combo_boxes", "lists",
                                        "tables", "line_edits", "text_edits", "spin_boxes", "sliders", "scroll_bars",
                                        "tab_widgets"};
    return names[int(k)];
}

// Declared ahead because widgets and layout items point to layouts while a layout holds items;
// shared_ptr accepts the incomplete type.
struct PlainLayout;

// One flat record for the different kinds, so some fields change meaning with `kind`: `checked` is
// a button's state or a tab widget's document mode, and `current` is the selected entry of a combo
// box or the current tab.
struct PlainWidget {
    Kind kind = Kind::Container;
    // Identity of the widget that was read; build() uses it as the key in PlainMap and does not
    // follow it.
    const QWidget* source = nullptr;
    QString text, name;
    QStringList items;
    QImage picture;
    QRect geometry;
    QSize minimum, maximum, hint;
    QSizePolicy policy;
    // Empty when the widget has no font of its own, so that the copy inherits from its parent as
    // the source does. The palette follows the same rule.
    std::optional<QFont> font;
    std::optional<QPalette> palette;
    bool hidden = false, disabled = false, checked = false, autoFill = false;
    int frameShape = 0, frameShadow = 0, alignment = 0, current = -1;
    int adjustPolicy = -1, contentsLength = 0;
    Qt::Orientation orientation = Qt::Horizontal;
    // For a table, `items` holds the cell texts row by row, rows * cols of them, and the two
    // vectors hold pixel sizes.
    int rows = 0, cols = 0;
    std::vector<int> colWidths, rowHeights;
    std::shared_ptr<PlainLayout> layout;
    std::vector<PlainWidget> children; // in the layout's order first, then the placed ones
    std::vector<QString> tabTexts;     // Tabs: children[0..pages) are the pages
};

// Stands for a widget, a nested layout or a spacer. buildLayout() tests in that order: `widget` of
// 0 or more wins, then a set `layout`, and what remains is a spacer.
struct PlainLayoutItem {
    int widget = -1; // index into the owner's children
    std::shared_ptr<PlainLayout> layout;
    QSize spacer;
    QSizePolicy spacerPolicy;
    // The cell and span matter to grids and `stretch` to boxes; `alignment` holds Qt::Alignment
    // bits for either.
    int row = 0, col = 0, rowSpan = 1, colSpan = 1, stretch = 0, alignment = 0;
};

// Describes a grid or a box layout. A layout of some other class leaves `grid` false and
// `direction` at its default, so it is rebuilt as a top-to-bottom box.
struct PlainLayout {
    bool grid = false;
    QBoxLayout::Direction direction = QBoxLayout::TopToBottom;
    QMargins margins;
    // A negative spacing means none was set; buildLayout() then leaves the value alone and the
    // style decides.
    int spacing = -1, hSpacing = -1, vSpacing = -1;
    std::vector<PlainLayoutItem> items;
    std::vector<std::pair<int, int>> rowStretch, colStretch, colMinimum;
};

// An entry of a menu, the menu bar or the toolbar. `menu` is filled both for a submenu (`isMenu`)
// and for a toolbar button with a drop-down (`toolButton`).
struct PlainAction {
    QString text;
    bool separator = false, visible = true, checkable = false;
    QKeySequence shortcut;
    QImage icon;
    std::vector<PlainAction> menu; // a submenu's items
    bool isMenu = false, toolButton = false;
};

// Owns its texts, images and nested records by value; the window's widgets are referred to just
// through PlainWidget::source.
struct PlainWindowTree {
    QString title;
    QFont font;
    QSize size;
    std::vector<PlainAction> menuBar;
    std::vector<PlainAction> toolbar;
    QSize iconSize;
    std::vector<PlainWidget> statusWidgets;
    PlainWidget central;
    std::map<std::string, int> counts; // controls by kind, as read from the window
};

namespace detail {

// Qt sets this attribute when a font was given to the widget itself, which tells it apart from a
// font inherited from the parent.
inline bool ownFont(const QWidget* w) { return w->testAttribute(Qt::WA_SetFont); }

// The first match wins, so derived classes come before their bases. Labels, item views and text
// edits are all QFrames in Qt, and testing QFrame earlier would turn them into empty frames. The
// program's own classes are asked for first, before a stock base can claim them.
inline Kind kindOf(const QWidget* w) {
    if (dynamic_cast<const window::FlexGridView*>(w)) return Kind::Table;
    if (dynamic_cast<const graphics::GraphWidget*>(w)) return Kind::Picture;
    if (dynamic_cast<const controls::MorphListBox*>(w)) return Kind::List;
    if (qobject_cast<const QTabWidget*>(w)) return Kind::Tabs;
    if (qobject_cast<const QCheckBox*>(w)) return Kind::CheckBox;
    if (qobject_cast<const QRadioButton*>(w)) return Kind::RadioButton;
    if (qobject_cast<const QPushButton*>(w)) return Kind::PushButton;
    if (qobject_cast<const QToolButton*>(w)) return Kind::ToolButton;
    if (qobject_cast<const QComboBox*>(w)) return Kind::ComboBox;
    if (qobject_cast<const QAbstractItemView*>(w)) return Kind::List;
    if (qobject_cast<const QLineEdit*>(w)) return Kind::LineEdit;
    if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) return Kind::TextEdit;
    if (qobject_cast<const QAbstractSpinBox*>(w)) return Kind::SpinBox;
    // QScrollBar derives from QAbstractSlider, so it must be tested before the slider.
    if (qobject_cast<const QScrollBar*>(w)) return Kind::ScrollBar;
    if (qobject_cast<const QAbstractSlider*>(w)) return Kind::Slider;
    // A label that shows a pixmap counts as a picture, so that its image is copied instead of its
    // text.
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->pixmap().isNull() ? Kind::Label : Kind::Picture;
    if (qobject_cast<const QGroupBox*>(w)) return Kind::GroupBox;
    if (qobject_cast<const QFrame*>(w)) return Kind::Frame;
    // A class of the program's own that draws itself and holds no controls: a picture.
    if (typeid(*w) != typeid(QWidget) && w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        return Kind::Picture;
    // What is left is a bare QWidget, or a class of the program's own that has child widgets to
    // copy.
    return Kind::Container;
}

// Kinds whose child widgets are copied one by one. The others, such as combo boxes and lists,
// create their inner parts when the stock widget is built, so copying those would double them; tab
// widgets treat their pages separately.
inline bool holdsChildren(Kind k) {
    return k == Kind::Container || k == Kind::Frame || k == Kind::GroupBox;
}

inline std::shared_ptr<PlainLayout> readLayout(const QLayout* l, const std::vector<const QWidget*>& children,
                                               std::vector<bool>& inLayout);

// Needed ahead of readChildren(), since the two recurse into each other.
inline PlainWidget readWidget(const QWidget* w, std::map<std::string, int>& counts);

// Fills the children and the layout of `out`. Windows parented to `w`, such as dialogs, are left
// out, and so is whatever `skip` names.
inline void readChildren(const QWidget* w, PlainWidget& out, std::map<std::string, int>& counts,
                         const std::vector<const QWidget*>& skip = {}) {
    // The position in this vector is the index that layout items store, and out.children is filled
    // in the same order. Filtering or sorting one without the other would put widgets in the wrong
    // cells.
    std::vector<const QWidget*> children;
    for (const QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow() && std::find(skip.begin(), skip.end(), c) == skip.end()) children.push_back(c);
    // readLayout() sets the flag of each child it meets, nested layouts included.
    std::vector<bool> inLayout(children.size(), false);
    if (w->layout()) out.layout = readLayout(w->layout(), children, inLayout);
    for (const QWidget* c : children) {
        out.children.push_back(readWidget(c, counts));
        (void)c;
    }
    // A child placed by a layout loses its recorded geometry: a default QRect is invalid, so
    // build() skips setGeometry() and leaves the place to the layout. Children outside the layout
    // keep their position.
    for (size_t i = 0; i < children.size(); ++i)
        if (inLayout[i]) out.children[i].geometry = QRect();
}

inline std::shared_ptr<PlainLayout> readLayout(const QLayout* l, const std::vector<const QWidget*>& children,
                                               std::vector<bool>& inLayout) {
    auto out = std::make_shared<PlainLayout>();
    out->margins = l->contentsMargins();
    out->spacing = l->spacing();
    const auto* grid = qobject_cast<const QGridLayout*>(l);
    if (const auto* box = qobject_cast<const QBoxLayout*>(l)) out->direction = box->direction();
    if (grid) {
        out->grid = true;
        out->hSpacing = grid->horizontalSpacing();
        out->vSpacing = grid->verticalSpacing();
        // Zero stretches and minimum widths are Qt's defaults, so just the others are stored, as
        // pairs of index and value: stretches of 0, 0 and 2 become the single pair {2, 2}.
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->rowStretch(r)) out->rowStretch.push_back({r, grid->rowStretch(r)});
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->columnStretch(c)) out->colStretch.push_back({c, grid->columnStretch(c)});
            if (grid->columnMinimumWidth(c)) out->colMinimum.push_back({c, grid->columnMinimumWidth(c)});
        }
    }
    const auto* box = qobject_cast<const QBoxLayout*>(l);
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem* item = l->itemAt(i);
        PlainLayoutItem p;
        p.alignment = int(item->alignment());
        // Grid items are asked for their cell by item index; the spans come back with it, so a
        // control across three columns keeps colSpan 3.
        if (grid) grid->getItemPosition(i, &p.row, &p.col, &p.rowSpan, &p.colSpan);
        if (box) p.stretch = box->stretch(i);
        if (QWidget* w = item->widget()) {
            const auto at = std::find(children.begin(), children.end(), w);
            if (at == children.end()) continue; // not this widget's child
            p.widget = int(at - children.begin());
            inLayout[size_t(p.widget)] = true;
        } else if (QLayout* sub = item->layout()) {
            // Widgets inside a nested layout are still children of the same widget, so the same
            // child list and flags are passed down.
            p.layout = readLayout(sub, children, inLayout);
        } else if (QSpacerItem* s = item->spacerItem()) {
            p.spacer = s->sizeHint();
            p.spacerPolicy = s->sizePolicy();
        } else {
            // An item that is neither widget, layout nor spacer has nothing to copy and is
            // dropped.
            continue;
        }
        out->items.push_back(p);
    }
    return out;
}

// Raises each side to at least 1 pixel, so 0 x 30 becomes 1 x 30, because a QImage without area is
// null. The fill is needed because new image memory is uninitialised.
inline QImage sizedPicture(QSize size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Records what widgets have in common, then the content that belongs to the kind, and last the
// children. The count goes up by one per widget visited, so a single call on the central widget
// counts its whole tree.
inline PlainWidget readWidget(const QWidget* w, std::map<std::string, int>& counts) {
    PlainWidget out;
    out.source = w;
    out.kind = kindOf(w);
    ++counts[kindName(out.kind)];
    out.name = w->objectName();
    out.geometry = w->geometry();
    out.minimum = w->minimumSize();
    out.maximum = w->maximumSize();
    out.policy = w->sizePolicy();
    if (ownFont(w)) out.font = w->font();
    if (w->testAttribute(Qt::WA_SetPalette)) out.palette = w->palette();
    out.autoFill = w->autoFillBackground();
    // isHidden() is true for a widget that was hidden itself, not for one that is out of sight
    // because its parent is.
    out.hidden = w->isHidden();
    // isEnabled() is also false below a disabled parent, so the children of a disabled group are
    // recorded as disabled too.
    out.disabled = !w->isEnabled();
    if (auto* f = qobject_cast<const QFrame*>(w)) {
        out.frameShape = f->frameShape();
        out.frameShadow = f->frameShadow();
    }
    switch (out.kind) {
    case Kind::Label: {
        auto* l = static_cast<const QLabel*>(w);
        out.text = l->text();
        out.alignment = int(l->alignment());
        break;
    }
    case Kind::Picture:
        // A label gives its real pixmap; a widget that draws itself is replaced by a white image
        // of its current size, which is why the window must be laid out first.
        if (auto* l = qobject_cast<const QLabel*>(w)) out.picture = l->pixmap().toImage();
        else out.picture = sizedPicture(w->size());
        break;
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::PushButton:
    case Kind::ToolButton: {
        auto* b = static_cast<const QAbstractButton*>(w);
        out.text = b->text();
        out.checked = b->isChecked();
        // The icon is rendered at the button's own icon size, so the copy holds one fixed image.
        if (!b->icon().isNull()) out.picture = b->icon().pixmap(b->iconSize()).toImage();
        break;
    }
    case Kind::ComboBox: {
        auto* c = static_cast<const QComboBox*>(w);
        for (int i = 0; i < c->count(); ++i) out.items << c->itemText(i);
        out.current = c->currentIndex();
        out.adjustPolicy = c->sizeAdjustPolicy();
        out.contentsLength = c->minimumContentsLength();
        break;
    }
    case Kind::List:
        if (auto* m = dynamic_cast<const controls::MorphListBox*>(w))
            for (int32_t i = 0; i < m->model().ListCount(); ++i) out.items << QString::fromStdString(m->model().List(i));
        // A stock view is read through its model: the display text of column 0 for each top-level
        // row.
        if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model())
            for (int i = 0; i < v->model()->rowCount(); ++i) out.items << v->model()->index(i, 0).data().toString();
        break;
    case Kind::Table: {
        auto* g = const_cast<window::FlexGridView*>(static_cast<const window::FlexGridView*>(w));
        auto& m = g->model();
        // build() fixes the table's size to this hint, in place of the minimum and maximum sizes
        // that other kinds copy.
        out.hint = g->sizeHint();
        out.rows = m.Rows();
        out.cols = m.Cols();
        for (int c = 0; c < out.cols; ++c) out.colWidths.push_back(g->pixels(m.ColWidth(c)));
        for (int r = 0; r < out.rows; ++r) out.rowHeights.push_back(g->pixels(m.RowHeight(r)));
        // Row by row, so cell (r, c) stands at r * cols + c: with 4 columns, row 2 and column 1 is
        // item 9. build() reads it back with the same formula.
        for (int r = 0; r < out.rows; ++r)
            for (int c = 0; c < out.cols; ++c) out.items << QString::fromStdString(m.TextMatrix(r, c));
        break;
    }
    case Kind::LineEdit: out.text = static_cast<const QLineEdit*>(w)->text(); break;
    case Kind::TextEdit:
        if (auto* t = qobject_cast<const QTextEdit*>(w)) out.text = t->toPlainText();
        break;
    case Kind::ScrollBar:
    case Kind::Slider: out.orientation = static_cast<const QAbstractSlider*>(w)->orientation(); break;
    case Kind::GroupBox: out.text = static_cast<const QGroupBox*>(w)->title(); break;
    case Kind::Tabs: {
        auto* t = static_cast<const QTabWidget*>(w);
        out.current = t->currentIndex();
        out.checked = t->documentMode();
        for (int i = 0; i < t->count(); ++i) {
            out.tabTexts.push_back(t->tabText(i));
            // Counted on top of the page's own kind, so a page that is a bare QWidget adds to both
            // "tab_pages" and "containers".
            ++counts["tab_pages"];
            PlainWidget page = readWidget(t->widget(i), counts);
            // The tab widget hides the pages that are not current. Copying that state would hide
            // them explicitly in the copy, where its own tab widget has to manage them.
            page.hidden = false;
            out.children.push_back(std::move(page));
        }
        // What lies over the tabs besides the bar and the pages' stack.
        std::vector<const QWidget*> skip{t->tabBar()};
        // A page's parent is the tab widget's inner stack. Skipping it keeps the pages from being
        // read a second time; without pages there is no widget(0) to ask.
        if (t->widget(0)) skip.push_back(t->widget(0)->parentWidget());
        PlainWidget rest;
        readChildren(w, rest, counts, skip);
        // These follow the pages in `children`; build() tells the two apart by the number of tab
        // texts.
        for (auto& c : rest.children) out.children.push_back(std::move(c));
        break;
    }
    default: break;
    }
    if (holdsChildren(out.kind)) readChildren(w, out, counts);
    return out;
}

// Works for a menu bar and a menu alike, as both list their entries through actions(). A submenu
// takes its text from the menu's title and is read recursively.
inline void readActions(const QWidget* in, std::vector<PlainAction>& out) {
    for (QAction* a : in->actions()) {
        PlainAction p;
        p.text = a->text();
        p.separator = a->isSeparator();
        p.visible = a->isVisible();
        p.checkable = a->isCheckable();
        p.shortcut = a->shortcut();
        if (QMenu* m = a->menu()) {
            p.isMenu = true;
            p.text = m->title();
            readActions(m, p.menu);
        }
        out.push_back(std::move(p));
    }
}

// Expects the widgets in `children` to exist already, in the order the layout's indexes assume.
// Nested layouts are built with a null owner, because addLayout() hands them to the outer layout;
// just the outermost one is installed on a widget.
inline QLayout* buildLayout(const PlainLayout& d, QWidget* owner, const std::vector<QWidget*>& children) {
    QLayout* made;
    if (d.grid) {
        auto* g = new QGridLayout;
        // -1 stands for unset, so the new grid keeps the spacing of its style.
        if (d.hSpacing >= 0) g->setHorizontalSpacing(d.hSpacing);
        if (d.vSpacing >= 0) g->setVerticalSpacing(d.vSpacing);
        for (auto [r, s] : d.rowStretch) g->setRowStretch(r, s);
        for (auto [c, s] : d.colStretch) g->setColumnStretch(c, s);
        for (auto [c, m] : d.colMinimum) g->setColumnMinimumWidth(c, m);
        for (const auto& i : d.items) {
            const auto align = Qt::Alignment(i.alignment);
            if (i.widget >= 0) g->addWidget(children[size_t(i.widget)], i.row, i.col, i.rowSpan, i.colSpan, align);
            else if (i.layout) g->addLayout(buildLayout(*i.layout, nullptr, children), i.row, i.col, i.rowSpan, i.colSpan, align);
            else g->addItem(new QSpacerItem(i.spacer.width(), i.spacer.height(), i.spacerPolicy.horizontalPolicy(),
                                            i.spacerPolicy.verticalPolicy()), i.row, i.col, i.rowSpan, i.colSpan, align);
        }
        made = g;
    } else {
        auto* b = new QBoxLayout(d.direction);
        for (const auto& i : d.items) {
            if (i.widget >= 0) b->addWidget(children[size_t(i.widget)], i.stretch, Qt::Alignment(i.alignment));
            else if (i.layout) b->addLayout(buildLayout(*i.layout, nullptr, children), i.stretch);
            else b->addSpacerItem(new QSpacerItem(i.spacer.width(), i.spacer.height(), i.spacerPolicy.horizontalPolicy(),
                                                  i.spacerPolicy.verticalPolicy()));
        }
        made = b;
    }
    made->setContentsMargins(d.margins);
    // A grid has had its horizontal and vertical spacing set separately above; one common value
    // here would overwrite both.
    if (d.spacing >= 0 && !d.grid) made->setSpacing(d.spacing);
    if (owner) owner->setLayout(made);
    return made;
}

} // namespace detail

// Reads the window's tree; the window is shown and laid out.
inline PlainWindowTree readWindow(const QMainWindow& w) {
    PlainWindowTree t;
    t.title = w.windowTitle();
    t.font = w.font();
    t.size = w.size();
    // menuBar() creates an empty bar when the window has none, so there is a widget to read in
    // that case too.
    detail::readActions(w.menuBar(), t.menuBar);
    // Takes the first toolbar that is a direct child of the window; further ones are not read.
    if (const auto* bar = w.findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        t.iconSize = bar->iconSize();
        for (QAction* a : bar->actions()) {
            PlainAction p;
            p.text = a->text();
            p.separator = a->isSeparator();
            p.visible = a->isVisible();
            p.checkable = a->isCheckable();
            // A button with its own menu is described from the button, whose text and icon may
            // differ from the action's. Other entries need just the action.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)); button && button->menu()) {
                p.toolButton = true;
                p.text = button->text();
                p.icon = button->icon().pixmap(bar->iconSize()).toImage();
                detail::readActions(button->menu(), p.menu);
            } else if (!a->icon().isNull()) {
                p.icon = a->icon().pixmap(bar->iconSize()).toImage();
            }
            // Separators are not counted, but hidden entries are.
            if (!p.separator) ++t.counts["toolbar_buttons"];
            t.toolbar.push_back(std::move(p));
        }
        ++t.counts["toolbars"];
    }
    if (const QStatusBar* s = w.statusBar()) {
        // The status bar has helper children such as the size grip, so just its labels are taken.
        for (const QWidget* c : s->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<const QLabel*>(c)) t.statusWidgets.push_back(detail::readWidget(c, t.counts));
        ++t.counts["status_bars"];
    }
    int menus = 0;
    // A std::function, because a lambda assigned to auto could not call itself. Submenus count as
    // well: a File menu with one submenu makes 2. Menus of toolbar buttons are not in this figure,
    // as the walk starts from the menu bar.
    std::function<void(const std::vector<PlainAction>&)> countMenus = [&](const std::vector<PlainAction>& a) {
        for (const auto& p : a)
            if (p.isMenu) ++menus, countMenus(p.menu);
    };
    countMenus(t.menuBar);
    t.counts["menus"] = menus;
    t.central = detail::readWidget(w.centralWidget(), t.counts);
    return t;
}

// The copy's widgets, by the window's widgets they copy.
using PlainMap = std::map<const QWidget*, QWidget*>;

namespace detail {

// Takes a QWidget so that one function fills menu bars, menus and submenus. The new menus and
// actions are parented to the widget they are added to, which deletes them with it.
inline void fillMenu(QWidget* menuOrBar, const std::vector<PlainAction>& items) {
    for (const auto& p : items) {
        QAction* a;
        if (p.isMenu) {
            auto* m = new QMenu(p.text, menuOrBar);
            fillMenu(m, p.menu);
            // A submenu appears in its parent through its menuAction(), so hiding the entry below
            // works the same way for submenus and plain items.
            a = m->menuAction();
            menuOrBar->addAction(a);
        } else {
            a = new QAction(p.text, menuOrBar);
            a->setSeparator(p.separator);
            a->setCheckable(p.checkable);
            if (!p.shortcut.isEmpty()) a->setShortcut(p.shortcut);
            menuOrBar->addAction(a);
        }
        if (!p.visible) a->setVisible(false);
    }
}

// `tabs`: the page goes on this tab widget before its children are built, as a program
// building its pages in place does.
inline QWidget* build(const PlainWidget& d, QWidget* parent, PlainMap& map, QTabWidget* tabs = nullptr,
                      const QString& tabText = {}) {
    QWidget* w = nullptr;
    switch (d.kind) {
    case Kind::Container: w = new QWidget(parent); break;
    case Kind::Frame: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Shape(d.frameShape));
        f->setFrameShadow(QFrame::Shadow(d.frameShadow));
        w = f;
        break;
    }
    case Kind::GroupBox: w = new QGroupBox(d.text, parent); break;
    case Kind::Label: {
        auto* l = new QLabel(d.text, parent);
        l->setAlignment(Qt::Alignment(d.alignment));
        l->setFrameShape(QFrame::Shape(d.frameShape));
        w = l;
        break;
    }
    case Kind::Picture: {
        auto* l = new QLabel(parent);
        l->setPixmap(QPixmap::fromImage(d.picture));
        w = l;
        break;
    }
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::PushButton:
    case Kind::ToolButton: {
        // The casts give the branches a common pointer type. QToolButton has no constructor taking
        // a text, so its text is set afterwards.
        QAbstractButton* b = d.kind == Kind::CheckBox      ? static_cast<QAbstractButton*>(new QCheckBox(d.text, parent))
                             : d.kind == Kind::RadioButton ? static_cast<QAbstractButton*>(new QRadioButton(d.text, parent))
                             : d.kind == Kind::PushButton  ? static_cast<QAbstractButton*>(new QPushButton(d.text, parent))
                                                           : static_cast<QAbstractButton*>(new QToolButton(parent));
        if (d.kind == Kind::ToolButton) b->setText(d.text);
        if (!d.picture.isNull()) b->setIcon(QIcon(QPixmap::fromImage(d.picture)));
        if (d.checked) {
            // setChecked() has no effect on a button that is not checkable, so this must come
            // first; push and tool buttons are not checkable by default.
            b->setCheckable(true);
            b->setChecked(true);
        }
        w = b;
        break;
    }
    case Kind::ComboBox: {
        auto* c = new QComboBox(parent);
        if (d.adjustPolicy != c->sizeAdjustPolicy()) c->setSizeAdjustPolicy(QComboBox::SizeAdjustPolicy(d.adjustPolicy));
        if (d.contentsLength) c->setMinimumContentsLength(d.contentsLength);
        c->addItems(d.items);
        // Comes after the items, since adding them to an empty combo box selects the first; an
        // index of -1 restores an empty selection.
        c->setCurrentIndex(d.current);
        w = c;
        break;
    }
    case Kind::List: {
        auto* l = new QListWidget(parent);
        l->addItems(d.items);
        w = l;
        break;
    }
    case Kind::Table: {
        auto* t = new QTableWidget(d.rows, d.cols, parent);
        t->setFixedSize(d.hint); // the grid's own size, as its layout places it
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        for (int c = 0; c < d.cols; ++c) t->setColumnWidth(c, d.colWidths[size_t(c)]);
        for (int r = 0; r < d.rows; ++r) t->setRowHeight(r, d.rowHeights[size_t(r)]);
        // Empty cells get no item, which QTableWidget allows, so a sparse grid costs fewer
        // objects.
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.cols; ++c)
                if (const QString& s = d.items[r * d.cols + c]; !s.isEmpty()) t->setItem(r, c, new QTableWidgetItem(s));
        w = t;
        break;
    }
    case Kind::LineEdit: w = new QLineEdit(d.text, parent); break;
    case Kind::TextEdit: w = new QTextEdit(d.text, parent); break;
    case Kind::SpinBox: w = new QSpinBox(parent); break;
    case Kind::Slider: w = new QSlider(d.orientation, parent); break;
    case Kind::ScrollBar: w = new QScrollBar(d.orientation, parent); break;
    case Kind::Tabs: {
        auto* t = new QTabWidget(parent);
        t->setDocumentMode(d.checked);
        size_t k = 0;
        // `k` runs on from the first loop into the second. With 3 tab texts and 5 children, 0 to 2
        // become pages, and 3 and 4 are placed straight on the tab widget.
        for (; k < d.tabTexts.size(); ++k) build(d.children[k], t, map, t, d.tabTexts[k]);
        for (; k < d.children.size(); ++k) build(d.children[k], t, map);
        // Must follow the pages, because an index without a page is ignored.
        t->setCurrentIndex(d.current);
        w = t;
        break;
    }
    }
    // Building twice into the same map replaces the entry, so it then points to the newest copy.
    map[d.source] = w;
    if (tabs) tabs->addTab(w, tabText);
    if (d.font) w->setFont(*d.font);
    if (d.palette) w->setPalette(*d.palette);
    if (d.autoFill) w->setAutoFillBackground(true);
    w->setSizePolicy(d.policy);
    // A table had its size fixed above; the recorded limits would undo that.
    if (d.kind != Kind::Table) {
        w->setMinimumSize(d.minimum);
        w->setMaximumSize(d.maximum);
    }
    if (d.disabled) w->setEnabled(false);
    if (holdsChildren(d.kind)) {
        std::vector<QWidget*> children;
        // Built in the order of d.children, so that position i here is the widget that layout
        // index i means.
        for (const PlainWidget& c : d.children) children.push_back(build(c, w, map));
        if (d.layout) buildLayout(*d.layout, w, children);
    }
    // Valid for widgets outside a layout; readChildren() cleared it for the others.
    if (d.geometry.isValid()) w->setGeometry(d.geometry);
    // An explicit hide() stays in force when the window is shown later, while widgets that were
    // not hidden appear with their parent.
    if (d.hidden) w->hide();
    return w;
}

} // namespace detail

// Builds the copy (not shown); `map` receives the copy of each window widget.
inline std::unique_ptr<QMainWindow> buildPlainWindow(const PlainWindowTree& t, PlainMap& map) {
    auto w = std::make_unique<QMainWindow>();
    w->setWindowTitle(t.title);
    // Widgets without a recorded font inherit this one.
    w->setFont(t.font);
    detail::fillMenu(w->menuBar(), t.menuBar);
    if (!t.toolbar.empty()) {
        auto* bar = new QToolBar(w.get());
        bar->setMovable(false);
        bar->setIconSize(t.iconSize);
        w->addToolBar(Qt::TopToolBarArea, bar);
        for (const auto& p : t.toolbar) {
            QAction* a;
            if (p.separator) {
                a = bar->addSeparator();
            } else if (p.toolButton) {
                auto* button = new QToolButton(bar);
                button->setPopupMode(QToolButton::MenuButtonPopup);
                button->setText(p.text);
                button->setIcon(QIcon(QPixmap::fromImage(p.icon)));
                // setMenu() does not take ownership, so the menu is parented to the button to be
                // deleted with it.
                auto* menu = new QMenu(button);
                detail::fillMenu(menu, p.menu);
                button->setMenu(menu);
                a = bar->addWidget(button);
            } else {
                a = bar->addAction(p.icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(p.icon)), p.text);
                a->setCheckable(p.checkable);
            }
            // A widget added to a toolbar is shown and hidden through the action that addWidget()
            // returned, so one call covers buttons and plain actions.
            if (!p.visible) a->setVisible(false);
        }
    }
    auto* status = new QStatusBar(w.get());
    // The first label gets stretch 1 and takes the spare width; the others keep their natural
    // size.
    for (size_t i = 0; i < t.statusWidgets.size(); ++i)
        status->addWidget(detail::build(t.statusWidgets[i], status, map), i == 0 ? 1 : 0);
    w->setStatusBar(status);
    w->setCentralWidget(detail::build(t.central, w.get(), map));
    // Gives the copy the recorded outer size, so its layouts have the same room to share out as
    // the window's.
    w->resize(t.size);
    return w;
}

} // namespace zam::bench
