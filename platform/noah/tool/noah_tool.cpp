// The Noah stand-in's command-line tool: sets up clients and sessions, selects
// what the platform hands the module at start, and lists, dumps and loads actions.
#include "noah/store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace noah = zam::noah;

namespace {

// Printed to standard output for `--help` and to standard error after a usage error. `parse` does
// not read this text, so a new command or option has to be added in both places.
const char* const kUsage = R"(usage: noah-tool [--db FILE] COMMAND ARGS...
  clients                              list the clients
  create-client NUMBER FIRST LAST [BIRTH]   BIRTH as yyyy-mm-dd
  create-session CLIENT [DATE]         prints the new session's number
  create-user NAME INITIALS            prints the user's id and makes it current
  select CLIENT [SESSION [ACTION]]     the current client, session and action
  select-user ID
  selection                            show the current selection
  list CLIENT                          the client's actions
  dump CLIENT SESSION ACTION           public and private data as hex
  store CLIENT SESSION PUBLIC [PRIVATE] [--code N] [--format N] [--private-version N]
        [--creator N] [--description TEXT] [--date yyyy-mm-dd]
                                       adds an action with the files' bytes; prints its number
The store is --db, else $NOAH_DB, else noah.sqlite in $ZAM_HOME, else in the current folder.
)";

// A type of its own lets `main` tell a wrongly typed command (exit code 2, with the usage text)
// from work that failed (exit code 1).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A number for the argument `name`, refused unless it fits T: a value cut to
// fit would store another client or code than the one typed.
template <class T> T toNumber(const std::string& text, const std::string& name) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look out of range.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Parsing stops at the first character that is not part of the number, so "1x" leaves `end` at
    // the x. Empty text has to be tested apart, since there `end` already points at the closing
    // zero.
    if (text.empty() || *end != '\0') throw UsageError(name + ": not a number: " + text);
    // On overflow strtoll returns the nearest limit of long long. For a 64-bit T that value passes
    // both comparisons, so errno alone reveals it; for narrower types the comparisons do the work,
    // as with 70000 for a 16-bit code.
    if (errno == ERANGE || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        throw UsageError(name + " " + text + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) +
                         " to " + std::to_string(std::numeric_limits<T>::max()) + ")");
    return static_cast<T>(v);
}

std::int32_t toInt(const std::string& text, const std::string& name) { return toNumber<std::int32_t>(text, name); }

noah::Date toDate(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The extra `%c` catches trailing text: "1950-03-04" fills three fields, while "1950-03-04x"
    // fills four and is refused. Leading zeros are not needed, so "1950-3-4" is read too.
    if (std::sscanf(text.c_str(), "%d-%u-%u%c", &y, &m, &d, &tail) != 3) throw UsageError("not a date: " + text);
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    // The scan checks the form alone; this refuses days that the calendar lacks, such as
    // 2023-02-29.
    if (!ymd.ok()) throw UsageError("not a date: " + text);
    return noah::Date(std::chrono::sys_days(ymd));
}

// A name as the store keeps it: one line of the listings, so neither empty nor holding a tab
// or a line break.
std::string toName(const std::string& text, const std::string& name) {
    if (text.empty()) throw UsageError(name + " must not be empty");
    if (text.find_first_of("\t\r\n") != std::string::npos)
        throw UsageError(name + " must not hold a tab or a line break: " + text);
    return text;
}

// A birth date: none after today.
noah::Date toBirthDate(const std::string& text) {
    const noah::Date date = toDate(text);
    // The clock counts in UTC, so today is the UTC day, not the local one. A birth date equal to
    // it is accepted.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    if (std::chrono::floor<std::chrono::days>(date) > today) throw UsageError("BIRTH " + text + " is after today");
    return date;
}

std::string dayText(noah::Date date) {
    // Flooring matters before 1970: noon on 1969-12-31 is -43200 seconds, which a plain cast would
    // round towards zero, to 1970-01-01.
    const std::chrono::year_month_day ymd{std::chrono::floor<std::chrono::days>(date)};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

// The store keeps an action's unset date as the day count 0.
std::string dateText(noah::Date date) { return date == noah::Date{} ? "unset" : dayText(date); }

// Absence is carried by the optional and not by the day count 0, so a birth on 1970-01-01 is
// printed as a date, unlike in `dateText`.
std::string birthDateText(const std::optional<noah::Date>& date) { return date ? dayText(*date) : "unset"; }

noah::ByteArray readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return noah::ByteArray(std::istreambuf_iterator<char>(in), {});
}

