/*
 * Keeps parsed copies of INI-style settings files, answers lookups from them and writes changes by
 * replacing the whole file. A read resolves its file through loadFor, which parses again when the
 * stat data differ, and then queries the Document. A write goes through commit, which validates
 * the batch, edits that cached Document, serializes it and renames a new file into place. A
 * ReadScope pins a copy so that lookups inside it skip the disk check. The cache and the pins are
 * shared state under cacheMutex, which the public functions take before calling the helpers.
 */
#include "profile/profile.h"

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zam::profile {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result points into the caller's text, so that text must outlive it. A carriage return is not
// a blank here; the parser strips it separately.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The form a name is indexed by: trimmed, its case kept (the index ignores case), so that the
// usual lookup with the file's own spelling compares equal at once.
std::string matchForm(std::string_view name) { return std::string(trim(name)); }

// The bracketed name of a section header line, or nullopt for any other line.
std::optional<std::string_view> headerName(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const size_t close = t.find(']');
    // Text after the bracket is ignored, and without a closing bracket the rest of the line is the
    // name. For "[ab]" close is 3, so two characters are taken from position 1.
    return trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// The key of a "key=value" line; empty for comments and lines without "=".
std::string lineKey(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '#') return {};
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    // A line such as "=5" also yields an empty key: it stays in the file but cannot be looked up.
    return matchForm(line.substr(0, eq));
}

// A line break inside a name or value would split the entry into several lines at the next parse.
bool safeText(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos && s.find('\0') == std::string_view::npos; }

// Refuses names that would not parse back as themselves: "]" ends a header early, "=" ends a key
// early, and a leading "[", ";" or "#" turns the entry into a header or comment. The first
// character is tested after trimming because the parser trims too.
bool validName(std::string_view section, std::string_view key) {
    const std::string_view tk = trim(key);
    return safeText(section) && safeText(key) && !trim(section).empty() && !tk.empty() &&
           section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos && tk.front() != '[' &&
           tk.front() != ';' && tk.front() != '#';
}

// --- the parsed copies -------------------------------------------------------------------

struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    // Two absent files compare equal, so the empty copy of a missing file stays valid until the
    // file appears.
    bool operator==(const Identity& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

Identity identityOf(const std::string& path) {
    struct stat st{};
    Identity id;
    if (::stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    return id;
}

struct Cached {
    Identity identity;
    Document doc;
    bool unreadable = false; // there but not readable: read as empty, never written over
};

std::mutex cacheMutex;
// Map entries keep their address when others are added, which Pin::cached relies on.
std::map<std::string, Cached>& cache() {
    static std::map<std::string, Cached> c;
    return c;
}

// Files under a ReadScope, by the path as the callers give it: the real path and how many
// scopes hold it.
struct Pin {
    std::string file; // as the callers give it
    // Resolved once when the scope opens; a link redirected later is not noticed within the scope.
    std::string path;
    int count = 0;
    // Null again after drop(); loadFor then loads anew.
    Cached* cached = nullptr; // the copy in use, once loaded
};
// Adding or erasing a pin can move the others, so a pointer from pinOf holds only until the next
// change to this list.
std::vector<Pin>& pins() {
    static std::vector<Pin> p;
    return p;
}
Pin* pinOf(const std::string& file) {
    for (Pin& pin : pins())
        if (pin.file == file) return &pin;
    return nullptr;
}

// An empty file gives an empty string and a failed open or read gives nullopt, which lets load
// tell the two apart.
std::optional<std::string> readAll(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    // A zero from fread means end of file or error; the stream must be asked before it is closed.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return std::nullopt;
    return text;
}

// The file the settings live in: a link is followed so that the rename replaces its target.
std::string realPath(const std::string& file) {
    struct stat st{};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const auto target = std::filesystem::canonical(file, ec);
        if (!ec) return target.string();
    }
    // Also reached when a link's target cannot be resolved.
    return file;
}

// The parsed copy of the file, fresh from disk when the file changed. Caller holds the lock.
Cached& load(const std::string& path, bool trusted = false) {
    auto it = cache().find(path);
    // Skips even the stat call; without a cached copy, a trusted load still goes to disk.
    if (trusted && it != cache().end()) return it->second;
    // Taken before the content is read: if the file changes in between, the stored identity is the
    // older one and the next check reads again.
    const Identity id = identityOf(path);
    if (it != cache().end() && it->second.identity == id) return it->second;
    Cached fresh{id, {}, false};
    if (id.exists) {
        if (auto text = readAll(path)) fresh.doc = Document::parse(*text);
        else fresh.unreadable = true;
    }
    // Assigning into an existing entry keeps its address, so pins that point to it see the new
    // content.
    auto& slot = cache()[path];
    slot = std::move(fresh);
    return slot;
}

// Forgets the parsed copy of a real path. Caller holds the lock.
void drop(const std::string& path) {
    // Pins hold raw pointers to the map entry, so they are cleared before it is erased.
    for (Pin& pin : pins())
        if (pin.path == path) pin.cached = nullptr;
    cache().erase(path);
}

bool writeFully(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // write may accept only part of the data. If 4 of 10 bytes go out, done becomes 4 and the
        // next call offers the remaining 6.
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Replaces the file with `text` through a flushed temporary file and a rename.
bool replaceFile(const std::string& path, const std::string& text) {
    mode_t mode = 0644;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        // A rename needs write permission on the folder only, so without this test a read-only
        // file would be replaced.
        if ((st.st_mode & 0222) == 0 || !S_ISREG(st.st_mode)) return false; // read-only: as the platform refuses
        mode = st.st_mode & 07777;
    }
    const std::filesystem::path target(path);
    // The temporary file sits beside its target because rename works only within one file system.
    // "/a/x.ini" gives "/a/.x.ini.XXXXXX", whose last six characters mkstemp fills in.
    std::string tmp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    // mkstemp creates the file with mode 0600, hence the fchmod. The flush comes before the rename
    // so that the name does not come to stand for content that has not reached the disk.
    bool ok = ::fchmod(fd, mode) == 0 && writeFully(fd, text) && ::fsync(fd) == 0;
    // close stands first so that it runs even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself durable. Its result is not used, since the new
    // file is already in place.
    const std::string dir = target.parent_path().empty() ? "." : target.parent_path().string();
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// The parsed copy for a read or write of `file`. Caller holds the lock.
Cached& loadFor(const std::string& file, std::string* realOut = nullptr) {
    if (Pin* pin = pinOf(file)) {
        if (realOut) *realOut = pin->path;
        if (!pin->cached) pin->cached = &load(pin->path, true);
        return *pin->cached;
    }
    std::string path = realPath(file);
    Cached& cached = load(path);
    if (realOut) *realOut = std::move(path);
    return cached;
}

bool commit(const std::string& file, const std::vector<SectionEntries>& sections) {
    // The whole batch is checked before the first change, so one bad entry leaves file and cache
    // untouched.
    for (const auto& [section, entries] : sections)
        for (const auto& [key, value] : entries)
            if (!validName(section, key) || !safeText(value)) return false;
    std::lock_guard lock(cacheMutex);
    std::string path;
    // Within a ReadScope this copy may be older than the file. The identity test below then fails,
    // so a stale match does not skip the write.
    Cached& cached = loadFor(file, &path);
    if (cached.unreadable) return false; // writing would lose what cannot be read
    // A file that already holds every value, as it stands on disk, is left alone: a start
    // that rewrites unchanged settings then costs no flush.
    if (cached.identity.exists && cached.identity == identityOf(path) &&
        std::all_of(sections.begin(), sections.end(), [&](const SectionEntries& s) {
            // Names compare without case, values exactly. Stored values come back trimmed, so a
            // value passed with outer blanks does not match and is written again.
            return std::all_of(s.second.begin(), s.second.end(), [&](const auto& e) {
                const auto stored = cached.doc.find(s.first, e.first);
                return stored && *stored == e.second;
            });
        }))
        return true;
    for (const auto& [section, entries] : sections)
        for (const auto& [key, value] : entries) cached.doc.set(section, key, value);
    if (!replaceFile(path, cached.doc.serialize())) {
        // The cached document already holds the new values, which the disk does not.
        drop(path); // the next access reads what the disk holds
        return false;
    }
    // The rename gave the path a new inode; with the old identity the next read would parse the
    // file again.
    cached.identity = identityOf(path);
    return true;
}

} // namespace

// --- Document ----------------------------------------------------------------------------

namespace {
// Folds ASCII letters only. Other bytes, such as those of accented letters in UTF-8, must match
// exactly.
char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

// Both take names already trimmed: the stored ones are, and lookups trim first. The hash
// folds case by setting bit 5 of every byte, which puts a few other pairs of characters
// together too; the equality then decides exactly.
size_t Document::NameHash::operator()(std::string_view name) const {
    // "A" (0x41) becomes 0x61 like "a", but "@" (0x40) also falls together with "`" (0x60).
    constexpr uint64_t fold = 0x2020202020202020ull;
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    size_t i = 0;
    for (; i + 8 <= name.size(); i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, name.data() + i, 8);
        h = (h ^ (chunk | fold)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    const size_t rest = name.size() - i;
    uint64_t tail = 0;
    std::memcpy(&tail, name.data() + i, rest);
    // With 3 bytes left the shift is 40 bits, leaving 0x202020. The test for rest matters because
    // a shift by 64 bits is undefined.
    if (rest) tail |= fold >> (8 * (8 - rest)); // fold only the bytes that are there
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

bool Document::NameEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    if (a == b) return true; // the usual case: the same spelling as in the file
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i])) return false;
    return true;
}

// Probes linearly from the hash's slot until a match or an empty slot. The loop ends because add
// keeps at least half the slots empty. The lines passed must be those the index was built from, as
// slots hold only line numbers.
std::optional<size_t> Document::KeyIndex::find(const std::vector<Line>& lines, std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const size_t h = NameHash{}(key);
    // The slot count is a power of two (16, then doubled), so the mask replaces a modulo.
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.line == kEmpty) return std::nullopt;
        // Comparing the stored hash bits first spares most string comparisons.
        if (slot.hash == static_cast<uint32_t>(h) && NameEqual{}(lines[slot.line].key, key)) return slot.line;
    }
}

