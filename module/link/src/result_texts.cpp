/*
 * Turns numeric codes into text for the user: link result codes into messages and machine types
 * into model names. Both lookups are total, so an unknown number gets a general text and callers
 * need no check of their own. The port search uses both for its closing message.
 */
#include "link/result_texts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zam::link {
namespace {

constexpr const char* kGeneric = "KORVA comunication driver generic error.";

// The stated size must match the list: fewer than the entries given does not compile, while more
// would add entries with code 0 and a null text. The order is free, because the lookup is linear.
constexpr std::array<std::pair<int32_t, const char*>, 37> kTexts{{
    {0, ""},
    {4, "KORVA comunication driver is busy."},
    {-1, "KORVA comunication driver action canceled."},
    {-1001, "KORVA comunication driver file not found."},
    {-1002, "KORVA comunication driver entry not found."},
    {-1003, "KORVA comunication driver is corrupt."},
    {-9000, "KORVA comunication packet error."},
    {-9001, "KORVA comunication port range error."},
    {-9002, "KORVA comunication port not found."},
    {-9003, "KORVA comunication port not open."},
    {-9004, "KORVA comunication autobaud function failed."},
    {-9010, "KORVA comunication no poll."},
    {-9011, "KORVA comunication send packet overrun."},
    {-9012, "KORVA comunication send packet error."},
    {-9020, "KORVA comunication no response."},
    {-9021, "KORVA comunication response error."},
    {-9022, "KORVA comunication response overrun."},
    {-9023, "KORVA comunication NAK response."},
    {-9024, "KORVA comunication ill response."},
    {-9025, "KORVA comunication poll response."},
    {-9026, "KORVA comunication command failed."},
    {-9027, "KORVA comunication unexpected ACK."},
    {-9999, "KORVA comunication invalid packet format."},
    {9000, "KORVA comunication bad driver."},
    {9001, "KORVA comunication port not found."},
    {9002, "KORVA comunication port not open."},
    {9003, "KORVA comunication packet not open."},
    {9004, "KORVA comunication no poll."},
    {9005, "KORVA comunication send packet error."},
    {9006, "KORVA comunication no response."},
    {9007, "KORVA comunication response error."},
    {9008, "KORVA comunication command failed."},
    {9010, "KORVA comunication ill response."},
    {9011, "KORVA comunication NAK response."},
    {9012, "Vost com port is in bootloader."},
    {9100, "Vost Com autobaud function failed."},
    {9101, "Vost com baudrate is not valid."},
}};

} // namespace

// Compares whole codes, sign included, so -9002 and 9002 lead to different texts. Code 0 gives an
// empty string, and a code without an entry, such as -9005, gives the generic one.
std::string commErrorText(int32_t code) {
    auto it = std::ranges::find(kTexts, code, &std::pair<int32_t, const char*>::first);
    return it != kTexts.end() ? it->second : kGeneric;
}

// Type 0 is a real model here, so a zero-initialised type reads as an MQ2 and not as Unknown.
// Types 100 and 102 share one name.
std::string modelNameFromMachineType(int16_t type) {
    switch (type) {
    case 0: return "KORVA MQ2";
    case 35: return "KORVA MQ7";
    case 40: return "KORVA MQ8";
    case 100:
    case 102: return "KORVA Audiometer";
    case 135: return "KORVA VORP Audiometer";
    case 7000: return "KORVA MQ3";
    case 8000: return "KORVA MQ4";
    default: return "Unknown";
    }
}

} // namespace zam::link