// Absent data prints "none", while data that is present but empty prints "0 bytes" and no rows.
void dumpHex(const char* title, const std::optional<noah::ByteArray>& data) {
    if (!data) {
        std::cout << title << ": none\n";
        return;
    }
    std::cout << title << ": " << data->size() << " bytes\n";
    char buf[24];
    // A row shows up to 16 bytes after its offset in hex. For 1506 bytes there are 95 rows, the
    // last at 1504 (0005e0) with two bytes.
    for (std::size_t i = 0; i < data->size(); i += 16) {
        std::snprintf(buf, sizeof buf, "%06zx", i);
        std::cout << buf << ' ';
        for (std::size_t j = i; j < i + 16 && j < data->size(); ++j) {
            std::snprintf(buf, sizeof buf, " %02x", (*data)[j]);
            std::cout << buf;
        }
        std::cout << '\n';
    }
}

std::filesystem::path defaultStore() {
    // A variable that is set but empty counts as not set, and the search goes on to the next
    // place.
    if (const char* db = std::getenv("NOAH_DB"); db && *db) return db;
    if (const char* home = std::getenv("ZAM_HOME"); home && *home) return std::filesystem::path(home) / "noah.sqlite";
    return "noah.sqlite";
}

using Job = std::function<void(noah::Store&)>;

// Checks the command and every argument and returns the work to do, so that a
// usage error is reported before the store is opened or made.
Job parse(const std::string& cmd, const std::vector<std::string>& a) {
    // The counts leave out the command's own name, which `run` has already split off.
    auto need = [&](std::size_t min, std::size_t max) {
        if (a.size() < min || a.size() > max) throw UsageError("wrong number of arguments for " + cmd);
    };
    if (cmd == "clients") {
        need(0, 0);
        return [](noah::Store& store) {
            for (const auto& c : store.clients())
                std::cout << c.number << '\t' << c.firstName << '\t' << c.lastName << '\t' << birthDateText(c.birthDate)
                          << '\n';
        };
    }
    if (cmd == "create-client") {
        need(3, 4);
        // The arguments are checked here, outside the returned job, so a bad number, name or date
        // is reported while no store has been touched.
        const noah::ClientRecord client{toInt(a[0], "NUMBER"), toName(a[1], "FIRST"), toName(a[2], "LAST"),
                                        a.size() > 3 ? std::optional(toBirthDate(a[3])) : std::nullopt};
        // Whether the number is already taken shows when the job runs, so a duplicate ends with
        // exit code 1, not 2.
        return [client](noah::Store& store) { store.createClient(client); };
    }
    if (cmd == "create-session") {
        need(1, 2);
        const auto client = toInt(a[0], "CLIENT");
        const auto date = a.size() > 1 ? toDate(a[1])
                                       : std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        return [=](noah::Store& store) { std::cout << store.createSession(client, date) << '\n'; };
    }
    if (cmd == "create-user") {
        need(2, 2);
        return [name = a[0], initials = a[1]](noah::Store& store) {
            const auto id = store.createUser(name, initials);
            // The selection is written back as a whole, so it is read first; otherwise making a
            // user would clear the current client, session and action.
            auto sel = store.selection();
            sel.userId = id;
            store.select(sel);
            std::cout << id << '\n';
        };
    }
    if (cmd == "select") {
        need(1, 3);
        const auto client = toInt(a[0], "CLIENT");
        const auto session = a.size() > 1 ? std::optional(toInt(a[1], "SESSION")) : std::nullopt;
        const auto action = a.size() > 2 ? std::optional(toInt(a[2], "ACTION")) : std::nullopt;
        // The current user is kept, but session and action are overwritten even when not given:
        // `select 5` after `select 1234 1 1` leaves client 5 with neither, rather than with
        // numbers chosen for client 1234.
        return [=](noah::Store& store) {
            auto sel = store.selection();
            sel.clientNumber = client;
            sel.sessionNumber = session;
            sel.actionNumber = action;
            store.select(sel);
        };
    }
    if (cmd == "select-user") {
        need(1, 1);
        const auto id = toNumber<std::int64_t>(a[0], "ID");
        return [id](noah::Store& store) {
            auto sel = store.selection();
            sel.userId = id;
            store.select(sel);
        };
    }
    if (cmd == "selection") {
        need(0, 0);
        return [](noah::Store& store) {
            const auto sel = store.selection();
            // The parameter is generic because the user's id is a 64-bit optional while the other
            // fields may be of another type.
            auto show = [](const char* name, const auto& v) {
                std::cout << name << '\t';
                if (v)
                    std::cout << *v;
                else
                    std::cout << "none";
                std::cout << '\n';
            };
            show("client", sel.clientNumber);
            show("session", sel.sessionNumber);
            show("action", sel.actionNumber);
            show("user", sel.userId);
        };
    }
    if (cmd == "list") {
        need(1, 1);
        const auto client = toInt(a[0], "CLIENT");
        return [client](noah::Store& store) {
            // Read first: an unknown client is reported alone, without the header.
            const auto actions = store.listActions(client);
            std::cout << "session\taction\tcode\tformat\tversion\tcreator\tdate\tpublic\tprivate\tdescription\n";
            // For the code and the two sizes "none" means absent, so a size of 0 still reads as
            // data that is there but empty.
            for (const auto& s : actions) {
                const auto& r = s.record;
                std::cout << s.sessionNumber << '\t' << s.actionNumber << '\t'
                          << (r.code ? std::to_string(*r.code) : "none") << '\t' << r.format << '\t'
                          << r.privateVersion << '\t' << r.creator << '\t' << dateText(r.date) << '\t'
                          << (s.publicSize ? std::to_string(*s.publicSize) : "none") << '\t'
                          << (s.privateSize ? std::to_string(*s.privateSize) : "none") << '\t' << r.description
                          << '\n';
            }
        };
    }
    if (cmd == "dump") {
        need(3, 3);
        const auto client = toInt(a[0], "CLIENT"), session = toInt(a[1], "SESSION"), action = toInt(a[2], "ACTION");
        return [=](noah::Store& store) {
            // The record is fetched before the first line is printed, so an error from the read
            // leaves standard output empty.
            const auto r = store.readAction(client, session, action);
            dumpHex("public", r.publicData);
            dumpHex("private", r.privateData);
        };
    }
    if (cmd == "store") {
        if (a.size() < 3) throw UsageError("wrong number of arguments for store");
        const auto client = toInt(a[0], "CLIENT"), session = toInt(a[1], "SESSION");
        noah::ActionRecord r;
        // Defaults that the options below may replace. `--date` changes `date` and `secondDate`,
        // while `time` keeps the present moment.
        r.code = 1;
        r.format = 200;
        r.date = r.secondDate = r.time = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        std::size_t i = 3;
        const std::string publicFile = a[2];
        std::optional<std::string> privateFile;
        // The fourth argument is the private file unless it starts with `--`; then the options
        // begin there and the action gets no private data.
        if (i < a.size() && a[i].rfind("--", 0) != 0) privateFile = a[i++];
        // Options come in pairs of name and value, hence the step of two. The value is taken as it
        // stands, even if it starts with `--`, and a repeated option keeps its last value.
        for (; i < a.size(); i += 2) {
            if (i + 1 >= a.size()) throw UsageError("missing value for " + a[i]);
            const std::string& v = a[i + 1];
            if (a[i] == "--code")
                r.code = toNumber<std::int16_t>(v, a[i]);
            else if (a[i] == "--format")
                r.format = toNumber<std::int16_t>(v, a[i]);
            else if (a[i] == "--private-version")
                r.privateVersion = toNumber<std::int16_t>(v, a[i]);
            else if (a[i] == "--creator")
                r.creator = toInt(v, a[i]);
            else if (a[i] == "--description")
                r.description = v;
            else if (a[i] == "--date")
                r.date = r.secondDate = toDate(v);
            else
                throw UsageError("unknown option " + a[i]);
        }
        // Both files are read after the options have been checked and before the store is opened.
        // A bad option is thus reported first, and an unreadable file gives exit code 1 without
        // making a store.
        r.publicData = readFile(publicFile);
        if (privateFile) r.privateData = readFile(*privateFile);
        return [=](noah::Store& store) { std::cout << store.storeAction(client, session, r) << '\n'; };
    }
    throw UsageError("unknown command " + cmd);
}

