#include "linkcheck/link_check.h"

#include <cctype>

namespace linkcheck {

const char* const bannerNotice = "Tests the serial link to a Korva instrument.";

namespace {

// "C12" and the like: the digits between the first and the last digit.
uint16_t comFromText(const std::string& text)
{
    const size_t first = text.find_first_of("0123456789");
    if (first == std::string::npos)
        return 0;
    const size_t last = text.find_last_of("0123456789");
    unsigned value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return 0;
        value = value * 10 + unsigned(text[i] - '0');
        if (value > 15)
            return 0;
    }
    return static_cast<uint16_t>(value);
}

bool isHexDigit(int key)
{
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (it->empty())
            continue;
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>((*it)[0])));
        if (c >= '1' && c <= '9')
            cl.comNumber = static_cast<uint16_t>(c - '0');
        else if (c == 'C')
            cl.comNumber = comFromText(it->substr(1));
        else if (c == 'Q')
            cl.idleAnswer = !cl.idleAnswer;
        else if (c == 'Z')
            cl.noSound = true;
    }
    if (cl.comNumber == 0)
        cl.comNumber = 1;
    return cl;
}

void ApplyKey(int key, RunState& run)
{
    if (run.irqKeyPending) {
        run.irqKeyPending = false;
        if (isHexDigit(key))
            run.restartRequested = true;
        return;
    }
    switch (key) {
    case 0:
    case 3:
    case 27:
    case 'Q':
    case 'q':
    case 'X':
    case 'x':
        run.quitRequested = true;
        return;
    case 'I':
    case 'i':
        run.irqKeyPending = true;
        return;
    default:
        break;
    }
    if (key >= '1' && key <= '9') {
        run.comNumber = static_cast<uint16_t>(key - '0');
        run.restartRequested = true;
    } else if (key >= 'A' && key <= 'F') {
        run.comNumber = static_cast<uint16_t>(key - 'A' + 10);
        run.restartRequested = true;
    }
}

int LinkCheck::RunLinkCheck(const std::vector<std::string>& args)
{
    screen_.Write("Here we go\n");
    run_ = RunState{};
    link_.state.portIndex = 0;
    const CommandLine cl = ParseCommandLine(args);
    run_.comNumber = cl.comNumber;
    run_.noSound = cl.noSound;
    link_.state.idleAnswer = cl.idleAnswer;
    link_.state.portIndex = static_cast<uint16_t>(run_.comNumber - 1);

    while (!run_.quitRequested)
        TestRun();

    screen_.GotoXY(1, 25);
    screen_.Write(std::string(79, ' '));
    screen_.GotoXY(1, 24);
    LinkCheckExitProc();
    return 0;
}

void LinkCheck::TestRun()
{
    run_.driverOk = run_.testFinished = run_.testComplete = false;
    run_.resultShown = false;
    retryCycles_ = 0;
    run_.currentError = 0;
    run_.cycleCount = run_.seekCount = run_.lastShownError = 0;
    run_.comDigit = "0123456789ABCDEF"[run_.comNumber & 0x0F];
    // A port key takes effect here, so that the run before it closed its own port.
    link_.state.portIndex = static_cast<uint16_t>(run_.comNumber - 1);

    screen_.ClearLines();
    screen_.ClrScr();
    screen_.GotoXY(28, 2);
    screen_.Write(bannerNotice);
    screen_.DrawInfoBox();
    screen_.DrawHelpBox();
    screen_.DrawMessageBox();
    screen_.RedrawExplanationLines();
    screen_.RedrawMessageLines();

    clearDriverInfo();
    ReleaseFirstPorts();
    if (TestPortHardware() && TestPortOperation())
        TestDriverPresence();
    screen_.UpdateInfoBox();

    run_.driverOk = run_.currentError == 0;
    if (run_.driverOk)
        TestDriverOperation();
    if (run_.driverOk)
        run_.deviceGone = false;
    else
        run_.resultShown = true;  // the failed step has shown its message

    UpdateDriverInfo();
    screen_.UpdateInfoBox();
    screen_.ShowCursor(false);
    run_.restartRequested = run_.irqKeyPending = false;

    while (!run_.quitRequested && !run_.restartRequested)
        Cycle();

    run_.cycleCount = 0;
    run_.testFinished = true;
    run_.testComplete = false;
    screen_.UpdateInfoBox();
    screen_.ForgetKey();
    // A vanished device is closed whatever the steps found, so that the next
    // run opens the port afresh.
    if (run_.driverOk || run_.deviceGone)
        link_.CloseDriverPort();
    screen_.ShowCursor(true);
}

