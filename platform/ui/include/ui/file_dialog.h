#pragma once
#include <memory>
#include <string>
#include <vector>

// The file dialog beside the message box: one small interface, the Qt one and a scripted one
// for tests. UI thread only.
namespace zam::ui {

struct FileDialogRequest {
    std::string title;
    // Qt's filter form: "Jpeg Files (*.jpg *.jpeg)", one per entry.
    std::vector<std::string> filters;
    int selectedFilter = 0;
    std::string folder;
    std::string proposedName; // save dialogs
};

struct FileDialogAnswer {
    enum class Result { Chosen, Cancelled, Failed } result = Result::Cancelled;
    std::string path;
};

class FileDialog {
public:
    virtual ~FileDialog() = default;
    virtual FileDialogAnswer open(const FileDialogRequest& request) = 0;
    virtual FileDialogAnswer save(const FileDialogRequest& request) = 0;
};

// The dialog in use: the Qt one unless another has been installed.
FileDialog& fileDialog();
// Installs `dialog` (nullptr goes back to the Qt one); returns the one it replaces.
std::shared_ptr<FileDialog> setFileDialog(std::shared_ptr<FileDialog> dialog);

// Answers each call with the next scripted answer (a path, a cancel or a failure) and keeps
// the requests; with nothing left it cancels.
class ScriptedFileDialog : public FileDialog {
public:
    std::vector<FileDialogAnswer> answers;
    std::vector<FileDialogRequest> requests;
    FileDialogAnswer open(const FileDialogRequest& request) override { return next(request); }
    FileDialogAnswer save(const FileDialogRequest& request) override { return next(request); }

private:
    FileDialogAnswer next(const FileDialogRequest& request) {
        requests.push_back(request);
        if (answers.empty()) return {};
        FileDialogAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

} // namespace zam::ui
