// The communication setup window's rules without a window: the lists, the frames, what a
// choice writes (the port-swap rule), the automatic-search box and the unload.
#include "link/comm_setup.h"
#include "link_fixture.h"

#include "host/error_report.h"
#include "host/module_flags.h"

#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

using namespace linktest;
namespace E = zam::link::Ecomset;

namespace {

// Gives each test the eight bauds with their line codes and a fresh settings file, and drives the
// window's rules through a plain State.
class CommSetup : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // The two lists pair by index: entry 2 is 9600 with code 227, entry 7 is 115200 with code
        // 131.
        host::baudRateList = {2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200};
        host::baudCodeList = {163, 195, 227, 3, 35, 67, 99, 131};
        host::moduleFlags.reset();
        // A section the window does not own: tests that compare the whole file also see that it
        // survives.
        std::ofstream(host::iniFilePath) << "[Other]\nkey=value\n";
    }
    static std::string fileText() {
        std::ifstream in(host::iniFilePath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The window's state as its load leaves it, over the ports given (0-based).
    E::State loaded(int16_t analyzer, int16_t audiometer) {
        // Set before the load, which fills the two frames from these ports.
        host::instrumentPorts.analyzerPort = analyzer;
        host::instrumentPorts.audiometerPort = audiometer;
        E::State s;
        E::SerialPortsLoad(s);
        return s;
    }
};

} // namespace

TEST_F(CommSetup, ListsPortsBaudsAndPollValues) {
    const auto& ports = E::portItems();
    ASSERT_EQ(ports.size(), 255u);
    // The text counts from 1 and the data from 0: "COM  - 3" carries 2.
    EXPECT_EQ(ports[0].text, "COM  - 1");
    EXPECT_EQ(ports[0].data, 0);
    EXPECT_EQ(ports[2].text, "COM  - 3");
    EXPECT_EQ(ports[254].text, "COM  - 255");
    EXPECT_EQ(ports[254].data, 254);
    const auto bauds = E::baudItems();
    ASSERT_EQ(bauds.size(), 8u);
    EXPECT_EQ(bauds[2].text, "9600");
    EXPECT_EQ(bauds[7].data, 115200);
    EXPECT_EQ(E::pollDelayItems().front().data, 40);
    EXPECT_EQ(E::pollDelayItems().size(), 7u);
    EXPECT_EQ(E::pollHoldoffItems().front().data, 10);
    EXPECT_EQ(E::pollHoldoffItems().size(), 10u);
    // Line codes to bauds; a code of none gives 0.
    const std::pair<int32_t, int32_t> codes[] = {{163, 2400}, {227, 9600}, {3, 19200}, {131, 115200}, {0, 0}, {9600, 0}};
    // The last pair is a baud given as a code: 9600 is not in the code list, so it gives 0.
    for (auto [code, baud] : codes) EXPECT_EQ(E::baudFromLineCode(code), baud) << code;
}

TEST_F(CommSetup, LoadingFillsTheFramesAndWritesNothing) {
    host::autoBaudSearch = true;
    host::audiometerBaudRates[3] = 19200;
    host::analyzerBaudRates[1] = 14400; // stored by a search: not one of the eight
    const std::string before = fileText();
    E::State s = loaded(1, 3);
    EXPECT_EQ(s.frames[E::kAnalyzer].port, 1);
    // 14400 is not in the list, so no row is selected: -1. On the other side 19200 is row 3.
    EXPECT_EQ(s.frames[E::kAnalyzer].baud, -1);
    EXPECT_EQ(s.frames[E::kAudiometer].port, 3);
    EXPECT_EQ(s.frames[E::kAudiometer].baud, 3);
    EXPECT_TRUE(s.autoBaud);
    EXPECT_FALSE(s.advancedOpen);
    EXPECT_EQ(s.helpContext, 60);
    // A choice while the controls' events are suppressed or the window loads writes nothing.
    {
        // Suppression ends with this block, so the loading flag below is tested by itself.
        host::SuppressControlEvents suppress;
        E::listChoice(s, E::kAudiometer);
    }
    s.loading = true;
    E::listChoice(s, E::kAudiometer);
    s.loading = false;
    EXPECT_EQ(fileText(), before);
    // Choosing the analyzer's port again keeps its stored baud.
    E::listChoice(s, E::kAnalyzer);
    // The frame still has baud -1, which must leave the stored rate as it is and not replace it
    // with a rate from the list.
    EXPECT_EQ(host::analyzerBaudRates[1], 14400);
    EXPECT_EQ(ini("BaudRates Analyzer", "BaudRate1"), "14400");
    EXPECT_TRUE(shownTexts().empty());
}

