/*
 * Moves failures between their two forms, the status object that a call returns and the
 * AutomationError that it throws. RaiseError turns a status into an exception, and
 * OperatorEqualsErr turns the exception being handled into a status. The raise functions at the
 * end start from an error number or a reason, and runtimeDescription supplies the standard texts.
 */
#include "ledgerly/status.h"

#include "errors.h"

#include <exception>

namespace ledgerly {

CObject::~CObject() = default;

// The base is initialised first and copies the description, so moving it into the member
// afterwards leaves what() intact.
AutomationError::AutomationError(int32_t number, std::string source, std::string description, std::string helpFile,
                                 int32_t helpContext)
    : std::runtime_error(description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {}

void CStatus::RaiseError() const {
    // The run time will not raise error 0; it raises its invalid-procedure-call error instead.
    if (number_ == 0) detail::raiseRuntime(zam::runtime::err::InvalidProcedureCall);
    throw AutomationError(number_, source_, description_, helpFile_, helpContext_);
}

void CStatus::OperatorEquals(const CStatus& Other) {
    number_ = Other.number_;
    description_ = Other.description_;
    helpFile_ = Other.helpFile_;
    helpContext_ = Other.helpContext_;
    source_ = Other.source_;
}

// Meant for use inside a catch block. Elsewhere there is no current exception, and the status
// becomes number 0 with empty texts.
void CStatus::OperatorEqualsErr() {
    const std::exception_ptr current = std::current_exception();
    // Cleared up front because only an AutomationError brings help details; any other exception
    // leaves them empty.
    helpFile_.clear();
    helpContext_ = 0;
    try {
        // Rethrowing lets the catch clauses below sort the exception by type. It does not return,
        // so the three lines after it run only when nothing is being handled.
        if (current) std::rethrow_exception(current);
        number_ = 0;
        description_.clear();
        source_.clear();
    } catch (const AutomationError& e) {
        number_ = e.Number();
        description_ = e.Description();
        source_ = e.Source();
        helpFile_ = e.HelpFile();
        helpContext_ = e.HelpContext();
    } catch (...) {
        const zam::runtime::ErrorInfo info = zam::runtime::describe(current);
        number_ = info.number;
        description_ = info.description;
        source_ = info.source.empty() ? detail::kRuntimeSource : info.source;
    }
}

// Changes number, source and perhaps description; the help fields keep what they held.
void CStatus::SetError(int32_t eErrCode, std::string sSource) {
    number_ = eErrCode;
    source_ = std::move(sSource);
    switch (eErrCode) {
    case STATUS_OK: description_.clear(); break;
    case STATUS_UNIMPLEMENTED: description_ = "Not implemented."; break;
    case STATUS_BADPATH: description_ = "Supplied path invalid or missing."; break;
    case STATUS_BADHANDLE: description_ = "Invalid file handle."; break;
    case STATUS_UNINIT_OBJECT: description_ = "Unspecified object is not initialized."; break;
    case STATUS_UNINIT_OBJECT_1: description_ = "Object parameter 1 is not initialized."; break;
    case STATUS_UNINIT_OBJECT_2: description_ = "Object parameter 2 is not initialized."; break;
    default: break; // STATUS_BASE_USER_ERROR and every other number keep their description
    }
}

namespace detail {

// The library's own texts come first, and the run time answers for the other numbers.
std::string runtimeDescription(int32_t number) {
    switch (number) {
    case 52: return "Bad file name or number";
    case err::CantCreateObject: return "ActiveX component can't create object";
    case err::DuplicateKey: return "This key is already associated with an element of this collection";
    default: return zam::runtime::standardDescription(number);
    }
}

void raiseRuntime(int32_t number) { throw AutomationError(number, kRuntimeSource, runtimeDescription(number)); }

// Goes through SetError so that the exception carries the same description as a returned status.
// Number 0 would come out as InvalidProcedureCall, as RaiseError has it.
void raiseStatus(int32_t number, std::string source) {
    CStatus status;
    status.SetError(number, std::move(source));
    status.RaiseError();
}

// Refusals share one number, so only the description tells them apart.
void raiseXml(std::string description) { throw AutomationError(err::XmlRefused, kRuntimeSource, std::move(description)); }

} // namespace detail
} // namespace ledgerly
