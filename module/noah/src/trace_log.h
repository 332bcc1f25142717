#pragma once
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <string_view>

namespace zam::noahdata {

// The readers' trace: lines gathered in memory and written in one go, each ended
// by CR LF. Writing is best effort: a log that cannot be written loses only itself.
// A read logs thousands of short lines, so they go into a plain buffer that grows
// rarely, with no bookkeeping per piece; the thread's last buffer serves its next log.
class TraceLog {
public:
    explicit TraceLog(std::string path);
    ~TraceLog();
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;

    // Inlined where they are called: the texts are mostly literals, whose copies then take
    // their lengths from the code.
    [[gnu::always_inline]] void line(std::string_view text) {
        char* at = room(text.size() + 2);
        at = copy(at, text);
        end(at);
    }

    // A value follows its text with one blank when it is zero or positive.
    [[gnu::always_inline]] void line(std::string_view text, std::int32_t value) {
        end(number(copy(room(text.size() + kValue + 2), text), value));
    }
    void line(std::string_view text, std::int32_t value, std::string_view tail) {
        end(copy(number(copy(room(text.size() + kValue + tail.size() + 2), text), value), tail));
    }
    // A text of three parts, then the value.
    void line(std::string_view head, std::string_view name, std::string_view text, std::int32_t value) {
        end(number(copy(copy(copy(room(head.size() + name.size() + text.size() + kValue + 2), head), name), text),
                   value));
    }

    // Lines of at most `room` characters in all (values counted at kValue, line ends at 2),
    // written one after the other from a cursor of their own: the log's end is set once, when
    // they are done, not after each line.
    class Lines {
    public:
        Lines(TraceLog& log, std::size_t room) : log_(log), at_(log.room(room)) {}
        ~Lines() { log_.size_ = static_cast<std::size_t>(at_ - log_.buffer_.get()); }
        Lines(const Lines&) = delete;
        Lines& operator=(const Lines&) = delete;
        [[gnu::always_inline]] void line(std::string_view text) { at_ = crlf(copy(at_, text)); }
        [[gnu::always_inline]] void line(std::string_view text, std::int32_t value) {
            at_ = crlf(number(copy(at_, text), value));
        }
        [[gnu::always_inline]] void line(std::string_view text, std::int32_t value, std::string_view tail) {
            at_ = crlf(copy(number(copy(at_, text), value), tail));
        }
        // Lines made before: the first `size` of the N characters at `text` (all N are copied,
        // so N counts in the room).
        template <std::size_t N>
        [[gnu::always_inline]] void made(const char (&text)[N], std::size_t size) {
            std::memcpy(at_, text, N);
            at_ += size;
        }

    private:
        TraceLog& log_;
        char* at_;
    };
    // The room of a line of this text with a value.
    static constexpr std::size_t roomFor(std::string_view text) { return text.size() + kValue + 2; }
    // A line of this text with a value, written into `at`; gives its end.
    static char* lineAt(char* at, std::string_view text, std::int32_t value) {
        return crlf(number(copy(at, text), value));
    }

    // The file then holds this log alone, whatever it held before.
    void write() const;
    const std::string& path() const { return path_; }

private:
    // Space for n more characters at the end.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) grow(n);
        return buffer_.get() + size_;
    }
    void grow(std::size_t n);
    static char* copy(char* at, std::string_view s) {
        if (!s.empty()) std::memcpy(at, s.data(), s.size()); // an empty view may carry no address
        return at + s.size();
    }
    static constexpr std::size_t kValue = 12; // a blank or a sign and ten digits at most
    // The logged values are words and word positions: five digits at most, written from a
    // table of digit pairs; a larger value goes the general way.
    [[gnu::always_inline]] static char* number(char* at, std::int32_t value) {
        std::uint32_t u = static_cast<std::uint32_t>(value);
        if (value >= 0) {
            *at++ = ' ';
        } else {
            *at++ = '-';
            u = 0u - u;
        }
        if (u < 10) {
            *at = static_cast<char>('0' + u);
            return at + 1;
        }
        if (u < 100) return pair(at, u);
        if (u < 1000) {
            *at = static_cast<char>('0' + u / 100);
            return pair(at + 1, u % 100);
        }
        if (u < 10000) return pair(pair(at, u / 100), u % 100);
        if (u < 100000) {
            *at = static_cast<char>('0' + u / 10000);
            const std::uint32_t rest = u % 10000;
            return pair(pair(at + 1, rest / 100), rest % 100);
        }
        return std::to_chars(at, at + kValue, u).ptr;
    }
    // The two digits of a value below 100.
    [[gnu::always_inline]] static char* pair(char* at, std::uint32_t u) {
        static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                         "8081828384858687888990919293949596979899";
        std::memcpy(at, kPairs + 2 * u, 2);
        return at + 2;
    }
    static char* crlf(char* at) {
        *at++ = '\r';
        *at++ = '\n';
        return at;
    }
    // The line's CR LF after `at`.
    void end(char* at) { size_ = static_cast<std::size_t>(crlf(at) - buffer_.get()); }

    std::string path_;
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace zam::noahdata
