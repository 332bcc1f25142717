// The COM port search over several simulated instruments, silent ports and missing ones.
#include "link_fixture.h"

#include <filesystem>
#include <dlfcn.h>

namespace linktest {
namespace {

// Runs the searches against several simulators at once and checks three places where the result
// ends up: the host's globals, the settings file, and the library's own view of which ports are
// open.
class PortSearch : public LinkTest {
protected:
    // Whether the library holds the port open, asked of the library itself.
    static bool isOpen(int port) {
        // RTLD_NOLOAD returns a handle only to a library that is loaded already, so the question
        // goes to the same copy, with the same port table, that the link uses. The dlclose below
        // gives back just this extra reference.
        void* lib = ::dlopen(ZAM_VOSTCOM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
        // decltype takes the signature from the declaration without calling or linking the
        // function; the address itself comes from dlsym.
        auto status = reinterpret_cast<decltype(&::GetPortStatus)>(::dlsym(lib, "GetPortStatus"));
        TPortStatus st{};
        status(port, &st);
        ::dlclose(lib);
        // -9003 stands for a port that is not open, the code the search also returns when it finds
        // nothing. Any other state counts as open.
        return st.state != -9003;
    }
    void put(const std::string& section, const std::string& key, const std::string& value) {
        host::writeINIValue(host::iniFilePath, section, key, value);
    }
};

// The search has to pass COM1, which is silent, and COM2, where an MQ3 answers but is no
// audiometer, before it reaches the VORP on COM3.
TEST_F(PortSearch, AutomaticSearchGoesOnPastASilentPortAndAnAnalyzer) {
    for (bool analyzerOnCom2 : {false, true}) {
        SCOPED_TRACE(analyzerOnCom2 ? "COM2 is the analyzer's port" : "COM2 is no side's port");
        resetLinkState();
        host::autoBaudSearch = true;
        host::instrumentPorts.audiometerPort = 4;
        // Index 1 is COM2, so in the second round the search runs across a port that belongs to
        // the analyzer side; 5 lies away from the instruments.
        host::instrumentPorts.analyzerPort = analyzerOnCom2 ? 1 : 5;
        silentPort(1);
        auto& mq3 = instrument(2);
        model(mq3, sim::Model::Mq3);
        auto& vorp = instrument(3, 19200);
        model(vorp, sim::Model::Vorp);

        EXPECT_EQ(link::startSearchingComPortAudiometer(), 0);
        EXPECT_EQ(host::instrumentPorts.audiometerPort, 2);
        // The reset filled the baud tables with 9600, so 19200 can only come from the search.
        EXPECT_EQ(host::audiometerBaudRates[2], 19200);
        EXPECT_EQ(host::instrumentPorts.audiometerType, 135);
        // The port is stored as a COM number, index 2 as "3", while the baud key keeps the index:
        // BaudRate2.
        EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "3");
        EXPECT_EQ(ini("BaudRates", "BaudRate2"), "19200");
        EXPECT_EQ(ini("BaudRates Audiometer", "BaudRate2"), "19200"); // read back at the next start
        ASSERT_FALSE(ui_.messages().shown.empty());
        const auto& shown = ui_.messages().shown.back();
        EXPECT_EQ(shown.text, "Audiometer: KORVA VORP Audiometer found @ COM 3 at baudrate: 19200");
        EXPECT_EQ(shown.style, 0);
        EXPECT_EQ(shown.caption, "KORVA Audiometer Module");
        const auto asked = codes(mq3);
        // all_of is true for an empty list, so first it must be certain that the MQ3 was asked at
        // all. Then nothing but command 28 may have reached it.
        EXPECT_FALSE(asked.empty());
        EXPECT_TRUE(std::ranges::all_of(asked, [](uint16_t c) { return c == 28; }));
        // The search closes a port it passed unless the other side uses it; closing COM2 there
        // would cut off the analyzer.
        EXPECT_EQ(isOpen(1), analyzerOnCom2);
        EXPECT_TRUE(isOpen(2));
        EXPECT_FALSE(isOpen(0));
        for (int port : {0, 1, 2}) link::callClosePort(static_cast<int16_t>(port));
        // The search starts from the stored port. Left at "3", the second round would begin at the
        // VORP and never pass COM1 and COM2.
        host::writeINIValue(host::iniFilePath, "Com Ports", "Audiometer Port", std::string());
    }
}

TEST_F(PortSearch, StoredPortThatCannotBeUsedStartsAtCom1) {
    host::autoBaudSearch = true;
    auto& tax = instrument(1);
    model(tax, sim::Model::Tax100);
    for (const char* stored : {"", "0", "-4", "300", "abc", "70000"}) {
        // Written anew in each round, because a successful search replaces the bad value with "1".
        // The values cover an empty entry, zero, a negative number, 300, plain text, and 70000,
        // which is more than a 16-bit port number can hold.
        put("Com Ports", "Audiometer Port", stored);
        EXPECT_EQ(link::searchComPortAudiometer(), 0) << stored;
        EXPECT_EQ(host::instrumentPorts.audiometerPort, 0) << stored;
        EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "1") << stored;
    }
    EXPECT_TRUE(ui_.messages().shown.empty()); // searchComPort* reports nothing itself
}

TEST_F(PortSearch, FixedSearchTriesTheConfiguredPortThreeTimes) {
    auto& mq3 = instrument(3);
    model(mq3, sim::Model::Mq3);
    host::instrumentPorts.audiometerPort = 2;
    EXPECT_EQ(link::searchComPortAudiometer(), 9501);
    // received() folds neighbours with the same code and data, so equal tries stay three entries
    // only because packets with code 0x7FFF lie between them.
    EXPECT_EQ(codes(mq3), (std::vector<uint16_t>{28, 28, 28}));
    EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "");

