#pragma once
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zam::noahdata {

// The readers' trace: lines gathered in memory and written in one go, each ended
// by CR LF. Writing is best effort: a log that cannot be written loses only itself.
class TraceLog {
public:
    explicit TraceLog(std::filesystem::path path) : path_(std::move(path)) { text_.reserve(256 * 1024); }

    // The previous read's log goes first, whether or not this one gets written.
    void removeOld() const {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }

    void line(std::string_view text) {
        text_ += text;
        text_ += "\r\n";
    }

    // A value follows its text with one blank when it is zero or positive.
    void line(std::string_view text, std::int32_t value) { line(text, value, {}); }
    void line(std::string_view text, std::int32_t value, std::string_view tail) {
        text_ += text;
        if (value >= 0) text_ += ' ';
        char buf[16];
        const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        text_.append(buf, end);
        text_ += tail;
        text_ += "\r\n";
    }

    void write() const;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string text_;
};

} // namespace zam::noahdata
