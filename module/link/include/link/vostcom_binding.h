#pragma once
#include "vostcom/pellar_regs.h"
#include "vostcom/vostcom.h"

#include <string>

// The module reaches libVostCom.so through this table alone. The library is loaded with dlopen
// by explicit path on the first call (never through the loader's search path), so that the
// module starts without it and a missing library shows as an error of the call that needed it.
namespace zam::link {

inline constexpr const char* kVostComFileName = "libVostCom.so";

// The functions of the port API that the module calls.
struct VostComTable {
    decltype(&::OpenPort) OpenPort = nullptr;
    decltype(&::ClosePort) ClosePort = nullptr;
    decltype(&::SendReady) SendReady = nullptr;
    decltype(&::SendCmdArray) SendCmdArray = nullptr;
    decltype(&::RspReady) RspReady = nullptr;
    decltype(&::GetRspArray) GetRspArray = nullptr;
    decltype(&::SetNoPollTimeout) SetNoPollTimeout = nullptr;
    CallPellarFn CallPellar = nullptr;
};

// The table, bound on first use. A library that is not there raises File not found (53), one
// that does not load Error in loading DLL (48), a missing function Can't find DLL entry point
// (453), each naming the file or the entry; nothing stays bound then, so the next call tries
// again. UI thread only.
const VostComTable& vostcom();

// Where the library is loaded from: the file beside the executable unless set. Setting a path
// forgets a table bound from another one (the loaded library stays loaded).
void setVostComPath(std::string path);
std::string vostComPath();

// For tests: every call goes through `table` until it is reset with nullptr.
void setVostComTable(const VostComTable* table);

} // namespace zam::link
