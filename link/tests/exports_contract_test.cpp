// What the two driver libraries' callers rely on: export names, ordinals,
// result codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "driver_library.h"
#include "vostcom/vostcom.h"

using pellar::testing::DriverLibrary;

namespace {

// Reads the library's dynamic symbol table through nm and keeps the name column. A set drops nm's
// order, so callers compare membership only. If the pipe can't be opened the result is empty,
// which fails an equality check against a non-empty table.
std::set<std::string> definedExports(const char* path) {
    std::set<std::string> names;
    std::string cmd = std::string("nm -D --defined-only ") + path;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[400];
        // Each width is one less than its array, leaving room for the terminating zero. A line
        // such as "0000000000001139 T OpenPort" fills all three fields and adds OpenPort; a line
        // with fewer fields is skipped.
        if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3) names.insert(name);
    }
    ::pclose(p);
    return names;
}

TEST(DriverExports, OrdinalTableNamesTheExportsInOrder) {
    const std::vector<std::string> expected{
        "CallPellar",     "CallPellar_C",     "OpenPort",       "ClosePort",      "GetPortStatus",  "SendReady",
        "SendCmdArray",   "RspReady",         "GetRspArray",    "SetNoPollTimeout", "GetNoPollTimeout",
        "GetVcomVersion", "MaxComPort",       "GetDebugStatus", "CancelCmd",      "SetPortMode",    "GetPortMode"};
    // Fatal on mismatch, because the loop below indexes both tables up to this count and expected
    // holds 17 names.
    ASSERT_EQ(VOSTCOM_ORDINAL_COUNT, 17);
    // Ordinals start at 1 and the arrays at 0: ordinal 3 reads index 2, OpenPort.
    for (int ordinal = 1; ordinal <= VOSTCOM_ORDINAL_COUNT; ++ordinal)
        EXPECT_EQ(vostcom_ordinal_names[ordinal - 1], expected[ordinal - 1]) << "ordinal " << ordinal;
}

TEST(DriverExports, VostComExportsExactlyItsTable) {
    DriverLibrary lib(VOSTCOM_LIBRARY);
    ASSERT_TRUE(lib.loaded());
    std::set<std::string> table(vostcom_ordinal_names, vostcom_ordinal_names + VOSTCOM_ORDINAL_COUNT);
    for (const auto& name : table) EXPECT_NE(lib.symbol(name.c_str()), nullptr) << name;
    // Set equality also catches an extra export, which the lookups above can't see.
    EXPECT_EQ(definedExports(VOSTCOM_LIBRARY), table);
}

TEST(DriverExports, Pellar32ExportsOnlyTheRegisterCalls) {
    DriverLibrary lib(PELLAR32_LIBRARY);
    ASSERT_TRUE(lib.loaded());
    EXPECT_EQ(definedExports(PELLAR32_LIBRARY), (std::set<std::string>{"CallPellar", "CallPellar_C"}));
    EXPECT_EQ(lib.symbol("OpenPort"), nullptr);
    // Shows that lookup works on this library, so the null above means OpenPort is absent.
    EXPECT_NE(lib.symbol("CallPellar"), nullptr);
}

TEST(DriverExports, ResultCodes) {
    // The numbers are literals on purpose: renumbering a constant fails here even though code
    // using its name still compiles.
    const std::vector<std::pair<int, int>> codes{
        {VOSTCOM_OK, 0},          {VOSTCOM_NOT_YET, 4},          {VOSTCOM_WAIT_STOPPED, -1},
        {VOSTCOM_NO_API_OBJECT, -1000}, {VOSTCOM_BAD_PORT, -9001}, {VOSTCOM_NOT_OPEN, -9003},
        {VOSTCOM_NO_BAUD, -9004}, {VOSTCOM_NO_POLL, -9010},      {VOSTCOM_BUSY, -9011},
        {VOSTCOM_TOO_LONG, -9012}, {VOSTCOM_NO_RESPONSE, -9020}, {VOSTCOM_RECEIVE_FAILURE, -9021},
        {VOSTCOM_OVERRUN, -9022}, {VOSTCOM_NAK, -9023},          {VOSTCOM_ILLEGAL_COMMAND, -9024},
        {VOSTCOM_POLL_AS_RESPONSE, -9025}, {VOSTCOM_OTHER_RESPONSE, -9026}, {VOSTCOM_MISSING_RECORD, -9999}};
    for (auto [value, pinned] : codes) EXPECT_EQ(value, pinned);
    EXPECT_EQ(sizeof(TPortStatus), 20 * 4u);
    EXPECT_EQ(sizeof(TDebugStatus), 16 * 4u);
    // Six pointer-sized fields: 48 bytes in a 64-bit build, 24 in a 32-bit one.
    EXPECT_EQ(sizeof(TPellarRegs), 6 * sizeof(void*));
}

}  // namespace
