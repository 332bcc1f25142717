#pragma once
#include "link/vorp_registers.h"

#include <cstdint>
#include <string>

// What the module and the VORP audiometer exchange besides the front panel: the
// acknowledgements of the audiometer's requests, and the client's number and the user's name.
namespace zam::link {

// The acknowledgements clear r0's send bit 0x2000, r23's session-complete bit 0x0010, or r23's
// new-test bits 0x0300. Each reads the block again just before its write and clears only its own
// bits in that copy, so that what changed on the instrument since the caller's read is kept; the
// bits are cleared in the caller's copy as well. A failed re-read writes nothing and leaves the
// bits set. The result is the re-read's code, else the write's; a fault answers its failure code
// (faultResultCode) without a message, since the listening loop calls them off the window's thread.
LinkResultCode clearVORPSendBit(VORPRegisterBlock& block);
LinkResultCode clearVORPSendBitR23(VORPRegisterBlock& block);
LinkResultCode clearVORPSendBitsR23(VORPRegisterBlock& block);

// For a VORP found on the audiometer port: sends the client number and the user's name, then
// marks in r24 (read again just before the write) what went: 0x0001 always, 0x0004 the number,
// 0x0008 the name. A failed read ends it; nothing is reported.
void sendClientInfoToVORP();
// Clears r24's low four bits, whatever the instrument's type, and returns once the write has
// gone (the port may close next); a failed read writes nothing.
void clearVORPClientInfo();

// 0xD1: the current client's number with at least eight digits ("00001234"), a space added to an
// odd length, two characters a word (the first in the low byte), zeros to word 127. True when
// it went with result 0; False without sending for an instrument other than the VORP (135), no
// module server or client, or a character outside the code page.
bool sendClientNumberToVORP();
// 0xA6: word 0 is 0, then "<name> (<initials>)" packed as above from word 1, cut to its first
// 254 characters. False without sending, as above, and also with no current user or both texts
// empty.
bool sendUserNameToVORP();

// The 128 data words of the two commands for a text (UTF-8); none for a character outside the
// code page or text that is not UTF-8.
inline constexpr int kVORPTextWords = 128;
bool packVORPText(const std::string& text, int firstWord, int16_t* words);

} // namespace zam::link