void Document::KeyIndex::add(const std::vector<Line>& lines, size_t line) {
    // Keeps the table at most half full: the ninth key in 16 slots gives 18 > 16 and grows it to
    // 32. The first key allocates the initial 16.
    if ((used_ + 1) * 2 > slots_.size()) {
        // Twice as many slots, every line placed again.
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(std::max<size_t>(16, old.size() * 2), Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.line != kEmpty) add(lines, s.line);
    }
    const std::string_view key = lines[line].key;
    const size_t h = NameHash{}(key);
    const size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.line == kEmpty) {
            slot = {static_cast<uint32_t>(line), static_cast<uint32_t>(h)};
            ++used_;
            return;
        }
        // An equal key is already indexed, so the earlier line stays the one that lookups find.
        if (slot.hash == static_cast<uint32_t>(h) && NameEqual{}(lines[slot.line].key, key)) return;
    }
}

void Document::KeyIndex::clear() {
    slots_.clear();
    used_ = 0;
}

// Adds lines from top to bottom, which makes the first of several equal keys win. It has to run
// again whenever line numbers shift.
void Document::Section::index() {
    keys.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].key.empty()) keys.add(lines, i);
}

Document Document::parse(std::string_view text) {
    Document doc;
    // Section 0 has no header and collects the lines ahead of the first one.
    doc.sections_.emplace_back();
    // The first line decides the line end for the whole file; a file with mixed ends is written
    // back with this one.
    if (const size_t nl = text.find('\n'); nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r')
        doc.lineEnd_ = "\r\n";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // For "a\n" this reaches the text's size and ends the loop, so a final line break adds no
        // blank line.
        pos = end + 1;
        if (auto name = headerName(line)) {
            Section s;
            s.name = std::string(*name);
            s.header = std::string(line);
            // emplace keeps the first section of a name. A later one with the same name is still
            // stored and written back, but lookups do not reach it.
            doc.sectionIndex_.emplace(matchForm(*name), doc.sections_.size());
            doc.sections_.push_back(std::move(s));
        } else {
            doc.sections_.back().lines.push_back({std::string(line), lineKey(line)});
        }
    }
    for (auto& s : doc.sections_) s.index();
    return doc;
}