void LinkCheck::readKeys()
{
    int key = -1;
    while (screen_.KeyPressed()) {
        key = screen_.ReadKey();
        if (key == 0)
            key = (screen_.ReadKey() + 128) & 0xFF;
    }
    if (key >= 0)
        ApplyKey(key, run_);
    // Without more keys (a pipe or file at its end) the run's result ends the program.
    if (run_.resultShown && screen_.InputEnded())
        run_.quitRequested = true;
}

bool LinkCheck::driverReportsDeviceGone() const
{
    // Status bit 14 with the line error bit 0: a read of the device failed,
    // which a pseudo-terminal does once its instrument has gone.
    return (link_.state.statusRegs[0] & 0x4000) != 0 && (link_.state.statusRegs[3] & 0x01) != 0;
}

void LinkCheck::Cycle()
{
    if (run_.driverOk) {
        TestPacketRound();
        if (driverReportsDeviceGone()) {
            run_.deviceGone = true;
            run_.restartRequested = true;
        }
    } else if (run_.deviceGone && ++retryCycles_ >= 12) {
        run_.restartRequested = true;  // about once a second, until the instrument is back
    }
    if (run_.speedDivisor > 0 || run_.cycleCount > 25)
        UpdateDriverInfo();
    screen_.UpdateInfoBox();
    readKeys();

    const bool seeking = (link_.state.statusWord2 & 0x20) != 0;
    if (!seeking)
        ++run_.cycleCount;
    screen_.Delay(80);

    // Judged only in the cycle that counted the 25th: seeking cycles leave the
    // count where it is and must not report the success again.
    if (!seeking && run_.cycleCount == 25 && run_.currentError == 0 && run_.driverOk &&
        link_.state.errorNumber == 0) {
        run_.seekCount = 0;
        run_.testComplete = true;
        screen_.AddExplanationLine("");
        screen_.AddExplanationLine(std::string("Success!   The Pellar RS232 communication link on COM ") +
                                   run_.comDigit + " is operational.");
        run_.resultShown = true;
        if (!run_.noSound)
            screen_.Bell();
    }
    if (seeking && run_.seekCount < 100 && ++run_.seekCount == 99) {
        run_.seekCount = 100;
        screen_.ExplainNoBaudrate();
        run_.resultShown = true;
    }
    if (run_.cycleCount == 50)
        run_.cycleCount = 51;
    if (run_.cycleCount > 10000)
        run_.cycleCount = 10000;
    if (run_.cycleCount > 50)
        run_.testFinished = true;
}

void LinkCheck::ReleaseFirstPorts()
{
    TPellarRegs query = link_.request(0xFFFF);
    query.DX = 0;
    const TPellarRegs& q = link_.call(query);
    const uint8_t level = low8(q.AX);
    if (low16(q.DX) != 0xFFFF || level < 0x24 || level > 0x99)
        return;
    for (intptr_t port : {0, 1}) {
        TPellarRegs close = link_.request(0xFF00, 0xFF00);
        close.DX = port;
        link_.call(close);
    }
}

void LinkCheck::explainStep(uint32_t error, const std::string& message,
                            std::initializer_list<const char*> lines)
{
    run_.currentError = error;
    screen_.AddMessageLine(message);
    for (const char* line : lines)
        screen_.AddExplanationLine(line);
}

bool LinkCheck::TestPortHardware()
{
    screen_.AddMessageLine("Testing for presence of RS232 port hardware.");
    screen_.Delay(250);
    if (low8(link_.call(0xFF00, 0xFFFF).AX) == 0)
        explainStep(errNoHardware,
                    std::string("** Error: Could not find COM ") + run_.comDigit + " port hardware **",
                    {"The hardware for the selected RS232 port is either not in the computer,",
                     "or it is not functioning correctly. Either use an alternate COM port,",
                     "or have a qualified service technician correct the problem with your",
                     "selected Windows RS232 COM port.",
                     "If another program is running that uses the selected serial port,",
                     "you must exit that program before you can test the serial port operation.",
                     "If the program is an MSDOS program, you must also close the Window",
                     "that the MSDOS program was using in Windows 95."});
    return run_.currentError == 0;
}

bool LinkCheck::TestPortOperation()
{
    screen_.AddMessageLine("Testing RS232 port operation.");
    screen_.Delay(250);
    const uint32_t start = screen_.Millis();
    bool failed = false;
    for (int i = 0; i < 61 && !failed; ++i) {
        // AX = -1: the port's link is not running.
        const intptr_t status = link_.call(0x0300).AX;
        failed = status == -1;
        if (!failed && (status & 0x20))
            failed = link_.call(0x0100).AX == -1;
        if (screen_.Millis() - start > 250)
            failed = true;
    }
    if (failed)
        explainStep(errPortNotWorking,
                    std::string("** Error: Windows API is not working on COM ") + run_.comDigit + " **",
                    {"The hardware for the selected RS232 port is either not in the computer,",
                     "is not functioning correctly, or Windows is incorrectly configured.",
                     "Either use an alternate COM port, or have a qualified service technician",
                     "correct the problem with your selected Windows RS232 COM port hardware."});
    return run_.currentError == 0;
}

