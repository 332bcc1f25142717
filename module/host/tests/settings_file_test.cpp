/*
 * Checks reading, writing and converting settings file values, each test on a file of its own in
 * the temporary folder. Most tests put a text with awkward lines, read it back through
 * readINIValue or readNumberedINIValues and compare IniValue results, which keep a text apart from
 * a default of another type. The others write values and compare the whole file, convert texts to
 * numbers and truth values, and run the reader class that shows a message and raises.
 */
#include "host/general_class.h"
#include "host/settings_file.h"
#include "host_fixture.h"
#include "runtime/error.h"

#include <sys/stat.h>

namespace host = zam::host;
using host::IniValue;

namespace {

using SettingsFile = HostFolder;

// A missing key and an empty value treat the default differently: the missing key gives its text
// form, "True", while the empty value gives the default unchanged, the truth value true. Found
// texts are trimmed and cut to 254 characters, and a missing file behaves like a missing key.
TEST_F(SettingsFile, ReadGivesTextsDefaultsAndEmpty) {
    put("[Audiometric]\nShow Graph Lines=False\nEmpty=\nPadded=   9600   \nLong=" + std::string(300, 'x') + "\n");
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Missing", true), IniValue(std::string("True")));
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Show Graph Lines", true), IniValue(std::string("False")));
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Empty", true), IniValue(true)); // the default itself
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Missing"), IniValue());
    EXPECT_TRUE(host::isEmptyValue(host::readINIValue(ini(), "Audiometric", "Missing")));
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Padded"), IniValue(std::string("9600")));
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Missing", 9600), IniValue(std::string("9600")));
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Long"), IniValue(std::string(254, 'x')));
    EXPECT_EQ(host::readINIValue(ini() + ".none", "Audiometric", "Show Graph Lines", 5), IniValue(std::string("5")));
}

// A run of numbered keys read in one pass gives, key by key, what single reads give: the
// first of equal names, names without regard to case, the number's own digits only, the
// default for missing and empty values, trimmed and cut values; other sections untouched.
TEST_F(SettingsFile, NumberedReadsMatchSingleReadsKeyByKey) {
    std::string text = "[Other]\nBaudRate1=1\n[BaudRates]\n";
    // Fills every third number from 0 to 297 with 100 plus the number, so BaudRate6 holds 106. The
    // numbers between are free for the odd lines below, and those from 255 on lie past the count
    // that is read.
    for (int i = 0; i < 300; i += 3) text += "BaudRate" + std::to_string(i) + "=" + std::to_string(100 + i) + "\n";
    text += "baudrate4=4800\nBAUDRATE4=1\nBaudRate04=2\nBaudRate+5=3\nBaudRate 7=4\nBaudRate6=other\n"
            "BaudRate8=\nBaudRate10 =  19200  \n;BaudRate11=5\nBaudRate13=" + std::string(300, 'y') + "\n"
            "BaudRate=6\nBaudRate-1=7\n[baudrates]\nBaudRate14=8\n";
    put(text);
    // With 9600 as default, the absent BaudRate1 must give the text "9600" but the empty BaudRate8
    // the number itself, just as single reads do.
    for (const IniValue& def : {IniValue(), IniValue(int32_t{9600})}) {
        const auto values = host::readNumberedINIValues(ini(), "BaudRates", "BaudRate", 255, def);
        ASSERT_EQ(values.size(), 255u);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], host::readINIValue(ini(), "BaudRates", "BaudRate" + std::to_string(i), def)) << i;
    }
    const auto values = host::readNumberedINIValues(ini(), "BaudRates", "BaudRate", 20);
    EXPECT_EQ(values[4], IniValue(std::string("4800")));
    EXPECT_EQ(values[6], IniValue(std::string("106"))); // the first of the two
    EXPECT_EQ(values[10], IniValue(std::string("19200")));
    EXPECT_EQ(values[13], IniValue(std::string(254, 'y')));
    // Number 1 stands only in [Other], 5 and 7 are written with a plus sign and a space, 8 is
    // empty, 11 is commented out, and 14 is in a second section of the same name, which is not
    // searched.
    for (size_t i : {1, 5, 7, 8, 11, 14}) EXPECT_TRUE(host::isEmptyValue(values[i])) << i;
    EXPECT_EQ(host::readNumberedINIValues(ini() + ".none", "BaudRates", "BaudRate", 3, int32_t{5}),
              std::vector<IniValue>(3, IniValue(std::string("5"))));
}