// Untouched headers and lines come out as read, comments and blanks included; a last line without
// a line break gains one.
std::string Document::serialize() const {
    std::string out;
    for (const auto& s : sections_) {
        if (!s.header.empty()) out += s.header + lineEnd_;
        for (const auto& l : s.lines) out += l.text + lineEnd_;
    }
    return out;
}

const Document::Section* Document::findSection(std::string_view name) const {
    name = trim(name);
    for (const size_t i : recentSections_)
        if (i && NameEqual{}(sections_[i].name, name)) return &sections_[i];
    const auto it = sectionIndex_.find(name);
    if (it == sectionIndex_.end()) return nullptr;
    // Remembers the index, round robin. Indexes stay valid because sections are only appended.
    // This changes state in a const method, so concurrent lookups need a lock too.
    recentSections_[nextRecent_++ % recentSections_.size()] = it->second;
    return &sections_[it->second];
}

std::optional<std::string> Document::find(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    const auto line = s->keys.find(s->lines, trim(key));
    if (!line) return std::nullopt;
    const std::string& text = s->lines[*line].text;
    // Only the first "=" separates: "K=a=b" gives "a=b". A key with nothing after it gives an
    // empty string, not nullopt.
    return std::string(trim(std::string_view(text).substr(text.find('=') + 1)));
}

