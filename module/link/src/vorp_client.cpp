/*
 * Tells the audiometer who the client and the user are, and edits single bits of its registers. A
 * register change reads the whole block, alters one word of that copy and writes the block back,
 * with one ExchangeLock held from read to write. The texts come from the Noah session, are packed
 * two characters to a word and go out through replyBuffer. The routines that talk to the
 * instrument turn exceptions into a result code, false or silence.
 */
#include "link/vorp_client.h"

#include "bytes/bytes.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "link/command_layer.h"
#include "link/exchange_lock.h"
#include "link/ports.h"
#include "noah/noah.h"
#include "runtime/codepage.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace zam::link {

namespace {

inline constexpr int16_t kVORPType = 135;
inline constexpr int16_t kClientNumberCommand = 0xD1;
inline constexpr int16_t kUserNameCommand = 0xA6;

// Reads the block again, clears `mask` in word `index` of that copy and writes it.
LinkResultCode acknowledge(VORPRegisterBlock& block, size_t index, uint16_t mask) {
    try {
        ExchangeLock hold;
        VORPRegisterBlock fresh;
        if (const LinkResultCode r = readVORPRegisters(fresh); r != 0) return r;
        fresh[index] = static_cast<int16_t>(static_cast<uint16_t>(fresh[index]) & ~mask);
        // The caller's copy loses the same bits before the write, so it shows them cleared even if
        // the write fails. A block too short for the index, such as an empty one, is left alone.
        if (block.size() > index) block[index] = static_cast<int16_t>(static_cast<uint16_t>(block[index]) & ~mask);
        return writeVORPRegisters(fresh);
    } catch (...) {
        return faultResultCode();
    }
}

bool sendText(int16_t command, const std::string& text, int firstWord) {
    ExchangeLock hold;
    // replyBuffer is shared with the replies, so the lock is held from filling it until the
    // command has gone.
    replyBuffer.fill(0);
    if (!packVORPText(text, firstWord, replyBuffer.data())) return false;
    return sendCommand(command, kVORPTextWords, replyBuffer, host::instrumentPorts.audiometerPort) == 0;
}

// The number as an eight-digit text at least, its sign before the digits.
std::string eightDigits(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // 1234 becomes 00001234 and -42 becomes -00000042; nine digits or more stay as they are.
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

} // namespace

bool packVORPText(const std::string& text, int firstWord, int16_t* words) {
    std::u32string chars = runtime::utf8ToChars(text);
    // The loop takes characters in pairs, so an odd count gets a space; room is even too, so
    // cutting keeps the pairs whole.
    if (chars.size() % 2 != 0) chars.push_back(U' ');
    const size_t room = static_cast<size_t>(kVORPTextWords - firstWord) * 2;
    if (chars.size() > room) chars.resize(room);
    std::fill(words, words + kVORPTextWords, int16_t(0));
    for (size_t i = 0; i < chars.size(); i += 2) {
        const auto first = runtime::windows1252Code(chars[i]);
        const auto second = runtime::windows1252Code(chars[i + 1]);
        // A character that Windows-1252 lacks refuses the whole text, with words perhaps half
        // filled; sendText then sends nothing.
        if (!first || !second || chars[i] == U'\uFFFD' || chars[i + 1] == U'\uFFFD') return false;
        bytes::byteToInt(words[size_t(firstWord) + i / 2], *first, *second);
    }
    return true;
}

LinkResultCode clearVORPSendBit(VORPRegisterBlock& block) { return acknowledge(block, 0, 0x2000); }
LinkResultCode clearVORPSendBitR23(VORPRegisterBlock& block) { return acknowledge(block, 23, 0x0010); }
LinkResultCode clearVORPSendBitsR23(VORPRegisterBlock& block) { return acknowledge(block, 23, 0x0300); }

bool sendClientNumberToVORP() {
    try {
        if (host::instrumentPorts.audiometerType != kVORPType) return false;
        const auto server = host::noahSession.noahModuleServer;
        if (!server) return false;
        const auto client = server->currentClient();
        if (!client) return false;
        return sendText(kClientNumberCommand, eightDigits(client->number()), 0);
    } catch (...) {
        return false;
    }
}

bool sendUserNameToVORP() {
    try {
        if (host::instrumentPorts.audiometerType != kVORPType) return false;
        const auto server = host::noahSession.noahModuleServer;
        if (!server) return false;
        const auto user = server->currentUser();
        if (!user) return false;
        const std::string name = user->name(), other = user->initials();
        // One of the two is enough: initials AB without a name give " (AB)".
        if (name.empty() && other.empty()) return false;
        // Starting at word 1 leaves word 0 zero and room for two characters fewer.
        return sendText(kUserNameCommand, name + " (" + other + ")", 1);
    } catch (...) {
        return false;
    }
}

void sendClientInfoToVORP() {
    try {
        ExchangeLock hold;
        VORPRegisterBlock block;
        if (readVORPRegisters(block) != 0) return;
        // Bit 0 is set even if neither text went; with both texts the value is 0x000D.
        uint16_t sent = 0x0001;
        if (sendClientNumberToVORP()) sent |= 0x0004;
        if (sendUserNameToVORP()) sent |= 0x0008;
        // The texts took a while: what the instrument changed meanwhile is kept.
        if (readVORPRegisters(block) != 0) return;
        block[24] = static_cast<int16_t>(static_cast<uint16_t>(block[24]) | sent);
        writeVORPRegisters(block);
    } catch (...) {
    }
}

void clearVORPClientInfo() {
    try {
        ExchangeLock hold;
        VORPRegisterBlock block;
        if (readVORPRegisters(block) != 0) return;
        // Clears the low four bits, among them the three that sendClientInfoToVORP sets: 0x120D
        // becomes 0x1200.
        block[24] = static_cast<int16_t>(static_cast<uint16_t>(block[24]) & 0xFFF0);
        // The unload closes the port right after: the sync returns only once the write has
        // gone, which a port closed under it would lose.
        if (writeVORPRegisters(block) == 0) sendSyncCommand(host::instrumentPorts.audiometerPort);
    } catch (...) {
    }
}

} // namespace zam::link