// Keys are stored exactly as given, so the space at the end of "PT Avg Frequency Curve " stays
// before the equals sign. A section that is not there yet is added at the end.
TEST_F(SettingsFile, WriteStoresTextFormsAndReportsFailure) {
    EXPECT_TRUE(host::writeINIValue(ini(), "Audiometric", "Show Graph Lines", false));
    EXPECT_TRUE(host::writeINIValue(ini(), "Audiometric", "Default Amplitude Increment", 2.5f));
    EXPECT_TRUE(host::writeINIValue(ini(), "Audiometric", "PT Avg Frequency Curve ", int16_t{3}));
    EXPECT_TRUE(host::writeINIValue(ini(), "Audio Color Settings R", "Curve0", std::string("&H2136CB&")));
    EXPECT_EQ(content(),
              "[Audiometric]\nShow Graph Lines=False\nDefault Amplitude Increment=2.5\nPT Avg Frequency Curve =3\n"
              "[Audio Color Settings R]\nCurve0=&H2136CB&\n");
    ::chmod(ini().c_str(), 0444);
    // The file is read-only now; the failed write is answered with false and must not change what
    // later reads return.
    EXPECT_FALSE(host::writeINIValue(ini(), "Audiometric", "Show Graph Lines", true));
    EXPECT_EQ(host::readINIValue(ini(), "Audiometric", "Show Graph Lines"), IniValue(std::string("False")));
}

// The hexadecimal text &HFF is 15 * 16 + 15 = 255, and 2.5 becomes the integer 2, not 3. A text
// that is neither a number nor a truth word raises, as does 256, one more than a byte holds.
TEST_F(SettingsFile, ConversionsFollowTheRunTime) {
    EXPECT_FALSE(host::iniBool(std::string("0")));
    EXPECT_TRUE(host::iniBool(std::string("1")));
    EXPECT_TRUE(host::iniBool(std::string("True")));
    EXPECT_TRUE(host::iniBool(true));
    EXPECT_EQ(host::iniLong(std::string("&HFF")), 255);
    EXPECT_FLOAT_EQ(host::iniSingle(std::string("2.5")), 2.5f);
    EXPECT_EQ(host::iniInteger(std::string("2.5")), 2);
    EXPECT_THROW(host::iniBool(std::string("yes")), zam::runtime::Error);
    EXPECT_THROW(host::iniByte(std::string("256")), zam::runtime::Error);
}

TEST_F(SettingsFile, ReaderClassReturnsTrimmedValueOrReportsAndRaises) {
    put("[S]\nK=  value  \n");
    host::ZAMAudGeneralClass reader;
    reader.ININame(ini());
    reader.Section("S");
    reader.Key("K");
    EXPECT_EQ(reader.ReadINISettings(), "value");
    EXPECT_TRUE(doubles.messages().shown.empty());

    host::ZAMAudGeneralClass unset; // nothing set: the empty key of the empty section
    // Only reader is given the missing key; unset fails with no file, section or key at all. Each
    // failure both shows a message box and raises, hence the two boxes expected after the loop.
    for (auto* r : {&reader, &unset}) {
        reader.Key("Missing");
        try {
            r->ReadINISettings();
            ADD_FAILURE() << "no error raised";
        } catch (const zam::runtime::Error& e) {
            EXPECT_EQ(e.number(), -2147219990);
            EXPECT_EQ(e.source(), "CReadINI.ReadINISettings");
        }
    }
    ASSERT_EQ(doubles.messages().shown.size(), 2u);
    const auto& shown = doubles.messages().shown[0];
    EXPECT_EQ(shown.text, "Error Number: -2147219990\r\nError Description: Initialization File Error!");
    EXPECT_EQ(shown.style, 16);
    EXPECT_EQ(shown.caption, "Initialization File Error");
}

} // namespace
