#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "linkcheck/console.h"
#include "linkcheck/pellar_link.h"
#include "linkcheck/run_state.h"

namespace linkcheck {

std::string IntText(long long n);
std::string HexByte(uint32_t v);
std::string HexWord(uint32_t v);
std::string HexLong(uint32_t v);
// Instrument model shown on the instrument line.
std::string ModelName(uint16_t instrumentType);
// 620 -> "6.20", 5 -> "0.05".
std::string InstrumentVersionText(uint16_t version);

struct BannerFields {
    std::string version;
    std::string date;
};
// Version and date from the driver banner, with the fallbacks for a banner
// without them.
BannerFields ParseBanner(std::string_view banner, uint8_t driverLevel);

// The fixed 80x25 screen: three framed boxes, the scrolling test messages and
// explanation lines, the driver information, the status field and the
// instrument line; and the console's keys and delay.
class Screen {
public:
    static constexpr int messageCount = 6;
    static constexpr int explanationCount = 8;

    Screen(Console& console, PellarLink& link, RunState& run)
        : console_(console), link_(link), run_(run) {}

    bool KeyPressed();
    int ReadKey();
    // Drops the pending key; a key without a character goes with its scan code.
    void ForgetKey();
    void Delay(uint32_t ms);
    // The keys have run out for good (standard input at its end).
    bool InputEnded() { return pendingKey_ < 0 && console_.inputEnded(); }
    uint32_t Millis() { return console_.millis(); }
    void GotoXY(int column, int row);
    void ClrScr() { console_.clearScreen(); }
    void ShowCursor(bool visible) { console_.showCursor(visible); }
    void Write(std::string_view text) { console_.write(text); }
    void Bell() { console_.bell(); }

    void GotoBoxLine(int box, int line);
    void DrawInfoBox();
    void DrawMessageBox();
    void DrawHelpBox();

    void UpdateInfoBox();
    void UpdateStatusField();

    void ClearLines();
    void AddMessageLine(std::string_view text);
    void RedrawMessageLines();
    void AddExplanationLine(std::string_view text);
    void RedrawExplanationLines();
    void ShowOneMoment();
    void ShowPacketReceived();

    void QueryDriverInfo();
    void ParseBanner();

    // The explanation procedure of a tool error; false when it has none.
    bool Explain(uint16_t error);
    void ExplainNoBaudrate() { Explain(errNoBaudrate); }

    const std::array<std::string, messageCount>& messageLines() const { return messages_; }
    const std::array<std::string, explanationCount>& explanationLines() const { return explanations_; }

private:
    // Blanks a field, then writes the text from its start.
    void writeField(int box, int line, int blanks, std::string_view text);
    void writeInstrumentLine();

    Console& console_;
    PellarLink& link_;
    RunState& run_;
    int pendingKey_ = -1;
    std::array<std::string, messageCount> messages_;
    std::array<std::string, explanationCount> explanations_;
    int alternation_ = 0;
    int spinner_ = 0;
    int infoSlot_ = -1;
};

} // namespace linkcheck