    // The same simulator now answers as another model, so the search that has just failed succeeds
    // on the unchanged port, and only then are port and baud stored.
    model(mq3, sim::Model::Tax102);
    host::audiometerBaudRates[2] = 9600;
    EXPECT_EQ(link::searchComPortAudiometer(), 0);
    EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "3");
    EXPECT_EQ(ini("BaudRates Audiometer", "BaudRate2"), "9600");
}

TEST_F(PortSearch, AFoundPortThatCannotBeStoredIsReportedOnceAndStaysInUse) {
    auto& tax = instrument(3);
    model(tax, sim::Model::Tax102);
    host::instrumentPorts.audiometerPort = 2;
    host::audiometerBaudRates[2] = 9600;
    // A folder in the settings file's place: no write can replace it.
    std::filesystem::remove(host::iniFilePath);
    std::filesystem::create_directory(host::iniFilePath);
    // A failed write must not spoil the search: it still returns 0 and keeps the port. One message
    // is expected although the port and its baud are separate entries.
    EXPECT_EQ(link::searchComPortAudiometer(), 0);
    EXPECT_EQ(host::instrumentPorts.audiometerPort, 2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"searchComPortAudiometer_ERR: Path/File access error: " +
                                                     host::iniFilePath});
}

// The instrument answers and its type is kept in both places, yet the search ends with 9503 and
// the generic text, as type 108 is not accepted as an audiometer here.
TEST_F(PortSearch, Type108EndsNoAudiometerSearch) {
    auto& tax = instrument(3);
    model(tax, sim::Model::Tax108);
    host::instrumentPorts.audiometerPort = 2;
    EXPECT_EQ(link::startSearchingComPortAudiometer(), 9503);
    EXPECT_EQ(host::instrumentPorts.audiometerType, 108);
    EXPECT_EQ(link::identification.machineType, 108);
    ASSERT_EQ(ui_.messages().shown.size(), 1u);
    EXPECT_EQ(ui_.messages().shown[0].text, "KORVA comunication driver generic error.");
    EXPECT_EQ(ui_.messages().shown[0].style, 48);
}

TEST_F(PortSearch, AnalyzerSearchPassesAnAudiometerAndKeepsTheAudiometersPortOpen) {
    host::autoBaudSearch = true;
    host::instrumentPorts.audiometerPort = 1; // COM2
    // The stored "2" makes the analyzer search begin at COM2, the audiometer's port, where the
    // answer is no analyzer; it has to go on to COM3.
    put("Com Ports", "Analyzer Port", "2");
    auto& tax = instrument(2);
    model(tax, sim::Model::Tax100);
    auto& mq8 = instrument(3);
    model(mq8, sim::Model::Mq8);
    EXPECT_EQ(link::startSearchingComPortAnalyzer(), 0);
    EXPECT_EQ(host::instrumentPorts.analyzerPort, 2);
    EXPECT_EQ(link::identification.analyzerType, 40);
    EXPECT_EQ(ini("Com Ports", "Analyzer Port"), "3");
    EXPECT_EQ(ini("BaudRates Analyzer", "BaudRate2"), "9600");
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Analyzer: KORVA MQ8 found @ COM 3 at baudrate: 9600"});
    EXPECT_TRUE(isOpen(1));
}

TEST_F(PortSearch, VorpAnswersBothSearches) {
    auto& vorp = instrument(4);
    model(vorp, sim::Model::Vorp);
    host::instrumentPorts.audiometerPort = 3;
    host::instrumentPorts.analyzerPort = 3;
    // Identifying does not open the port itself, so the same call gives 9503 before the open and 0
    // after it.
    EXPECT_EQ(link::identifyInstrumentAudiometer(3), 9503); // not open yet: no instrument
    ASSERT_EQ(link::openAudiometerPort(3, false), 0);
    EXPECT_EQ(link::identifyInstrumentAudiometer(3), 0);
    EXPECT_EQ(link::identifyInstrumentAnalyzer(3), 0);
    EXPECT_EQ(link::identification.analyzerType, 135);
}

// No simulator is started, so the search runs out of ports. The configured port stays at 1, the
// value from the reset, and the settings entry stays empty.
TEST_F(PortSearch, NothingAnywhereWritesNothing) {
    host::autoBaudSearch = true;
    const int16_t r = link::startSearchingComPortAudiometer();
    EXPECT_EQ(r, -9003);
    EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "");
    EXPECT_EQ(host::instrumentPorts.audiometerPort, 1);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"KORVA comunication port not open."});
}

} // namespace
} // namespace linktest
