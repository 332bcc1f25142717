// Export and import of a large client list against writing and reading the same file with
// pugixml alone. Each benchmark times both in every iteration and reports the ratio.
#include "ledgerly/ledgerly.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace ledgerly;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 5000;
constexpr int kAids = 2;
constexpr int kPoints = 50;

// 5,000 clients, each with two hearing aids; each aid holds a test definition with an
// examination whose curve has 50 points.
std::shared_ptr<CClients> bigList() {
    auto clients = std::make_shared<CClients>();
    for (int c = 1; c <= kClients; ++c) {
        auto client = std::make_shared<CClient>();
        client->ID(c);
        client->FirstName("Zoë");
        client->LastName("Lastname" + std::to_string(c));
        client->StreetAddress("12 High Street");
        client->City("Springfield");
        client->ZipCode("12345");
        client->SocialSecurity("078-05-1120");
        client->InsuranceAgency("Mutual");
        client->BirthDate(Date{25000.0 + c});
        client->RegistrationDate(Date{44000.5});
        client->Deleted(false);
        for (int a = 1; a <= kAids; ++a) {
            auto aid = std::make_shared<CClientAid>();
            aid->ID(a);
            aid->AidEar(a == 1 ? "Right" : "Left");
            aid->AidSerialNumber("SN" + std::to_string(c * 10 + a));
            aid->AidModel("Model 7");
            aid->AidClass(2);
            aid->AidColor(16711680);
            aid->AidPurchaseDate(Date{44500.0});
            aid->ManufacturerName("Maker");
            auto test = std::make_shared<CTestDefinition>();
            test->ID(1);
            test->TestType("REM");
            test->TestDate(Date{45000.25});
            auto exam = std::make_shared<CExamination>();
            exam->ID(1);
            exam->TestName("Insertion gain");
            exam->NumberOfCurves(1);
            exam->CreateDate(Date{45000.0});
            auto curve = std::make_shared<CCurve>();
            curve->ID(1);
            curve->Name("REIG");
            curve->CurveType("Gain");
            curve->KvSourceAmp(65.5);
            for (int p = 0; p < kPoints; ++p) {
                auto point = std::make_shared<CCurveDatum>();
                point->ID(p);
                point->Frequency(200 + 160 * p);
                point->InputVal(65.5);
                point->OutputVal(80.25 + p * 0.5);
                point->maxOutputVal(110);
                point->minOutputVal(20.125);
                point->Other(0);
                curve->AddCurveDatum(point);
            }
            exam->AddCurve(curve);
            test->AddExamination(exam);
            aid->AddTestDefinition(test);
            client->AddAid(aid);
        }
        clients->AddClient(client);
    }
    return clients;
}

struct Fixture {
    fs::path dir;
    std::shared_ptr<CClients> clients = bigList();
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "ledgerly-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        if (clients->ExportXMLPath(dir / "clients.xml")->Number() != 0) std::abort();
    }
    ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void report(benchmark::State& state, double ours, double pugixml) {
    state.counters["ledgerly_s"] = ours / static_cast<double>(state.iterations());
    state.counters["pugixml_s"] = pugixml / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / pugixml;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(fixture().dir / "clients.xml")) / 1e6;
}

// What pugixml alone does to write the same file: build the tree node by node (here from the
// parsed file, so its texts come ready-made) and save it, then flush file and folder to the
// disk as ExportXMLPath does.
void buildCopy(pugi::xml_node from, pugi::xml_node to) {
    for (pugi::xml_node node = from.first_child(); node;) {
        pugi::xml_node made = to.append_child(node.type());
        if (node.type() == pugi::node_element || node.type() == pugi::node_declaration) made.set_name(node.name());
        else made.set_value(node.value());
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            made.append_attribute(a.name()).set_value(a.value());
        if (node.first_child()) {
            node = node.first_child();
            to = made;
            continue;
        }
        while (node != from && !node.next_sibling()) {
            node = node.parent();
            to = to.parent();
        }
        if (node == from) break;
        node = node.next_sibling();
    }
}

bool syncToDisk(const fs::path& file) {
    bool ok = true;
    for (const fs::path& p : {file, file.parent_path()}) {
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0 && ok;
        if (fd >= 0) ::close(fd);
    }
    return ok;
}