TEST_F(CommSetup, AChoiceSeparatesEqualPortsAndWritesBothPortsAndTheirBauds) {
    // In the first case the other side moves one port up, from 1 to 2, that is COM3. From 254, the
    // last port, there is no way up, so it moves down to 253, COM 254. The third case has
    // different ports and so no message.
    struct Case {
        int16_t side;
        int16_t chosenPort;
        int16_t otherPort; // before
        int16_t otherAfter;
        const char* message; // "" for none
        // Com Ports entries count from 1 but BaudRate keys from 0: port 2 is written as Analyzer
        // Port=3 and as BaudRate2.
        const char* expected; // the file's sections after [Other]
    } cases[] = {
        {E::kAudiometer, 1, 1, 2,
         "The Audiometer and analyzer cannot be assigned to the same COM port. The analyzer COM port has been changed to "
         "COM 3",
         "[Com Ports]\nAnalyzer Port=3\nAudiometer Port=2\n[BaudRates Analyzer]\nBaudRate2=9600\n"
         "[BaudRates Audiometer]\nBaudRate1=9600\n[BaudRates]\nBaudRate2=9600\nBaudRate1=9600\n"},
        {E::kAnalyzer, 254, 254, 253,
         "The Analyzer and audiometer cannot be assigned to the same COM port. The audiometer COM port has been changed "
         "to COM 254",
         "[Com Ports]\nAnalyzer Port=255\nAudiometer Port=254\n[BaudRates Analyzer]\nBaudRate254=9600\n"
         "[BaudRates Audiometer]\nBaudRate253=9600\n[BaudRates]\nBaudRate254=9600\nBaudRate253=9600\n"},
        {E::kAudiometer, 3, 1, 1, "",
         "[Com Ports]\nAnalyzer Port=2\nAudiometer Port=4\n[BaudRates Analyzer]\nBaudRate1=9600\n"
         "[BaudRates Audiometer]\nBaudRate3=9600\n[BaudRates]\nBaudRate1=9600\nBaudRate3=9600\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Written anew for each case, because the whole file is compared and keys of an earlier
        // case would stay in it.
        std::ofstream(host::iniFilePath) << "[Other]\nkey=value\n";
        ui_.messages().shown.clear();
        const int16_t other = c.side == E::kAnalyzer ? E::kAudiometer : E::kAnalyzer;
        // The side under test starts on port 0 and the other on otherPort; the choice is then put
        // in the frame, as the window would do.
        E::State s = c.side == E::kAnalyzer ? loaded(0, c.otherPort) : loaded(c.otherPort, 0);
        s.frames[size_t(c.side)].port = c.chosenPort;
        E::listChoice(s, c.side);
        const auto& p = host::instrumentPorts;
        EXPECT_EQ(c.side == E::kAnalyzer ? p.analyzerPort : p.audiometerPort, c.chosenPort);
        EXPECT_EQ(c.side == E::kAnalyzer ? p.audiometerPort : p.analyzerPort, c.otherAfter);
        EXPECT_EQ(s.frames[size_t(other)].port, c.otherAfter); // its frame refilled
        EXPECT_EQ(shownTexts(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(fileText(), std::string("[Other]\nkey=value\n") + c.expected);
    }
}

TEST_F(CommSetup, ABaudChoiceSetsThePortsEntriesAndTheUnloadWritesAnalyzerFirst) {
    E::State s = loaded(1, 2);
    s.frames[E::kAudiometer].baud = 4; // 28800
    E::listChoice(s, E::kAudiometer);
    EXPECT_EQ(host::portBaudRates[2], 28800);
    EXPECT_EQ(host::audiometerBaudRates[2], 28800);
    // The analyzer's rate for the same port stays: a choice writes the common table and that of
    // its own side.
    EXPECT_EQ(host::analyzerBaudRates[2], 9600);
    EXPECT_EQ(ini("BaudRates Audiometer", "BaudRate2"), "28800");
    // Both frames on COM5 at the unload: the analyzer frame goes first, so the audiometer's
    // frame is the one that meets an equal port and moves the analyzer.
    s.frames[E::kAnalyzer].port = 4;
    s.frames[E::kAudiometer].port = 4;
    E::unload(s);
    EXPECT_EQ(host::instrumentPorts.audiometerPort, 4);
    // The analyzer, moved from 4 to 5, is COM6 in the file, and the audiometer keeps COM5.
    EXPECT_EQ(host::instrumentPorts.analyzerPort, 5);
    ASSERT_EQ(shownTexts().size(), 1u);
    // rfind with position 0 tests how the text begins.
    EXPECT_EQ(shownTexts()[0].rfind("The Audiometer and analyzer", 0), 0u);
    EXPECT_EQ(ini("Com Ports", "Analyzer Port"), "6");
    EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "5");
    EXPECT_FALSE(s.frames[0].filled);
    EXPECT_FALSE(s.frames[1].filled);
}

TEST_F(CommSetup, TheAutomaticSearchBoxWritesItsKeyAndAFailedWriteChangesNothing) {
    E::State s = loaded(0, 1);
    // Ends on false, so the failed tick below would show if it changed anything.
    for (const bool ticked : {true, false}) {
        E::autoBaudChkBox_Click(s, ticked);
        EXPECT_EQ(host::autoBaudSearch, ticked);
        EXPECT_EQ(ini("Korva Communication", "AutoBaudSearch"), ticked ? "True" : "False");
    }
    // The settings path naming a folder: both writes fail, are reported, and change nothing.
    const std::string saved = host::iniFilePath;
    // Opening a folder for writing fails, whatever the rights of the user running the test.
    host::iniFilePath = std::filesystem::path(saved).parent_path().string();
    E::autoBaudChkBox_Click(s, true);
    s.frames[E::kAudiometer].port = 7;
    E::listChoice(s, E::kAudiometer);
    const std::string path = host::iniFilePath;
    // Put back before the checks, which read the real file again.
    host::iniFilePath = saved;
    EXPECT_FALSE(host::autoBaudSearch);
    EXPECT_FALSE(s.autoBaud);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"autoBaudChkBox_Click_ERR: Path/File access error: " + path,
                                                      "writetoinifiles_ERR: Path/File access error: " + path}));
    EXPECT_EQ(host::instrumentPorts.audiometerPort, 1);
    // The frame goes back from 7 to the port still in force.
    EXPECT_EQ(s.frames[E::kAudiometer].port, 1);
    EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "");
}

