/*
 * Turns a help file and a context number into the path of an HTML page and passes it to whichever
 * viewer sits in one process-wide slot. Both viewers check that the page exists before doing
 * anything else, so a missing page raises the same error with either.
 */
#include "help/help.h"

#include "runtime/error.h"

#ifndef ZAM_NO_QT
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#endif

#include <system_error>

namespace zam::help {
namespace {

std::shared_ptr<HelpViewer>& slot() {
    static std::shared_ptr<HelpViewer> viewer;
    return viewer;
}

std::filesystem::path existingPage(const std::filesystem::path& helpFile, int32_t context) {
    const auto page = helpPage(helpFile, context);
    std::error_code ec;
    // The error_code overload makes a failed lookup count as a missing page instead of throwing a
    // filesystem error.
    if (!std::filesystem::is_regular_file(page, ec))
        runtime::raise(runtime::err::FileNotFound, "Help page not found: " + page.string());
    return page;
}

} // namespace

std::filesystem::path helpPage(const std::filesystem::path& helpFile, int32_t context) {
    // For "docs/guide.chm" and context 12 this gives "docs/guide/12.html".
    return helpFile.parent_path() / helpFile.stem() / (std::to_string(context) + ".html");
}

void DesktopHelpViewer::showTopic(const std::filesystem::path& helpFile, int32_t context) {
    const auto page = existingPage(helpFile, context);
#ifndef ZAM_NO_QT
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string()))))
        return;
#endif
    runtime::raise(runtime::err::FileNotFound, "Help page could not be opened: " + page.string());
}

void ScriptedHelpViewer::showTopic(const std::filesystem::path& helpFile, int32_t context) {
    existingPage(helpFile, context);
    opened.emplace_back(helpFile, context);
}

HelpViewer& helpViewer() {
    // An empty slot, also after setHelpViewer(nullptr), gets a desktop viewer again.
    if (!slot()) slot() = std::make_shared<DesktopHelpViewer>();
    return *slot();
}

std::shared_ptr<HelpViewer> setHelpViewer(std::shared_ptr<HelpViewer> viewer) {
    auto old = std::move(slot());
    slot() = std::move(viewer);
    return old;
}

} // namespace zam::help