Entries Document::section(std::string_view section) const {
    Entries out;
    forEachEntry(section, [&](std::string_view key, std::string_view value) { out.emplace_back(key, value); });
    return out;
}

// Passes entries in file order, repeated keys included, whereas find sees only the first. The
// views point into the document and must be copied to be kept.
void Document::forEachEntry(std::string_view section,
                            const std::function<void(std::string_view, std::string_view)>& fn) const {
    if (const Section* s = findSection(section))
        for (const auto& l : s->lines)
            if (!l.key.empty()) fn(l.key, trim(std::string_view(l.text).substr(l.text.find('=') + 1)));
}

std::vector<std::string> Document::sectionNames() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < sections_.size(); ++i) out.push_back(sections_[i].name);
    return out;
}

void Document::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string sectionKey = matchForm(section);
    auto sit = sectionIndex_.find(sectionKey);
    if (sit == sectionIndex_.end()) {
        Section s;
        s.name = std::string(trim(section));
        s.header = "[" + std::string(section) + "]";
        sit = sectionIndex_.emplace(sectionKey, sections_.size()).first;
        sections_.push_back(std::move(s));
    }
    // Taken only after the possible push_back, which can move the sections.
    Section& s = sections_[sit->second];
    const std::string k = matchForm(key);
    std::string text = std::string(key) + "=" + std::string(value);
    if (const auto line = s.keys.find(s.lines, k)) {
        s.lines[*line].text = std::move(text);
        return;
    }
    // A new key goes after the section's last non-blank line, ahead of the blank lines that
    // separate it from the next section.
    size_t at = s.lines.size();
    while (at > 0 && trim(s.lines[at - 1].text).empty()) --at;
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), k});
    // A line added at the end shifts no other, so one index entry is enough. An insertion ahead of
    // blank lines moves their numbers, so the index is rebuilt.
    if (at + 1 == s.lines.size()) s.keys.add(s.lines, at);
    else s.index();
}

// --- file functions ----------------------------------------------------------------------

std::optional<std::string> find(const std::string& file, std::string_view section, std::string_view key) {
    std::lock_guard lock(cacheMutex);
    return loadFor(file).doc.find(section, key);
}

std::string getString(const std::string& file, std::string_view section, std::string_view key,
                      std::string_view defaultText) {
    auto value = find(file, section, key);
    // The default is trimmed as a stored value would be, and serves only when the key is absent,
    // not when its value is empty.
    return value ? std::move(*value) : std::string(trim(defaultText));
}

Entries readSection(const std::string& file, std::string_view section) {
    std::lock_guard lock(cacheMutex);
    return loadFor(file).doc.section(section);
}

void forEachEntry(const std::string& file, std::string_view section,
                  const std::function<void(std::string_view key, std::string_view value)>& fn) {
    // The lock is held while fn runs and is not recursive, so fn must not call the file functions
    // or open a ReadScope.
    std::lock_guard lock(cacheMutex);
    loadFor(file).doc.forEachEntry(section, fn);
}

std::vector<std::string> sectionNames(const std::string& file) {
    std::lock_guard lock(cacheMutex);
    return loadFor(file).doc.sectionNames();
}

ReadScope::ReadScope(const std::string& file) : file_(file) {
    std::lock_guard lock(cacheMutex);
    if (Pin* pin = pinOf(file)) {
        // A nested scope with the same spelling of the path shares the pinned copy and does not
        // check the disk again.
        ++pin->count;
        return;
    }
    Pin pin{file, realPath(file), 1, nullptr};
    pin.cached = &load(pin.path); // checked once here
    pins().push_back(std::move(pin));
}

ReadScope::~ReadScope() {
    std::lock_guard lock(cacheMutex);
    auto& all = pins();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->file == file_) {
            // Only the pin goes with the last scope. The parsed copy stays cached, and the next
            // read compares it with the disk again.
            if (--it->count == 0) all.erase(it);
            return;
        }
}

bool writeString(const std::string& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    return commit(file, {{std::string(section), {{std::string(key), std::string(value)}}}});
}

bool writeStrings(const std::string& file, std::string_view section, const Entries& entries) {
    return commit(file, {{std::string(section), entries}});
}

bool writeSections(const std::string& file, const std::vector<SectionEntries>& sections) {
    return commit(file, sections);
}

// Makes the next access read the disk, even inside a ReadScope. This helps after an outside edit
// that left size and timestamp the same, which the identity comparison cannot detect.
void forget(const std::string& file) {
    std::lock_guard lock(cacheMutex);
    const Pin* pin = pinOf(file);
    drop(pin ? pin->path : realPath(file));
}

} // namespace zam::profile
