// The screen on an 80x25 buffer.
#include <gtest/gtest.h>

#include "fake_pellar.h"
#include "linkcheck/screen.h"

namespace linkcheck {
namespace {

using testing::FakePellar;

// Holds a Screen that draws into an in-memory 80x25 buffer, with a PellarLink on top of the
// scripted driver's functions. The tests set fields of the run state, the link state or the driver
// directly, call one drawing method and then read the cells back by column and row, both counted
// from 1. Time is the buffer's own clock, moved by Delay and advance, so nothing here waits in
// real time.
class ScreenTest : public ::testing::Test {
protected:
    // The initializers rely on the order of the members below: driver has to exist before link
    // takes its functions, and buffer, link and run before screen is built on them.
    ScreenTest() : link(driver.fn()), screen(buffer, link, run) {}

    // Tests that read buffer cells call this first, since the three boxes supply the frames around
    // the text. Tests that look only at the stored lines or at the run state do without it.
    void drawAll()
    {
        screen.DrawInfoBox();
        screen.DrawHelpBox();
        screen.DrawMessageBox();
    }
    // Text of an explanation row (rows 16-23), without the frame.
    std::string explanationRow(int i) const { return buffer.text(3, 16 + i, 76); }
    // Fills up with blanks to n, so that a comparison also proves that older, longer text in the
    // field was wiped. A string longer than n would be cut.
    static std::string padded(std::string s, size_t n)
    {
        s.resize(n, ' ');
        return s;
    }

