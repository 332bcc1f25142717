#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Settings files of the profile form: "[section]" lines, then "key=value" lines. Section and
// key names match without regard to case (and to blanks around them), the first of several
// equal names wins, and lines the layer does not understand (comments, blank lines, text
// without "=") stay where they are. Keys are written exactly as given, a trailing blank
// included.
//
// Reads are served from a parsed copy that is kept while the file on disk is unchanged.
// Every write reaches the disk before the call returns: the whole file goes to a temporary
// file beside it, which is flushed and renamed over the old one, so a crash leaves either the
// old or the new file. All functions may be called from any thread.
namespace zam::profile {

using Entries = std::vector<std::pair<std::string, std::string>>;

// One parsed settings file. Not for concurrent use (its lookups remember the last section).
class Document {
public:
    static Document parse(std::string_view text);
    std::string serialize() const;

    // The value (blanks around it removed), or nullopt when the section or key is missing.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // Every key line of the section, in file order; empty when the section is missing.
    Entries section(std::string_view section) const;
    // The same lines handed to `fn` as (key, value) views, without copies.
    void forEachEntry(std::string_view section, const std::function<void(std::string_view, std::string_view)>& fn) const;
    std::vector<std::string> sectionNames() const;
    // Replaces the value of an existing key or adds the key (and the section) at the end.
    void set(std::string_view section, std::string_view key, std::string_view value);

private:
    struct Line {
        std::string text; // as in the file, without the line end
        std::string key;  // the key, trimmed; empty for other lines
    };
    // Name lookups without regard to case; names are trimmed before they are stored or looked up.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, NameEqual>;

    // The first line of each key of a section: an open-addressed table of line numbers with
    // their names' hashes, which a start's many reads probe without an allocation per key.
    class KeyIndex {
    public:
        // The line of `key` (trimmed), or nullopt.
        std::optional<size_t> find(const std::vector<Line>& lines, std::string_view key) const;
        // Adds the line unless its key is there already (the first line of a key wins).
        void add(const std::vector<Line>& lines, size_t line);
        void clear();

    private:
        struct Slot {
            uint32_t line = kEmpty;
            uint32_t hash = 0;
        };
        static constexpr uint32_t kEmpty = ~uint32_t{0};
        std::vector<Slot> slots_; // a power of two long, at most half full
        size_t used_ = 0;
    };

    struct Section {
        std::string name;   // as written between the brackets, trimmed
        std::string header; // the header line as in the file; empty for the lines before any section
        std::vector<Line> lines;
        KeyIndex keys; // first line of each key
        void index();
    };
    const Section* findSection(std::string_view name) const;

    std::vector<Section> sections_; // sections_[0] holds the lines before the first header
    NameIndex sectionIndex_;
    // Runs of reads mostly ask the same few sections: the last ones found (0 = none).
    mutable std::array<size_t, 4> recentSections_{};
    mutable size_t nextRecent_ = 0;
    std::string lineEnd_ = "\n";
};

// The value of `key`, or `defaultText` when the key is missing (a key with an empty value
// gives the empty text, as the platform's profile read does); a missing or unreadable file
// counts as empty.
std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view defaultText = {});
std::optional<std::string> find(const std::string& file, std::string_view section, std::string_view key);
Entries readSection(const std::string& file, std::string_view section);
// readSection's lines handed to `fn` as views, for long sections read in one pass. `fn` runs
// under the layer's lock: it must not call this layer.
void forEachEntry(const std::string& file, std::string_view section,
                  const std::function<void(std::string_view key, std::string_view value)>& fn);
std::vector<std::string> sectionNames(const std::string& file);

// Writes one key; true only when the file on disk now holds it. Fails for a read-only file,
// a folder that cannot be written, or names and values that would break the line form
// (line breaks, "=" in a key, "]" in a section name, an empty key or section).
bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value);
// Writes several keys of one section in one replacement of the file; all or nothing.
bool writeStrings(const std::string& file, std::string_view section, const Entries& entries);
// Writes the keys of several sections, in the given order, in one replacement of the file;
// all or nothing.
using SectionEntries = std::pair<std::string, Entries>;
bool writeSections(const std::string& file, const std::vector<SectionEntries>& sections);

// While a ReadScope of a file lives, its reads trust the parsed copy taken when the first
// scope began and skip the check for outside changes; writes through this layer still reach
// the disk and the copy. For runs of many reads, such as the start-up's.
class ReadScope {
public:
    explicit ReadScope(const std::string& file);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    std::string file_;
};

// Drops the parsed copy of the file, so that the next read parses it again.
void forget(const std::string& file);

} // namespace zam::profile
