#pragma once
#include <QPrinter>

#include <filesystem>
#include <string>

// A QPrinter writing one PDF file: drawn under a temporary name beside the file, renamed to
// it at the end, removed when the document is dropped.
namespace zam::print::detail {

class PdfFileOutput {
public:
    PdfFileOutput() : printer_(QPrinter::HighResolution) { printer_.setOutputFormat(QPrinter::PdfFormat); }
    QPrinter& printer() { return printer_; }
    const QPrinter& printer() const { return printer_; }

    // False when the file's folder cannot take it.
    bool open(const std::filesystem::path& target) {
        target_ = target;
        temp_ = target;
        temp_ += ".part";
        std::error_code ec;
        if (!std::filesystem::is_directory(target.parent_path(), ec)) return false;
        printer_.setOutputFileName(QString::fromStdString(temp_.string()));
        return true;
    }
    bool close() {
        std::error_code ec;
        if (!std::filesystem::exists(temp_, ec)) return false;
        std::filesystem::rename(temp_, target_, ec);
        if (ec) {
            std::filesystem::remove(temp_, ec);
            return false;
        }
        return true;
    }
    void drop() {
        std::error_code ec;
        if (!temp_.empty()) std::filesystem::remove(temp_, ec);
    }
    const std::filesystem::path& target() const { return target_; }

private:
    QPrinter printer_;
    std::filesystem::path target_;
    std::filesystem::path temp_;
};

} // namespace zam::print::detail
