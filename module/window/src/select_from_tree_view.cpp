// The picker window SelectFromTreeView: it shows the owner's tree and reports its buttons and
// double clicks as events; it knows nothing of Noah.
#include "window/session_commands.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace zam::window {

namespace {

// Two copies of the list live here: tree_, which the owner fills through tree(), and the widget's
// items, rebuilt from it when the owner calls treeChanged(). Each item stores its node's index,
// and a change of current item writes that index to tree_.selected for the owner to read. The
// buttons and double clicks do not close the dialog themselves; the owner's handler calls hide()
// when it is done.
class SelectFromTreeView : public QDialog, public AudiogramPicker {
public:
    explicit SelectFromTreeView(QWidget* over) : QDialog(over) {
        setObjectName("SelectFromTreeView");
        setWindowTitle("Put Caption Here");
        setModal(true);
        auto* outer = new QVBoxLayout(this);
        SSFrame1 = new QGroupBox("Put Headline Here", this);
        auto* inner = new QVBoxLayout(SSFrame1);
        TreeList1 = new QTreeWidget(SSFrame1);
        TreeList1->setObjectName("TreeList1");
        TreeList1->setHeaderHidden(true);
        // An entry shows whole: the column is as wide as its longest text, with a scroll bar
        // when that is wider than the list.
        TreeList1->setTextElideMode(Qt::ElideNone);
        // A tree's header stretches its last section by default, which would tie this single
        // column to the view's width instead of its text.
        TreeList1->header()->setStretchLastSection(false);
        TreeList1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        TreeList1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        inner->addWidget(TreeList1);
        outer->addWidget(SSFrame1, 1);
        auto* buttons = new QHBoxLayout;
        Button1 = new QPushButton(this);
        Button1->setObjectName("Button1");
        Button2 = new QPushButton(this);
        Button2->setObjectName("Button2");
        buttons->addWidget(Button1);
        buttons->addStretch(1);
        buttons->addWidget(Button2);
        outer->addLayout(buttons);
        resize(460, 380);
        // The callback is looked up at the click, so the owner may set it after construction, and
        // an unset one does nothing.
        connect(Button1, &QPushButton::clicked, this, [this] { if (Button1Click) Button1Click(); });
        connect(Button2, &QPushButton::clicked, this, [this] { if (Button2Click) Button2Click(); });
        connect(TreeList1, &QTreeWidget::itemDoubleClicked, this, [this] { if (ListDblClick) ListDblClick(); });
        // The item is null when the list is emptied, which gives -1 for no selection.
        connect(TreeList1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            tree_.selected = item ? item->data(0, Qt::UserRole).toInt() : -1;
        });
    }

    AudiogramTree& tree() override { return tree_; }
    void setCaptions(const std::string& window, const std::string& headline, const std::string& button1,
                     const std::string& button2) override {
        setWindowTitle(QString::fromStdString(window));
        SSFrame1->setTitle(QString::fromStdString(headline));
        Button1->setText(QString::fromStdString(button1));
        Button2->setText(QString::fromStdString(button2));
    }
    void setHelpNumber(int32_t number) override { helpNumber = number; }
    void showModal() override { exec(); }
    // Ends the exec() in showModal(), so the owner continues after that call.
    void hide() override { accept(); }
    void treeChanged() override {
        // Read before clear(), because emptying the widget fires currentItemChanged and resets
        // selected to -1.
        const int keep = tree_.selected;
        TreeList1->clear();
        std::map<int, QTreeWidgetItem*> items;
        for (int i = 0; i < tree_.count(); ++i) {
            const auto& n = tree_.node(i);
            // add() accepts only a parent that is already in the tree, so the parent has the lower
            // index and its item exists by now.
            auto* item = n.parent < 0 ? new QTreeWidgetItem(TreeList1) : new QTreeWidgetItem(items.at(n.parent));
            item->setText(0, QString::fromStdString(n.text));
            item->setData(0, Qt::UserRole, i);
            if (n.picture) item->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
            items[i] = item;
        }
        for (const auto& [i, item] : items) item->setExpanded(tree_.node(i).expanded);
        tree_.selected = keep < tree_.count() ? keep : -1;
    }

    int32_t helpNumber = 0;
    QGroupBox* SSFrame1 = nullptr;
    QTreeWidget* TreeList1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

private:
    AudiogramTree tree_;
};

} // namespace

std::unique_ptr<AudiogramPicker> makeSelectFromTreeView(QWidget* over) {
    // The dialog has a Qt parent as well as this owning pointer, so the pointer must be released
    // before that parent is destroyed.
    auto picker = std::make_unique<SelectFromTreeView>(over);
    if (over) {
        // Over the main window: centred across, a third down.
        const QRect r = over->frameGeometry();
        // With a main window at (100, 50) of 1000 by 800 and the picker at 460 by 380, this gives
        // x = 100 + 540 / 2 = 370 and y = 50 + 420 / 3 = 190.
        picker->move(r.left() + (r.width() - picker->width()) / 2, r.top() + (r.height() - picker->height()) / 3);
    }
    return picker;
}

} // namespace zam::window