// The floor is pugixml's save of a tree made ready beforehand; the time it takes to build that
// tree is reported apart.
void BM_ExportVersusPugixmlWrite(benchmark::State& state) {
    Fixture& f = fixture();
    pugi::xml_document loaded;
    loaded.load_file((f.dir / "clients.xml").c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments);
    const fs::path plain = f.dir / "plain.xml";
    double ours = 0, build = 0, save = 0;
    for (auto _ : state) {
        auto built = std::make_unique<pugi::xml_document>();
        auto t0 = Clock::now();
        buildCopy(loaded, *built);
        auto t1 = Clock::now();
        if (!built->save_file(plain.c_str(), "", pugi::format_raw | pugi::format_no_declaration) || !syncToDisk(plain))
            state.SkipWithError("pugixml write failed");
        auto t2 = Clock::now();
        built.reset();
        auto t3 = Clock::now();
        if (f.clients->ExportXMLPath(f.dir / "ours.xml")->Number() != 0) state.SkipWithError("export failed");
        auto t4 = Clock::now();
        build += seconds(t1 - t0);
        save += seconds(t2 - t1);
        ours += seconds(t4 - t3);
        state.SetIterationTime(seconds(t4 - t3));
    }
    if (fs::file_size(plain) != fs::file_size(f.dir / "clients.xml")) state.SkipWithError("pugixml wrote another file");
    report(state, ours, save);
    state.counters["pugixml_build_s"] = build / static_cast<double>(state.iterations());
    state.counters["ratio_to_build_and_save"] = ours / (build + save);
}

// What a plain reader of the same file must do besides the parse: visit every node, attribute
// and text, and keep each value as the import keeps it, numbers, dates and Booleans converted
// by the element's type in its class (the classes' own property lists give the types), texts
// copied. The walk does no more than that: no objects, no checks.
enum class Kind { Text, Whole, Real, Date, Flag };

using KindTable = std::unordered_map<std::string_view, Kind>;

#define LEDGERLY_BENCH_KIND(name, type, element, rule) {element, type##Kind},
constexpr Kind StringKind = Kind::Text, LongKind = Kind::Whole, DoubleKind = Kind::Real, DateKind = Kind::Date,
               BooleanKind = Kind::Flag;

// The value types of each data class, by the element name of the class in a file.
const std::unordered_map<std::string_view, KindTable>& classKinds() {
    static const std::unordered_map<std::string_view, KindTable> kinds{
        {"CurveDatum", {LEDGERLY_CURVEDATUM_PROPERTIES(LEDGERLY_BENCH_KIND)}},
        {"Curve", {LEDGERLY_CURVE_PROPERTIES(LEDGERLY_BENCH_KIND)}},
        {"Examination", {LEDGERLY_EXAMINATION_PROPERTIES(LEDGERLY_BENCH_KIND)}},
        {"TestSession", {LEDGERLY_TESTDEFINITION_PROPERTIES(LEDGERLY_BENCH_KIND)}},
        {"ClientAid", {LEDGERLY_CLIENTAID_PROPERTIES(LEDGERLY_BENCH_KIND)}},
        {"ClientOrPatient", {LEDGERLY_CLIENT_PROPERTIES(LEDGERLY_BENCH_KIND)}},
        {"Clients", {}},
    };
    return kinds;
}
#undef LEDGERLY_BENCH_KIND

// The values kept, one list per kind.
struct Kept {
    std::vector<int32_t> wholes;
    std::vector<double> reals;
    std::vector<bool> flags;
    std::vector<std::string> texts;
    void reserve(size_t n) {
        wholes.reserve(n);
        reals.reserve(n);
        texts.reserve(n);
    }
};