    FakePellar driver;
    PellarLink link;
    RunState run;
    ScreenBuffer buffer;
    Screen screen;
};

TEST_F(ScreenTest, FramesStandWhereTheyBelong)
{
    drawAll();
    // The rows are written without trailing blanks. The status text "TESTING ---" and the key line
    // in row 25 belong to the drawn boxes, as nothing has updated a field yet.
    const std::string expected[25] = {
        "╔════════════════════╗",
        "║ Pellar Information ║",
        "╟────────┬───────────╢ ╔══════════════════════════╤════════════════════════════╗",
        "║ Version│           ║ ║     Test  Messages       │ Status:   TESTING ---      ║",
        "║    Date│           ║ ╟──────────────────────────┴────────────────────────────╢",
        "║    Port│           ║ ║                                                       ║",
        "║   Speed│           ║ ║                                                       ║",
        "║ Stat.AX│           ║ ║                                                       ║",
        "║ Stat.BX│           ║ ║                                                       ║",
        "║ Stat.CX│           ║ ║                                                       ║",
        "║ Stat.DX│           ║ ║                                                       ║",
        "╚════════╧═══════════╝ ╚═══════════════════════════════════════════════════════╝",
        "╔═══════════════════════╤═════════════════════════════╤════════════════════════╗",
        "║                       │       Help Information      │                        ║",
        "╟───────────────────────┴─────────────────────────────┴────────────────────────╢",
        "║                                                                              ║",
        "║                                                                              ║",
        "║                                                                              ║",
        "║                                                                              ║",
        "║                                                                              ║",
        "║                                                                              ║",
        "║                                                                              ║",
        "║                                                                              ║",
        "╚══════════════════════════════════════════════════════════════════════════════╝",
        "  Press 1 to select COM1,  2 for COM2,  3 for COM3,  4 for COM4,  or Q to Quit",
    };
    // The array counts from 0 and the buffer rows from 1, hence r + 1 in the lookup and in the
    // failure text.
    for (int r = 0; r < 25; ++r) {
        std::string row = buffer.row(r + 1);
        // Rows 1 and 2 end at the information box, and the rest of their 80 columns is blank. The
        // blanks come off here to match the expected text.
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        EXPECT_EQ(row, expected[r]) << "row " << r + 1;
    }
}

TEST_F(ScreenTest, MessagesScrollAndAreCut)
{
    drawAll();
    // The message box keeps six lines in rows 6 to 11. Seven messages push out the first one,
    // which leaves message 2 on top and message 7 at the bottom.
    for (int i = 1; i <= 7; ++i)
        screen.AddMessageLine("message " + std::to_string(i));
    EXPECT_EQ(screen.messageLines().front(), "message 2");
    EXPECT_EQ(buffer.text(26, 6, 9), "message 2");
    EXPECT_EQ(buffer.text(26, 11, 9), "message 7");

    // 60 characters are cut to 53 in the stored line too, not just on the screen. Frame, blank, 53
    // characters, blank and frame make the 57 columns from 24 to 80, so an uncut line would run
    // over the right frame.
    screen.AddMessageLine(std::string(60, 'x'));
    EXPECT_EQ(screen.messageLines().back(), std::string(53, 'x'));
    EXPECT_EQ(buffer.text(24, 11, 57), "║ " + std::string(53, 'x') + " ║");
}

TEST_F(ScreenTest, SixLineExplanationKeepsTwoNewestOlderLines)
{
    drawAll();
    // Eight lines fill the explanation box. The six lines of the explanation then push out old 1
    // to old 6, so old 7 and old 8 move up to the top two rows and the new text takes rows 2 to 7.
    for (int i = 1; i <= 8; ++i)
        screen.AddExplanationLine("old " + std::to_string(i));
    ASSERT_TRUE(screen.Explain(errBadPacket));
    EXPECT_EQ(screen.messageLines().back(), "** Error: Bad Packet **");
    EXPECT_EQ(explanationRow(0), padded("old 7", 76));
    EXPECT_EQ(explanationRow(1), padded("old 8", 76));
    EXPECT_EQ(explanationRow(2), padded("A Bad Packet is an unusual error to get. It normally is only caused", 76));
    EXPECT_EQ(explanationRow(7), padded("appear occasionally.", 76));
}

TEST_F(ScreenTest, EveryExplainedErrorHasItsMessage)
{
    // Codes 6, 7 and 8 share one message, and code 9 has three asterisks on each side where the
    // others have two.
    const std::pair<uint16_t, const char*> messages[] = {
        {1, "** Error: Receive Error **"},
        {2, "** Error: Receive Overrun **"},
        {3, "** Error: Send Overflow **"},
        {4, "** Error: Send Overrun **"},
        {5, "** Error: Illegal Packet **"},
        {6, "** Error: Bad Packet **"},
        {7, "** Error: Bad Packet **"},
        {8, "** Error: Bad Packet **"},
        {9, "*** Error: PELLAR.COM not loaded ***"},
        {10, "** Error: No Poll being received **"},
        {104, "** Error: Incorrectly configured COM port **"},
        {105, "** Error: Unable to find external device baudrate **"},
    };
    // One screen serves all the codes in turn, so each check looks at the newest message only.
    for (const auto& [error, message] : messages) {
        ASSERT_TRUE(screen.Explain(error)) << error;
        EXPECT_EQ(screen.messageLines().back(), message);
        // A receive error adds two messages. Index 4 is the line just above the newest in the list
        // of six.
        if (error == errReceiveError) {
            EXPECT_EQ(screen.messageLines()[4], "Receive Error");
        }
    }
    // Codes without an explanation are reported by a false result, and 0, which stands for no
    // error, is one of them.
    for (uint16_t error : {0, 100, 101, 102, 103, 106, 11})
        EXPECT_FALSE(screen.Explain(error)) << error;
}

TEST_F(ScreenTest, ReceiveErrorLineKeepsItsTrailingBlank)
{
    screen.Explain(errReceiveError);
    // Read from the stored lines, because on the screen the trailing blank could not be told from
    // the padding.
    EXPECT_EQ(screen.explanationLines()[3], "the computer. The computer is receiving the poll request from the ");
}

TEST_F(ScreenTest, OneMomentOverwritesTheTopLineOnly)
{
    drawAll();
    for (int i = 1; i <= 8; ++i)
        screen.AddExplanationLine("line " + std::to_string(i));
    screen.ShowOneMoment();
    EXPECT_EQ(explanationRow(0), padded("+++ One Moment Please +++", 76));
    EXPECT_EQ(explanationRow(1), padded("line 2", 76));
    EXPECT_EQ(explanationRow(7), padded("line 8", 76));
}

TEST_F(ScreenTest, InstrumentLineAppearsWithTheNextExplanationLine)
{
    drawAll();
    const std::string blank(20, ' ');
    // With no instrument identified yet, adding a line leaves the field to the left of the help
    // title blank.
    screen.AddExplanationLine("a");
    EXPECT_EQ(buffer.text(3, 14, 20), blank);

    // Type 100 shows as TXA10, and version 620 is split into 6 and 20. The two identities appear
    // as eight hex digits with their leading zeros.
    run.instrumentType = 100;
    run.instrumentVersion = 620;
    run.identityS = 0x00011234;
    run.identityC = 0x00025678;
    EXPECT_EQ(buffer.text(3, 14, 20), blank);  // not before an explanation line
    screen.AddExplanationLine("b");
    EXPECT_EQ(buffer.text(3, 14, 15), "TXA10  Ver 6.20");
    EXPECT_EQ(buffer.text(57, 14, 22), "S:00011234  C:00025678");
}

TEST_F(ScreenTest, StatusFieldShowsSpinnerErrorsAndCompletion)
{
    drawAll();
    // The cycle count stands behind the spinner, which moves on one step with each update: first
    // the slash, then the bar.
    run.cycleCount = 7;
    screen.UpdateStatusField();
    EXPECT_EQ(buffer.text(62, 4, 18), padded("TESTING  / 7 ", 18));
    screen.UpdateStatusField();
    EXPECT_EQ(buffer.text(62, 4, 18), padded("TESTING  | 7 ", 18));

    // This code has no short text of its own in the status field, so its number, 106, is shown
    // instead.
    run.currentError = errPortNotWorking;
    screen.UpdateStatusField();
    EXPECT_EQ(buffer.text(62, 4, 19), "UNKNOWN ERROR: 106 ");

    // Error and status text alternate: the error for counters 1-5, the status text after.
    run.currentError = errNoPoll;
    link.state.statusHigh = 0x20;
    std::vector<std::string> shown;
    // Eleven updates fit five of each text plus one more that falls on the error, hence 6 to 5.
    // Only the totals are compared, as the updates above have already moved the counter.
    for (int i = 0; i < 11; ++i) {
        screen.UpdateStatusField();
        shown.push_back(buffer.text(62, 4, 11));
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), padded("NO POLL", 11)), 6);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Rsp Timeout"), 5);