// Only these make a missing store; the others read it, or change a selection
// that a new store could not hold.
bool createsStore(const std::string& cmd) {
    // A command that is not listed here fails when its store is missing, so a new command that
    // makes records has to be added.
    return cmd == "create-client" || cmd == "create-session" || cmd == "create-user" || cmd == "store" ||
           cmd == "select";
}

int run(std::vector<std::string> args) {
    std::filesystem::path db = defaultStore();
    // `--db` is recognised as the first argument only. An empty file name is refused as well,
    // instead of falling back to the default store.
    if (!args.empty() && args[0] == "--db" && (args.size() < 2 || args[1].empty())) throw UsageError("--db needs a file");
    if (args.size() >= 2 && args[0] == "--db") {
        db = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) throw UsageError("no command");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    const std::string cmd = args[0];
    // The job outlives this statement but the temporary argument list does not, which is why the
    // jobs capture their values by copy. Parsing must stay ahead of opening the store, or a
    // mistyped command could leave a new file behind.
    const Job job = parse(cmd, std::vector<std::string>(args.begin() + 1, args.end()));
    const bool creates = createsStore(cmd);
    noah::Store store(db, creates ? noah::Store::Open::CreateIfMissing : noah::Store::Open::ExistingOnly);
    // The notice goes to standard error so that standard output holds the result alone, such as
    // the bare number from `create-session`.
    if (store.created()) std::cerr << "noah-tool: made a new Noah store " << db.string() << '\n';
    job(store);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        // This handler must come before the general one: a UsageError is also a std::exception,
        // and the first handler that matches is taken.
        std::cerr << "noah-tool: " << e.what() << '\n' << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "noah-tool: " << e.what() << '\n';
        return 1;
    }
}
