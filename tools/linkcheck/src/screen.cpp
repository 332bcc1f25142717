/*
 * Lays out and refreshes a text screen of three boxes: driver information, test messages with a
 * status field, and help text. Box and line numbers are turned into screen cells in one place, and
 * fields are blanked before they are rewritten. Messages and explanations are kept in fixed arrays
 * that scroll, so a redraw can rebuild them from memory. Values come from the link's state record
 * and the run record; QueryDriverInfo and then ParseBanner must have filled the latter before the
 * information box can show the driver's version, date and speed. Key handling holds one key back,
 * so that delays can notice a key without losing it.
 */
#include "linkcheck/screen.h"

#include <cctype>
#include <cstdio>
#include <initializer_list>

namespace linkcheck {

namespace {

// Works on strings because the box glyphs take several bytes each in UTF-8. A count of zero or
// less gives an empty string.
std::string repeat(std::string_view glyph, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += glyph;
    return out;
}

// Length counts bytes, which equals screen columns only for ASCII text.
std::string cut(std::string_view text, size_t length)
{
    return std::string(text.substr(0, length));
}

// The lines move up by one, the oldest is dropped, the new one comes last.
template <size_t N>
void scrollIn(std::array<std::string, N>& lines, std::string text)
{
    // Moving within the same array works because the target starts before the source.
    std::move(lines.begin() + 1, lines.end(), lines.begin());
    lines.back() = std::move(text);
}

// Digits is a minimum width, so larger values come out longer. Callers that need a fixed width
// mask the value first.
std::string hex(uint32_t v, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, v);
    return buf;
}

// The messages go to the message box and the lines to the help box, both by way of Explain.
struct Explanation {
    uint16_t error;
    std::initializer_list<const char*> messages;
    std::initializer_list<const char*> lines;
};

// Explain takes the first entry with a matching number. Messages are cut at 53 bytes and lines at
// 76 when they are added, so longer text here would lose its end.
const Explanation explanations[] = {
    {errReceiveError,
     {"Receive Error", "** Error: Receive Error **"},
     {"A receive error usually indicates bad cabling between the instrument",
      "the computer. The computer is receiving the poll request from the ",
      "instrument, but the instrument is not seeing the commands being",
      "sent by the computer. Check the cabling for proper connections.",
      "If the cabling checks OK, then you may have an internal wiring",
      "or component failure in your computer or the Korva instrument."}},
    {errReceiveOverrun,
     {"** Error: Receive Overrun **"},
     {"A receive overrun is an unusual error to get. It normally is only caused",
      "by a software failure. If the error is not repeated, it can probably be",
      "ignored. If the error repeats itself, the RS232 card in your computer",
      "may be failing."}},
    {errSendOverflow,
     {"** Error: Send Overflow **"},
     {"A send Overflow is an unusual error to get. It normally is only caused",
      "by a software failure. If the error is not repeated, it can probably be",
      "ignored. If the error repeats itself, the RS232 card in your computer",
      "may be failing."}},
    {errSendOverrun,
     {"** Error: Send Overrun **"},
     {"A send Overrun error usually indicates bad cabling between the instrument",
      "the computer. The computer is not receiving a proper poll request from the",
      "instrument. Check the cabling for proper connections.",
      "If the cabling checks OK, then you may have an internal wiring",
      "or component failure in your computer or the Korva instrument."}},
    {errIllegalPacket,
     {"** Error: Illegal Packet **"},
     {"An Illegal Packet is an unusual error to get. It normally is only caused",
      "by a software failure. If the error is not repeated, it can probably be",
      "ignored. If the error repeats itself, the software in the computer or",
      "the Korva instrument may be failing."}},
    {errBadPacket,
     {"** Error: Bad Packet **"},
     {"A Bad Packet is an unusual error to get. It normally is only caused",
      "by a software failure. If the error is not repeated, it can probably be",
      "ignored. If the error repeats itself, the software in the computer or",
      "the Korva instrument may be failing. When there is an extremly bad",
      "connection, or an intermitent hardware failure, this error can",
      "appear occasionally."}},
    {errNoCommDriver,
     {"*** Error: PELLAR.COM not loaded ***"},
     {"Please check to insure that PELLAR.COM is correctly installed.",
      "The Pellar driver must be loaded before the computer can communicate",
      "with a Korva instrument. Run the PELLAR.COM program provided on the",
      "supplied program disk to load the Pellar driver into your computer."}},
    {errNoPoll,
     {"** Error: No Poll being received **"},
     {"Not receiving a poll is an indication that the Korva instrument is not",
      "sending poll requests to the computer. This can be caused by either not",
      "having the RS232 option installed in the instrument, or incorrect",
      "cabling attaching the two. Verify that the instrument is properly",
      "connected and that it has the RS232 option correctly installed."}},
    {errBadCommConfig,
     {"** Error: Incorrectly configured COM port **"},
     {"The selected com port could not be configured in the specified manner.",
      "The selected interrupt was probably incorrect for the port."}},
    {errNoBaudrate,
     {"** Error: Unable to find external device baudrate **"},
     {"The attached device may not be configured properly, or is not setup to use",
      "the VIPP protocol. Alternately, there may be a problem with the selected",
      "COM port.  Verify that the instrument is properly connected and that it has",
      "the RS232 option correctly installed."}},
};

// Both values count from 1, as GotoXY expects.
struct BoxLine {
    int column;
    int row;
};

// Each result is the box's top left corner plus an offset, so it must move together with the
// matching Draw method. A box number not listed goes to the top left of the screen.
BoxLine boxLine(int box, int line)
{
    switch (box) {
    case 1:
        return {1 + 11, 1 + line + 2};
    case 2:
        if (line == 10)
            return {24 + 38, 3 + 1};
        return {24 + 2, 3 + line + 2};
    case 10:
        if (line == 1)
            return {1 + 2, 13 + 1};
        if (line == 2)
            return {1 + 56, 13 + 1};
        return {1 + 2, 13 + line};
    default:
        return {1, 1};
    }
}

} // namespace

