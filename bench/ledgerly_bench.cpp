// Export and import of a large client list against writing and parsing the same file with
// pugixml alone. Each benchmark times both in every iteration and reports the ratio.
#include "ledgerly/ledgerly.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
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

void BM_ImportVersusPugixmlParse(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string path = (f.dir / "clients.xml").string();
    double ours = 0, alone = 0;
    for (auto _ : state) {
        // Only the reading is timed; the trees are taken down afterwards.
        auto plain = std::make_unique<pugi::xml_document>();
        auto t0 = Clock::now();
        if (!plain->load_file(path.c_str())) state.SkipWithError("pugixml parse failed");
        auto t1 = Clock::now();
        plain.reset();
        auto document = std::make_unique<pugi::xml_document>();
        auto imported = std::make_unique<CClients>();
        auto t2 = Clock::now();
        document->load_file(path.c_str());
        const bool ok = imported->ImportXMLNode(document->document_element())->Number() == 0;
        auto t3 = Clock::now();
        if (!ok || imported->Clients()->Count() != kClients) state.SkipWithError("import failed");
        alone += seconds(t1 - t0);
        ours += seconds(t3 - t2);
        state.SetIterationTime(seconds(t3 - t2));
    }
    report(state, ours, alone);
}

BENCHMARK(BM_ExportVersusPugixmlWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportVersusPugixmlParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
