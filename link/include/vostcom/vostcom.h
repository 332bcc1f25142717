#pragma once
/* The port API of the serial link library libVostCom.so: open a port (with an
 * optional wait for the instrument's first poll and automatic baud search),
 * hand over a command record, ask whether it may go and whether the response
 * is in, collect the response, read status and diagnostics. Every function
 * returns a result code (VOSTCOM_*); nothing raises. */
#include <stdint.h>

#include "vostcom/pellar_regs.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    VOSTCOM_OK = 0,
    VOSTCOM_NOT_YET = 4,
    VOSTCOM_WAIT_STOPPED = -1,
    VOSTCOM_NO_API_OBJECT = -1000,
    VOSTCOM_BAD_PORT = -9001,
    VOSTCOM_NOT_OPEN = -9003,
    VOSTCOM_NO_BAUD = -9004,
    VOSTCOM_NO_POLL = -9010,
    VOSTCOM_BUSY = -9011,
    VOSTCOM_TOO_LONG = -9012,
    VOSTCOM_NO_RESPONSE = -9020,
    VOSTCOM_RECEIVE_FAILURE = -9021,
    VOSTCOM_OVERRUN = -9022,
    VOSTCOM_NAK = -9023,
    VOSTCOM_ILLEGAL_COMMAND = -9024,
    VOSTCOM_POLL_AS_RESPONSE = -9025,
    VOSTCOM_OTHER_RESPONSE = -9026,
    VOSTCOM_MISSING_RECORD = -9999,
};

/* OpenPort flags. */
enum {
    VOSTCOM_WAIT_FOR_POLL = 0x01,
    VOSTCOM_BAUD_SEARCH = 0x02,
    VOSTCOM_CRC_MODE = 0x04,
    VOSTCOM_RAW_MODE = 0x08,
};

enum { VOSTCOM_VERSION = 720, VOSTCOM_MAX_PORT = 255, VOSTCOM_RECORD_WORDS = 2100 };

/* Called with the port index while the library waits; -1 stops the wait. */
typedef int32_t (*TWaitCallback)(int32_t port);

typedef struct TPortStatus {
    int32_t port, state, libraryVersion, buildConstant, highestPort, linkFlags, portMode, baud, noPollTimeoutMs,
        statusWord, controlWord, lineErrorsAndState, tickCounter, lastCommandCode, lastResponseCode,
        lastCommandCount, lastResponseCount, lineStatus, rawByteCount, reserved;
} TPortStatus;

typedef struct TDebugStatus {
    int32_t port, openResult, openHandle, openStage, handle, stopFlags, threadStates, timerThreadStage,
        portThreadStage, byteTotal, reserved10, openFlags, reserved12, reserved13, reserved14, reserved15;
} TDebugStatus;

void CallPellar(TPellarRegs* regs);
void CallPellar_C(TPellarRegs* regs);
int32_t OpenPort(int32_t port, int32_t flags, int32_t baud, TWaitCallback callback);
int32_t ClosePort(int32_t port);
int32_t GetPortStatus(int32_t port, TPortStatus* status);
int32_t SendReady(int32_t port, TWaitCallback callback);
int32_t SendCmdArray(int32_t port, const int16_t* command);
int32_t RspReady(int32_t port);
int32_t GetRspArray(int32_t port, int16_t* response);
int32_t SetNoPollTimeout(int32_t port, int32_t ms);
int32_t GetNoPollTimeout(int32_t port, int32_t* ms);
int32_t GetVcomVersion(int32_t* version);
int32_t MaxComPort(int32_t* maxPort);
int32_t GetDebugStatus(int32_t port, TDebugStatus* status);
int32_t CancelCmd(int32_t port);
int32_t SetPortMode(int32_t port, int32_t mode);
int32_t GetPortMode(int32_t port, int32_t* mode);

/* The ordinal table: ordinal n is the export named vostcom_ordinal_names[n - 1].
 * libPellar32.so exports ordinals 1 and 2 only. */
#define VOSTCOM_ORDINAL_COUNT 17
#define PELLAR32_ORDINAL_COUNT 2
static const char* const vostcom_ordinal_names[VOSTCOM_ORDINAL_COUNT] = {
    "CallPellar",    "CallPellar_C",     "OpenPort",       "ClosePort",      "GetPortStatus", "SendReady",
    "SendCmdArray",  "RspReady",         "GetRspArray",    "SetNoPollTimeout", "GetNoPollTimeout",
    "GetVcomVersion", "MaxComPort",      "GetDebugStatus", "CancelCmd",      "SetPortMode",   "GetPortMode",
};

#ifdef __cplusplus
}
#endif