// Twelve characters hold every 32-bit value with its sign; a longer number would lose its last
// digits.
std::string IntText(long long n)
{
    return cut(std::to_string(n), 12);
}

// The masks drop the higher bits, so the width stays fixed: HexByte(0x1A5) gives "A5".
std::string HexByte(uint32_t v) { return hex(v & 0xFF, 2); }
std::string HexWord(uint32_t v) { return hex(v & 0xFFFF, 4); }
std::string HexLong(uint32_t v) { return hex(v, 8); }

// Types 90 to 190 are numbered from zero: 95 gives "TXA5". A type without a name shows its number,
// so 7 gives "7(?)".
std::string ModelName(uint16_t t)
{
    std::string name;
    if (t > 0x7FFF)
        name = "Fake";
    else if (t == 0)
        name = "MQ2";
    else if (t == 1)
        name = "MQ1";
    else if (t == 35)
        name = "MQ7";
    else if (t == 40)
        name = "MQ8";
    else if (t >= 90 && t <= 190)
        name = "TXA" + IntText(t - 90);
    else
        name = IntText(t) + "(?)";
    return cut(name, 20);
}

// The last two digits follow the point: 1234 gives "12.34". Padding to three digits keeps a digit
// in front of it, so 5 gives "0.05".
std::string InstrumentVersionText(uint16_t version)
{
    std::string digits = IntText(version);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

// The version runs from the first V to the next blank, and the date is the next run that starts
// with a digit. "Driver V5.10 Rev 7b" gives "V5.10" and "7b".
BannerFields ParseBanner(std::string_view banner, uint8_t driverLevel)
{
    // A blank here is any space or control character: the banner's first line
    // ends in a line break.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    BannerFields fields;
    size_t i = banner.find('V');
    if (i != std::string_view::npos) {
        for (; i < banner.size() && !blank(banner[i]); ++i)
            fields.version += banner[i];
        while (i < banner.size() && !std::isdigit(static_cast<unsigned char>(banner[i])))
            ++i;
        for (; i < banner.size() && !blank(banner[i]); ++i)
            fields.date += banner[i];
    }
    // Without a version in the text, the level's two hex digits stand in: 0x51 gives "5.1?", the
    // question mark showing where it came from.
    if (fields.version.empty() && driverLevel != 0) {
        const std::string h = HexByte(driverLevel);
        fields.version = h.substr(0, 1) + "." + h.substr(1, 1) + "?";
    }
    // Level 0 overrides even a version found in the text.
    if (driverLevel == 0)
        fields.version = "Unknown";
    if (fields.date.empty())
        fields.date = "Unknown";
    return fields;
}

// Polling takes the key from the console, so it is kept in pendingKey_ until ReadKey or ForgetKey
// clears it. Zero is a real key byte; only a negative value means none.
bool Screen::KeyPressed()
{
    if (pendingKey_ < 0)
        pendingKey_ = console_.pollKey();
    return pendingKey_ >= 0;
}

int Screen::ReadKey()
{
    // The wait is only an upper bound on one sleep; the loop goes on until a key is there.
    while (!KeyPressed())
        console_.waitInput(1000);
    const int key = pendingKey_;
    pendingKey_ = -1;
    return key;
}

// Special keys arrive as 0 followed by a scan code. Both bytes must go, or the second would be
// read as a typed character: F1 is 0 and 0x3B, and 0x3B alone is a semicolon.
void Screen::ForgetKey()
{
    if (pendingKey_ == 0)
        console_.pollKey();
    pendingKey_ = -1;
}

// A key ends the delay early and stays pending for ReadKey.
void Screen::Delay(uint32_t ms)
{
    const uint32_t start = console_.millis();
    while (!KeyPressed()) {
        // Unsigned subtraction survives the wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32.
        const uint32_t elapsed = console_.millis() - start;
        if (elapsed >= ms)
            return;
        console_.waitInput(ms - elapsed);
    }
}

// Only the lower bound is enforced here.
void Screen::GotoXY(int column, int row)
{
    console_.gotoXY(column < 1 ? 1 : column, row < 1 ? 1 : row);
}

void Screen::GotoBoxLine(int box, int line)
{
    const BoxLine at = boxLine(box, line);
    GotoXY(at.column, at.row);
}

void Screen::DrawInfoBox()
{
    GotoXY(1, 1);
    Write("╔" + repeat("═", 20) + "╗");
    GotoXY(1, 2);
    Write("║ Pellar Information ║");
    GotoXY(1, 3);
    Write("╟" + repeat("─", 8) + "┬" + repeat("─", 11) + "╢");
    static const char* const labels[] = {" Version", "    Date", "    Port", "   Speed",
                                         " Stat.AX", " Stat.BX", " Stat.CX", " Stat.DX"};
    for (int i = 0; i < 8; ++i) {
        GotoXY(1, 4 + i);
        Write(std::string("║") + labels[i] + "│" + std::string(11, ' ') + "║");
    }
    GotoXY(1, 12);
    Write("╚" + repeat("═", 8) + "╧" + repeat("═", 11) + "╝");
}

// The frame spans columns 24 to 80. Drawing it blanks the message rows, whose text returns with
// RedrawMessageLines.
void Screen::DrawMessageBox()
{
    GotoXY(24, 3);
    Write("╔" + repeat("═", 26) + "╤" + repeat("═", 28) + "╗");
    GotoXY(24, 4);
    Write("║     Test  Messages       │ Status:   TESTING ---      ║");
    GotoXY(24, 5);
    Write("╟" + repeat("─", 26) + "┴" + repeat("─", 28) + "╢");
    for (int row = 6; row <= 11; ++row) {
        GotoXY(24, row);
        Write("║" + std::string(55, ' ') + "║");
    }
    GotoXY(24, 12);
    Write("╚" + repeat("═", 55) + "╝");
}

void Screen::DrawHelpBox()
{
    GotoXY(1, 13);
    Write("╔" + repeat("═", 23) + "╤" + repeat("═", 29) + "╤" + repeat("═", 24) + "╗");
    GotoXY(1, 14);
    // The outer parts of this row stay blank for writeInstrumentLine. The three parts and two
    // dividers, 23 + 1 + 29 + 1 + 24, add up to the inner width of 78.
    Write("║" + std::string(23, ' ') + "│" + std::string(7, ' ') + "Help Information" +
          std::string(6, ' ') + "│" + std::string(24, ' ') + "║");
    GotoXY(1, 15);
    Write("╟" + repeat("─", 23) + "┴" + repeat("─", 29) + "┴" + repeat("─", 24) + "╢");
    for (int row = 16; row <= 23; ++row) {
        GotoXY(1, row);
        Write("║" + std::string(78, ' ') + "║");
    }
    GotoXY(1, 24);
    Write("╚" + repeat("═", 78) + "╝");
    GotoXY(3, 25);
    Write("Press 1 to select COM1,");
    GotoXY(28, 25);
    Write("2 for COM2,");
    GotoXY(41, 25);
    Write("3 for COM3,");
    GotoXY(54, 25);
    Write("4 for COM4,");
    GotoXY(67, 25);
    Write("or Q to Quit");
}

// The values are redrawn only when the clock has entered another 16 ms slot, which limits driver
// calls and output in a tight loop. The status field is refreshed on every call.
void Screen::UpdateInfoBox()
{
    const int slot = static_cast<int>(console_.millisOfSecond() / 16);
    if (slot != infoSlot_) {
        infoSlot_ = slot;
        const LinkCheckState& s = link_.state;
        auto value = [this](int line, const std::string& text) { writeField(1, line, 8, text); };
        value(1, run_.versionText);
        value(2, run_.dateText);
        value(3, "COM" + IntText(s.portIndex + 1));
        // The speed is 115200 over the divisor: 12 gives 9600. The lower bound also keeps a zero
        // divisor out of the division.
        std::string speed = run_.speedDivisor > 0 && run_.speedDivisor < 57601
                                ? IntText(115200 / run_.speedDivisor)
                                : "0";
        // Padding to seven characters keeps the Q and A marks in fixed columns.
        speed.resize(std::max<size_t>(speed.size(), 7), ' ');
        speed += link_.ReadIdleAnswerFlag() ? "Q" : " ";
        speed += s.rateMarker ? "A" : " ";
        value(4, speed);
        for (int r = 0; r < 4; ++r)
            value(5 + r, HexWord(s.statusRegs[r]) + ":" + HexWord(s.counterRegs[r]));
    }
    UpdateStatusField();
}

// When the driver status and an error are both present they take turns: counts 0 to 5 prefer the
// error and 6 to 10 the status. If only one is present, it shows throughout.
void Screen::UpdateStatusField()
{
    alternation_ = alternation_ >= 10 ? 0 : alternation_ + 1;
    const std::string status = StatusBitText(link_.state);
    const std::string error = run_.currentError != 0 ? ErrorName(run_.currentError) : "";
    std::string taken;
    if (alternation_ > 5)
        taken = !status.empty() ? status : error;
    else
        taken = !error.empty() ? error : status;
    // The spinner appears only when there is nothing to report and the test is still running; it
    // advances one step per call.
    if (taken.empty() && !run_.testComplete && !run_.testFinished) {
        spinner_ = spinner_ >= 3 ? 0 : spinner_ + 1;
        static const char* const spin[] = {"TESTING  - ", "TESTING  / ", "TESTING  | ", "TESTING  \\ "};
        taken = spin[spinner_] + IntText(run_.cycleCount) + " ";
    }
    if (taken.empty())
        taken = "TEST COMPLETE";
    writeField(2, 10, 18, cut(taken, 53));
}

// Empties the stored lines only; the screen keeps the old text until the next redraw.
void Screen::ClearLines()
{
    messages_.fill({});
    explanations_.fill({});
}

// Blanks go first because a shorter text would leave the end of the old one visible. The text is
// not cut here, so callers must keep it within the box.
void Screen::writeField(int box, int line, int blanks, std::string_view text)
{
    GotoBoxLine(box, line);
    Write(std::string(blanks, ' '));
    GotoBoxLine(box, line);
    Write(text);
}

void Screen::AddMessageLine(std::string_view text)
{
    // From column 26, 53 characters end at column 78, short of the border in column 80.
    scrollIn(messages_, cut(text, 53));
    RedrawMessageLines();
    UpdateStatusField();
}

// A new message shifts the earlier ones, so all the rows are written again.
void Screen::RedrawMessageLines()
{
    for (int i = 0; i < messageCount; ++i)
        writeField(2, i + 1, 52, messages_[i]);
}

void Screen::writeInstrumentLine()
{
    // A type of 0xFFFF means that there is no instrument to show yet.
    if (run_.instrumentType == 0xFFFF)
        return;
    GotoBoxLine(10, 1);
    Write(ModelName(run_.instrumentType) + "  Ver " + InstrumentVersionText(run_.instrumentVersion));
    GotoBoxLine(10, 2);
    Write("S:" + HexLong(run_.identityS) + "  C:" + HexLong(run_.identityC));
}

void Screen::AddExplanationLine(std::string_view text)
{
    scrollIn(explanations_, cut(text, 76));
    writeInstrumentLine();
    RedrawExplanationLines();
}

void Screen::RedrawExplanationLines()
{
    for (int i = 0; i < explanationCount; ++i)
        writeField(10, i + 3, 76, explanations_[i]);
}

// Overwrites the first stored line without scrolling, so the other lines stay.
void Screen::ShowOneMoment()
{
    explanations_.front() = "+++ One Moment Please +++";
    RedrawExplanationLines();
}

void Screen::ShowPacketReceived()
{
    AddMessageLine("Packet Received - Testing Packet Transfer");
    ShowOneMoment();
}

// The fields are reset first, so nothing from an earlier query survives if the driver gives no
// usable answer.
void Screen::QueryDriverInfo()
{
    run_.driverLevel = 0;
    run_.bannerText.clear();
    run_.speedDivisor = 0;
    const TPellarRegs& q = link_.call(0xFFFF);
    // q refers to the link's shared registers, so the level and SI are taken before ReadBanner
    // makes its own call.
    const uint8_t level = low8(q.AX);
    run_.driverLevel = level;
    if (low16(q.DX) == 0xFFFF) {
        if (level >= 0x24)
            run_.speedDivisor = low16(q.SI);
    } else {
        // This text has no V, so ParseBanner falls back to the level for the version.
        run_.bannerText = "Unknown";
    }
    if (level >= 0x27) {
        std::string banner;
        if (link_.ReadBanner(banner) == 0xFFFF)
            run_.bannerText = banner;
    }
}

// Run this after QueryDriverInfo, whose banner and level it reads.
void Screen::ParseBanner()
{
    BannerFields fields = linkcheck::ParseBanner(run_.bannerText, run_.driverLevel);
    run_.versionText = fields.version;
    run_.dateText = fields.date;
}

// False means that no entry matched and nothing was written.
bool Screen::Explain(uint16_t error)
{
    for (const Explanation& e : explanations) {
        if (e.error != error)
            continue;
        for (const char* m : e.messages)
            AddMessageLine(m);
        for (const char* l : e.lines)
            AddExplanationLine(l);
        return true;
    }
    // These two errors share the bad packet text. The recursion ends after one step because that
    // entry is in the table.
    if (error == errResponseError || error == errCommandError)
        return Explain(errBadPacket);
    return false;
}

} // namespace linkcheck