TEST_F(CommSetup, TrapTextsWhenTheLinkLibraryIsMissing) {
    // No file has this name, so binding fails at the first library call and each routine's own
    // trap must report it.
    link::setVostComPath((std::filesystem::path(host::iniFilePath).parent_path() / "missing.so").string());
    struct Case {
        const char* trap;
        std::function<void(E::State&)> run;
    } cases[] = {
        {"checkAudiometer_Error: ", [](E::State& s) { E::checkAudiometer(s); }},
        {"checkAnalyzer_ERR: ", [](E::State& s) { E::checkAnalyzer(s); }},
        {"setPollParameters_ERR: ", [](E::State& s) { E::setPollParameters(s); }},
        {"setDefaultPollParameters_ERR: ", [](E::State& s) { E::setDefaultPollParameters(s); }},
        {"displayPollData_ERR: ", [](E::State& s) { E::displayPollData(s); }},
        {"ResetDevice_Error: ", [](E::State&) { E::ResetAnalyzerDevice(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        E::State s = loaded(2, 1);
        s.pollDelay = s.pollHoldoff = 0;
        // Messages from the load are dropped, so the one counted below comes from the call.
        ui_.messages().shown.clear();
        c.run(s);
        ASSERT_EQ(shownTexts().size(), 1u);
        const std::string text = shownTexts()[0];
        // An ASSERT, because the next check reads the character right after the prefix.
        ASSERT_EQ(text.rfind(c.trap, 0), 0u) << text;
        // Without the error's number.
        EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(text[std::string(c.trap).size()]))) << text;
        EXPECT_EQ(host::PointerDepth(), -1);
    }
}
