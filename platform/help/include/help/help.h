#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

// Help by context number. The help of a help file "<folder>/<name>.chm" is a folder of pages
// beside it, "<folder>/<name>/<context>.html", opened in the desktop's browser. UI thread only.
namespace zam::help {

// The page of a context number.
std::filesystem::path helpPage(const std::filesystem::path& helpFile, int32_t context);

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Opens the topic; raises a run-time error (File not found, with the page's path) when
    // the page is missing or cannot be opened.
    virtual void showTopic(const std::filesystem::path& helpFile, int32_t context) = 0;
};

// Opens the page through the desktop (QDesktopServices).
class DesktopHelpViewer : public HelpViewer {
public:
    void showTopic(const std::filesystem::path& helpFile, int32_t context) override;
};

// For tests: records each request; fails like the desktop viewer when the page is missing.
class ScriptedHelpViewer : public HelpViewer {
public:
    std::vector<std::pair<std::filesystem::path, int32_t>> opened;
    void showTopic(const std::filesystem::path& helpFile, int32_t context) override;
};

HelpViewer& helpViewer();
std::shared_ptr<HelpViewer> setHelpViewer(std::shared_ptr<HelpViewer> viewer);

} // namespace zam::help
