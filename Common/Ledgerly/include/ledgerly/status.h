#pragma once
#include "ledgerly/object.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ledgerly {

// The library's own status numbers.
enum StatusNum : int32_t {
    STATUS_OK = 0,
    STATUS_BASE_USER_ERROR = 2000,
    STATUS_UNIMPLEMENTED = 2001,
    STATUS_BADPATH = 2002,
    STATUS_BADHANDLE = 2003,
    STATUS_UNINIT_OBJECT = 2004,
    STATUS_UNINIT_OBJECT_1 = 2005,
    STATUS_UNINIT_OBJECT_2 = 2006,
};

// An automation error: what the library raises to its caller, and what a status trap turns
// back into a status.
class LEDGERLY_API AutomationError : public std::runtime_error {
public:
    AutomationError(int32_t number, std::string source, std::string description, std::string helpFile = {},
                    int32_t helpContext = 0);

    int32_t Number() const noexcept { return number_; }
    const std::string& Source() const noexcept { return source_; }
    const std::string& Description() const noexcept { return description_; }
    const std::string& HelpFile() const noexcept { return helpFile_; }
    int32_t HelpContext() const noexcept { return helpContext_; }

private:
    int32_t number_;
    std::string source_, description_, helpFile_;
    int32_t helpContext_;
};

// The result of every export and import: one failure, or Number 0 for success.
class LEDGERLY_API CStatus : public CObject {
public:
    std::string_view ClassName() const override { return "CStatus"; }

    // Raises this status as an AutomationError; a zero Number raises the run time's
    // invalid-procedure-call error (5) instead.
    [[noreturn]] void RaiseError() const;
    void OperatorEquals(const CStatus& Other);
    // Takes the five fields of the error being handled; call it inside a catch block.
    // Outside one it clears the status.
    void OperatorEqualsErr();
    // Number and source as given; the description from the StatusNum table, kept for any
    // number outside it. HelpFile and HelpContext stay.
    void SetError(int32_t eErrCode, std::string sSource = {});

    int32_t Number() const { return number_; }
    const std::string& Description() const { return description_; }
    const std::string& HelpFile() const { return helpFile_; }
    int32_t HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    void Number(int32_t lValue) { number_ = lValue; }
    void Description(std::string sValue) { description_ = std::move(sValue); }
    void HelpFile(std::string sValue) { helpFile_ = std::move(sValue); }
    void HelpContext(int32_t lValue) { helpContext_ = lValue; }
    void Source(std::string sValue) { source_ = std::move(sValue); }

private:
    int32_t number_ = 0;
    std::string description_, helpFile_;
    int32_t helpContext_ = 0;
    std::string source_;
};

} // namespace ledgerly
