/*
 * Runs the open and save dialogs through Qt and keeps the one slot through which another
 * implementation can take their place. Both calls share a single routine and differ only in accept
 * mode and file mode. The answer is a failure without a widget application, a cancel, or a chosen
 * path. The slot is a plain static without a lock.
 */
#include "ui/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

namespace zam::ui {
namespace {

class QtFileDialog : public FileDialog {
public:
    FileDialogAnswer open(const FileDialogRequest& r) override { return run(r, QFileDialog::AcceptOpen); }
    FileDialogAnswer save(const FileDialogRequest& r) override { return run(r, QFileDialog::AcceptSave); }

private:
    static FileDialogAnswer run(const FileDialogRequest& r, QFileDialog::AcceptMode mode) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return {FileDialogAnswer::Result::Failed, {}};
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(r.title),
                           QString::fromStdString(r.folder));
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        QStringList filters;
        for (const auto& f : r.filters) filters << QString::fromStdString(f);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // An index out of range leaves Qt's own choice of filter: with two filters, 0 and 1
            // are selected and 2 is passed over.
            if (r.selectedFilter >= 0 && r.selectedFilter < filters.size())
                dialog.selectNameFilter(filters[r.selectedFilter]);
        }
        if (!r.proposedName.empty()) dialog.selectFile(QString::fromStdString(r.proposedName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return {FileDialogAnswer::Result::Chosen, dialog.selectedFiles().front().toStdString()};
    }
};

std::shared_ptr<FileDialog>& installed() {
    static std::shared_ptr<FileDialog> dialog;
    return dialog;
}

} // namespace

FileDialog& fileDialog() {
    static QtFileDialog qt;
    return installed() ? *installed() : qt;
}

// The result is null while the Qt dialog is in use; handing that null back later restores it.
std::shared_ptr<FileDialog> setFileDialog(std::shared_ptr<FileDialog> dialog) {
    auto old = installed();
    installed() = std::move(dialog);
    return old;
}

} // namespace zam::ui