bool LinkCheck::TestDriverPresence()
{
    screen_.AddMessageLine("Testing for presence of Pellar driver.");
    screen_.Delay(250);
    clearDriverInfo();
    UpdateDriverInfo();

    const uint8_t level = run_.driverLevel;
    if (level == 0 || level > 0x99)
        explainStep(errNoCommDriver, "** Warning: Pellar driver was not detected **",
                    {"The Pellar driver must be loaded to properly support the Vost Instrument",
                     "Packet Protocol. Install the driver that came with this test program to",
                     "be able to correctly run this test."});
    else if (level < 0x21)
        explainStep(errBadCommDriver, "** Warning: Bad Pellar driver detected **",
                    {"A version of the Pellar driver that does not properly support the Vost",
                     "Instrument Packet Protocol has been detected. Install the driver that came",
                     "with this test program to be able to correctly run this test."});
    else if (level < 0x50)
        explainStep(errBadCommDriver, "** Warning: Bad Pellar driver detected **",
                    {"A version of the Pellar driver that does not properly support the Vost",
                     "Instrument Packet Protocol with protected mode (Windows/DPMI) has been",
                     "detected. Install the Pellar driver that came with this test program",
                     "to be able to correctly run this test."});
    return run_.currentError == 0;
}

bool LinkCheck::TestDriverOperation()
{
    screen_.AddMessageLine("Testing Pellar driver operation.");
    screen_.ShowOneMoment();
    LinkCheckState& s = link_.state;
    if (s.rateSetting < 1200)
        s.rateSetting = 9601;
    run_.speedDivisor = static_cast<uint16_t>(115200 / (s.rateSetting / 10 * 10));
    run_.currentError = 0;
    screen_.UpdateInfoBox();
    if (!link_.OpenDriverPort(run_.comNumber)) {
        run_.currentError = s.errorNumber != 0 ? s.errorNumber : uint32_t(errNoPoll);
        ShowErrorExplanation(false);
    }
    return run_.currentError == 0;
}

void LinkCheck::clearDriverInfo()
{
    run_.driverLevel = 0;
    run_.bannerText.clear();
    run_.dateText.clear();
    run_.versionText.clear();
}

void LinkCheck::UpdateDriverInfo()
{
    screen_.QueryDriverInfo();
    screen_.ParseBanner();
}

void LinkCheck::TestPacketRound()
{
    LinkCheckState& s = link_.state;
    run_.instrumentVersion = 0;
    run_.identityS = run_.identityC = 0;
    run_.instrumentType = 0xFFFF;
    s.errorNumber = 0;

    link_.WaitPollCycle();
    [&] {
        if (!link_.CheckReady())
            return;
        s.commandWords[0] = 33;
        s.commandWords[1] = 0;
        s.errorNumber = 0;
        if (link_.TransferPacket() && !link_.CheckEcho())
            return;
        if (s.errorNumber != 0 || !link_.CheckReady())
            return;

        run_.instrumentType = 0xFFFF;
        s.commandWords[0] = 28;
        s.commandWords[1] = 0;
        s.errorNumber = 0;
        if (!link_.TransferPacket() || !link_.CheckEcho())
            return;
        const auto& r = s.responseWords;
        const uint16_t n = r[1];
        run_.instrumentVersion = r[2];
        run_.identityS = r[3] + (uint32_t(r[4]) << 16);
        run_.identityC = r[5] + (uint32_t(r[6]) << 16);
        run_.instrumentType = n >= 6 ? r[7] : 0;
    }();

    run_.currentError = s.errorNumber;
    if (run_.currentError == 0)
        run_.failCount = 0;
    else if (run_.failCount < 0xFFFF)
        ++run_.failCount;
    if (run_.failCount > 12)
        ShowErrorExplanation(true);
}

void LinkCheck::ShowErrorExplanation(bool fromCycles)
{
    const uint16_t e = link_.state.errorNumber;
    if (e == run_.lastShownError)
        return;
    switch (e) {
    case errNone:
        if (!fromCycles)
            screen_.ShowPacketReceived();
        break;
    case errNoBios:
    case errNoHardware:
    case errNoInterrupt:
    case errBadCommDriver:
    case errPortNotWorking:
        return;
    default:
        screen_.Explain(e);
        run_.resultShown = true;
        break;
    }
    run_.lastShownError = e;
}

void LinkCheck::LinkCheckExitProc()
{
    if (link_.state.portOpen)
        link_.CloseDriverPort();
    screen_.ShowCursor(true);
}

} // namespace linkcheck