    // The error and the status bit are cleared first, which leaves the field only the completion
    // to show.
    run.currentError = 0;
    link.state.statusHigh = 0;
    run.testComplete = true;
    screen.UpdateStatusField();
    EXPECT_EQ(buffer.text(62, 4, 18), padded("TEST COMPLETE", 18));
}

TEST_F(ScreenTest, InformationBoxValues)
{
    drawAll();
    run.versionText = "V6.10";
    run.dateText = "04/25/2011";
    // A divisor of 12 shows as 9600, which is 115200 / 12.
    run.speedDivisor = 12;
    link.state.rateSetting = 9601;
    ASSERT_TRUE(link.OpenDriverPort(3));  // idle answer on
    // Each status row joins a status register and its counter, so the third pair gives 0A00:0001
    // in the Stat.CX row.
    link.state.statusRegs = {0x0001, 0x0002, 0x0A00, 0};
    link.state.counterRegs = {0, 0, 0x0001, 0};
    screen.UpdateInfoBox();
    EXPECT_EQ(buffer.text(12, 4, 10), "V6.10     ");
    EXPECT_EQ(buffer.text(12, 5, 10), "04/25/2011");
    EXPECT_EQ(buffer.text(12, 6, 10), "COM3      ");
    EXPECT_EQ(buffer.text(12, 7, 10), "9600   QA ");
    EXPECT_EQ(buffer.text(12, 8, 9), "0001:0000");
    EXPECT_EQ(buffer.text(12, 10, 9), "0A00:0001");

    // Neither divisor yields a usable speed. Both show 0, so a divisor of zero must not reach a
    // division.
    for (uint16_t divisor : {0, 57601}) {
        run.speedDivisor = divisor;
        // Without this step the box would keep its old contents, as it is rewritten at most once
        // in 16 ms.
        buffer.advance(16);
        screen.UpdateInfoBox();
        EXPECT_EQ(buffer.text(12, 7, 9), "0      QA") << divisor;
    }
}

TEST_F(ScreenTest, InformationBoxIsRewrittenOncePerSixteenMilliseconds)
{
    drawAll();
    run.versionText = "one";
    screen.UpdateInfoBox();
    // The clock has not moved since the first update, so the second one is skipped and "one"
    // stays. After 16 ms the new text gets through.
    run.versionText = "two";
    screen.UpdateInfoBox();
    EXPECT_EQ(buffer.text(12, 4, 3), "one");
    buffer.advance(16);
    screen.UpdateInfoBox();
    EXPECT_EQ(buffer.text(12, 4, 3), "two");
}

TEST_F(ScreenTest, DriverInformationFromTheQuery)
{
    // The query fetches the level and the banner text, and ParseBanner then takes version and date
    // out of that text, so the two calls go in this order.
    screen.QueryDriverInfo();
    screen.ParseBanner();
    EXPECT_EQ(run.driverLevel, 0x60);
    EXPECT_EQ(run.speedDivisor, 0);  // no driver object for the port yet
    EXPECT_EQ(run.versionText, "V6.10");
    EXPECT_EQ(run.dateText, "04/25/2011");

    // An old driver without a banner call that does not answer in DX.
    driver.presenceDX = 0;
    driver.presenceCode = 0x25;
    // The second query overwrites what the first one stored. Without a banner the version comes
    // from the presence code, whose hex digits 25 become 2.5, with a question mark added.
    screen.QueryDriverInfo();
    screen.ParseBanner();
    EXPECT_EQ(run.bannerText, "Unknown");
    EXPECT_EQ(run.versionText, "2.5?");
    EXPECT_EQ(run.dateText, "Unknown");
}

TEST_F(ScreenTest, KeyEndsTheDelayAndStaysPending)
{
    // The key falls due at 100 ms, inside the delay of 250. The delay stops there but leaves the
    // key for ReadKey.
    buffer.queueKey(100, 'q');
    screen.Delay(250);
    EXPECT_EQ(buffer.now(), 100u);
    EXPECT_TRUE(screen.KeyPressed());
    EXPECT_EQ(screen.ReadKey(), 'q');
    EXPECT_FALSE(screen.KeyPressed());
    // With the key read, nothing cuts this delay short, so it runs from 100 to 350.
    screen.Delay(250);
    EXPECT_EQ(buffer.now(), 350u);
}

} // namespace
} // namespace linkcheck