int whole(std::string_view t) {
    int v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// "yyyy-mm-dd" with an optional "Thh:mm:ss", as a day count from 30 December 1899.
double dateSerial(std::string_view t) {
    if (t.size() < 10) return 0;
    const int y = whole(t.substr(0, 4)), m = whole(t.substr(5, 2)), d = whole(t.substr(8, 2));
    const int ya = y - (m <= 2), era = (ya >= 0 ? ya : ya - 399) / 400, yoe = ya - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 693899; // from 1899-12-30
    double serial = days;
    if (t.size() >= 19 && t[10] == 'T')
        serial += (whole(t.substr(11, 2)) * 3600 + whole(t.substr(14, 2)) * 60 + whole(t.substr(17, 2))) / 86400.0;
    return serial;
}

void keepValue(Kind kind, std::string_view text, Kept& out) {
    switch (kind) {
    case Kind::Text: out.texts.emplace_back(text); break;
    case Kind::Whole: out.wholes.push_back(whole(text)); break;
    case Kind::Real: {
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        out.reals.push_back(v);
        break;
    }
    case Kind::Date: out.reals.push_back(dateSerial(text)); break;
    case Kind::Flag: out.flags.push_back(text == "True"); break;
    }
}

// Every node in document order without recursion; an element of a class picks its class's
// table, and each value element below it is kept by its kind (a null element keeps nothing).
void walkAndKeep(const pugi::xml_document& document, Kept& out) {
    const auto& classes = classKinds();
    std::vector<const KindTable*> tables{nullptr};
    const pugi::xml_node root = document;
    for (pugi::xml_node node = root.first_child(); node;) {
        const char* name = node.name();
        bool null = false;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            if (std::strcmp(a.name(), "id") == 0) out.wholes.push_back(whole(a.value()));
            else if (std::strcmp(a.name(), "null") == 0) null = std::strcmp(a.value(), "true") == 0;
        }
        bool descend = false;
        if (node.type() == pugi::node_element) {
            if (const auto cls = classes.find(name); cls != classes.end()) {
                tables.push_back(&cls->second);
                descend = true;
            } else if (!null && tables.back()) {
                const auto k = tables.back()->find(name);
                const pugi::xml_node text = node.first_child();
                keepValue(k != tables.back()->end() ? k->second : Kind::Text, text ? text.value() : "", out);
            }
        }
        if (descend && node.first_child()) {
            node = node.first_child();
            continue;
        }
        if (descend) tables.pop_back();
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            if (node != root) tables.pop_back();
        }
        if (node == root) break;
        node = node.next_sibling();
    }
}

// The walk alone: every node, attribute and text visited, nothing kept (reported beside the
// floor, to show what the keeping costs).
size_t walkOnly(const pugi::xml_document& document) {
    size_t seen = 0;
    const pugi::xml_node root = document;
    for (pugi::xml_node node = root.first_child(); node;) {
        seen += static_cast<unsigned char>(node.name()[0]) + static_cast<unsigned char>(node.value()[0]);
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            seen += static_cast<unsigned char>(a.name()[0]) + static_cast<unsigned char>(a.value()[0]);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) break;
        node = node.next_sibling();
    }
    return seen;
}

// The floor of the import is the parse with the walk that keeps every value; the parse alone
// is reported beside it.
void BM_ImportVersusPugixmlRead(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string path = (f.dir / "clients.xml").string();
    if (dateSerial("1968-06-11") != 25000.0 || dateSerial("2023-03-15T06:00:00") != 45000.25)
        state.SkipWithError("the walk reads dates wrongly");
    double ours = 0, parse = 0, walk = 0, visit = 0;
    size_t values = 0;
    for (auto _ : state) {
        // Only the reading is timed; the trees and values are taken down afterwards.
        auto plain = std::make_unique<pugi::xml_document>();
        auto kept = std::make_unique<Kept>();
        kept->reserve(1 << 20);
        auto t0 = Clock::now();
        if (!plain->load_file(path.c_str())) state.SkipWithError("pugixml parse failed");
        auto t1 = Clock::now();
        walkAndKeep(*plain, *kept);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(walkOnly(*plain));
        visit += seconds(Clock::now() - t2);
        values = kept->wholes.size() + kept->reals.size() + kept->flags.size() + kept->texts.size();
        plain.reset();
        kept.reset();
        auto document = std::make_unique<pugi::xml_document>();
        auto imported = std::make_unique<CClients>();
        auto t3 = Clock::now();
        document->load_file(path.c_str());
        const bool ok = imported->ImportXMLNode(document->document_element())->Number() == 0;
        auto t4 = Clock::now();
        if (!ok || imported->Clients()->Count() != kClients) state.SkipWithError("import failed");
        parse += seconds(t1 - t0);
        walk += seconds(t2 - t1);
        ours += seconds(t4 - t3);
        state.SetIterationTime(seconds(t4 - t3));
    }
    report(state, ours, parse + walk);
    state.counters["pugixml_parse_s"] = parse / static_cast<double>(state.iterations());
    state.counters["walk_and_keep_s"] = walk / static_cast<double>(state.iterations());
    state.counters["walk_only_s"] = visit / static_cast<double>(state.iterations());
    state.counters["ratio_to_parse"] = ours / parse;
    state.counters["ratio_to_parse_and_walk_only"] = ours / (parse + visit);
    state.counters["values_kept"] = static_cast<double>(values);
}

BENCHMARK(BM_ExportVersusPugixmlWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportVersusPugixmlRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
