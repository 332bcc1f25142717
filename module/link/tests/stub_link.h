/*
 * Replaces the library's function table with lambdas that record each call and return preset
 * results. The constructor installs the table and the destructor removes it. Plain function
 * pointers carry no state, so the lambdas find their object through one static pointer, and two
 * stubs must not live at once. A test sets the result fields or the pellar hook, runs the layer,
 * then reads the recorded calls.
 */
#pragma once
// A port API made of plain functions over one recording object, for the paths that the
// simulator cannot show: a library that answers "not yet" for ever, the exact calls and
// arguments the layer makes, the register block it hands over.
#include "link/vostcom_binding.h"

#include <functional>
#include <string>
#include <vector>

namespace linktest {

struct StubLink {
    struct Call {
        std::string name;
        std::vector<int64_t> args;
    };
    std::vector<Call> calls;
    int32_t openResult = 0;
    int32_t sendReady = 0;
    int32_t rspReady = 0;
    std::vector<int16_t> response{28, 0}; // what GetRspArray hands out
    std::function<void(TPellarRegs&)> pellar;

    static StubLink*& current() {
        static StubLink* s = nullptr;
        return s;
    }

    // The pointer is set before the table goes in, and the destructor undoes both in reverse, so
    // an installed table has an object behind it.
    StubLink() {
        current() = this;
        zam::link::setVostComTable(&table());
    }
    ~StubLink() {
        zam::link::setVostComTable(nullptr);
        current() = nullptr;
    }
    // A copy's destructor would remove the table while the first object still needs it.
    StubLink(const StubLink&) = delete;
    StubLink& operator=(const StubLink&) = delete;

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.name);
        return out;
    }
    // Searches from the newest call back and gives null if there is none. The pointer goes stale
    // once another call is recorded, since the vector may grow.
    const Call* last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }

private:
    static StubLink& s() { return *current(); }
    static const zam::link::VostComTable& table() {
        // The entries are matched by position, so their order must follow the fields of
        // VostComTable.
        static const zam::link::VostComTable t{
            [](int32_t port, int32_t flags, int32_t baud, TWaitCallback) {
                s().calls.push_back({"OpenPort", {port, flags, baud}});
                return s().openResult;
            },
            [](int32_t port) {
                s().calls.push_back({"ClosePort", {port}});
                return int32_t{0};
            },
            [](int32_t port, TWaitCallback) {
                s().calls.push_back({"SendReady", {port}});
                return s().sendReady;
            },
            [](int32_t port, const int16_t* record) {
                std::vector<int64_t> args{port};
                // Word 1 of the record counts the data words behind the two header words: a count
                // of 3 records the port and five words. A negative count is taken as 0.
                for (int i = 0; i < 2 + std::max<int16_t>(record[1], 0); ++i) args.push_back(record[i]);
                s().calls.push_back({"SendCmdArray", args});
                return int32_t{0};
            },
            [](int32_t port) {
                s().calls.push_back({"RspReady", {port}});
                return s().rspReady;
            },
            [](int32_t port, int16_t* record) {
                s().calls.push_back({"GetRspArray", {port}});
                // Copies the whole response, so the caller's record must have room for it.
                std::copy(s().response.begin(), s().response.end(), record);
                return int32_t{0};
            },
            [](int32_t port, int32_t ms) {
                s().calls.push_back({"SetNoPollTimeout", {port, ms}});
                return int32_t{0};
            },
            [](TPellarRegs* regs) {
                // Recorded before the hook runs, so the arguments show the registers as the layer
                // passed them in.
                s().calls.push_back({"CallPellar", {regs->AX, regs->BX, regs->CX, regs->DX}});
                if (s().pellar) s().pellar(*regs);
            },
        };
        return t;
    }
};

} // namespace linktest
