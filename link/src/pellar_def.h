#pragma once
// Driver build switches and the flag words shared by every driver unit.
//
// The same units build both driver libraries: PELLAR_DRIVER_VERSION 620 is the
// port-API build, 610 the earlier register-block build (checksum only, idle
// packets, send-without-poll in mode 2). Each build lives in its own inline
// namespace so that tests can link both.
#include <cstdint>

#ifndef PELLAR_DRIVER_VERSION
#define PELLAR_DRIVER_VERSION 620
#endif

#if PELLAR_DRIVER_VERSION >= 620
#define PELLAR_BUILD_NS v620
#else
#define PELLAR_BUILD_NS v610
#endif

namespace pellar {
inline namespace PELLAR_BUILD_NS {

inline constexpr int kDriverVersion = PELLAR_DRIVER_VERSION;
inline constexpr bool kEarlyBuild = PELLAR_DRIVER_VERSION < 620;
inline constexpr int kPresenceCode = kEarlyBuild ? 96 : 98;
inline constexpr int kPortCount = 256;

// Status word.
enum : uint16_t {
    stReady = 0x0001,
    stResponseReady = 0x0002,
    stBusyRefused = 0x0004,
    stTooLong = 0x0008,
    stOverrun = 0x0010,
    stNotPacket = 0x0020,
    stNoPoll = 0x0040,
    stError = 0x0080,
    stCheckWord = 0x0100,
    stPollTwice = 0x0200,
    stNak = 0x0400,
    stRspTooLong = 0x0800,
    stCharTimeout = 0x1000,
    stNoResponse = 0x2000,
    stLineError = 0x4000,
    stAbandoned = 0x8000,
    stFailureBits = 0xFF80,   // bits 7-15: something went wrong in this exchange
    stClosed = 0x00A0,
};

// Control word.
enum : uint16_t {
    ctPollRx = 0x0001,
    ctSending = 0x0002,
    ctTxQueue = 0x0004,
    ctAwaitFirst = 0x0008,
    ctReceiving = 0x0010,
    ctExchangeBits = 0x001F,
    ctLinkBad = 0x0020,
    ctSyncFrame = 0x0040,
    ctDropped = 0x0080,
    ctBaudStep = 0x0100,
    ctNoPollSinceReset = 0x0200,
    ctSkipNextPoll = 0x0400,
    ctNoPollSincePacket = 0x0800,
    ctNothingToCollect = 0x1000,
    ctPollAsResponse = 0x2000,
    ctAckPollSeen = 0x4000,
    ctWriteFailed = 0x8000,
};

// Poll flags.
enum : uint8_t {
    pfIdleEnabled = 0x01,   // early build: answer an idle poll with an idle packet
    pfIdleSent = 0x02,      // early build: the last frame was an idle packet
    pfAckPoll = 0x04,
    pfSyncSent = 0x08,
    pfAckCount = 0x30,
};

// Line error bits.
enum : uint8_t {
    leIo = 0x01,
    leOverrun = 0x02,
    leParity = 0x04,
    leFraming = 0x08,
    leBreak = 0x10,
    leTxFull = 0x20,
};

// BIOS-style line status.
enum : uint16_t {
    lsTxReady = 0x6000,
    lsTxEmptyBit = 0x2000,
    lsDataWaiting = 0x0100,
    lsNotRunning = 0x8000,
    lsTxFull = 0x0400,
    lsTimeout = 0xE000,
};

inline constexpr int kReadChunk = 4201;
inline constexpr int kTraceEntries = 2101;
inline constexpr int kDefaultBufferWords = 2100;
inline constexpr int32_t kCounterMax = 2147483647;

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
