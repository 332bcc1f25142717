/*
 * Gives failures one common form of number, description and source. Raising throws an Error, which
 * takes the standard text when it gets no description. Going the other way, an exception is
 * rethrown to sort it by type, and the same step serves the exception being handled.
 */
#include "runtime/error.h"

#include <new>

namespace zam::runtime {

std::string standardDescription(int32_t number) {
    switch (number) {
    case err::InvalidProcedureCall: return "Invalid procedure call or argument";
    case err::Overflow: return "Overflow";
    case err::OutOfMemory: return "Out of memory";
    case err::SubscriptOutOfRange: return "Subscript out of range";
    case err::DivisionByZero: return "Division by zero";
    case err::TypeMismatch: return "Type mismatch";
    case err::InternalError: return "Internal error";
    case err::FileNotFound: return "File not found";
    case err::PermissionDenied: return "Permission denied";
    case err::PathNotFound: return "Path not found";
    case err::PrinterError: return "Printer error";
    case err::ObjectNotSet: return "Object variable or With block variable not set";
    case err::InvalidUseOfNull: return "Invalid use of Null";
    default: return "Application-defined or object-defined error";
    }
}

// The base class is initialised first and copies the description; only then may the member move it
// away.
Error::Error(int32_t number, std::string description, std::string source)
    : std::runtime_error(description.empty() ? standardDescription(number) : description),
      number_(number),
      description_(description.empty() ? standardDescription(number) : std::move(description)),
      source_(std::move(source)) {}

void raise(int32_t number, std::string description, std::string source) {
    throw Error(number, std::move(description), std::move(source));
}

ErrorInfo describe(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined, so no exception is answered before the try.
    if (!error) return {};
    try {
        // Rethrowing lets the catch clauses find the type. Error, std::bad_alloc and
        // std::out_of_range all derive from std::exception, so their clauses must stay ahead of
        // the general one.
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return {e.number(), e.description(), e.source()};
    } catch (const std::bad_alloc&) {
        return {err::OutOfMemory, standardDescription(err::OutOfMemory), {}};
    } catch (const std::out_of_range&) {
        return {err::SubscriptOutOfRange, standardDescription(err::SubscriptOutOfRange), {}};
    } catch (const std::exception& e) {
        return {err::InternalError, e.what(), {}};
    } catch (...) {
        return {err::InternalError, standardDescription(err::InternalError), {}};
    }
}

ErrorInfo currentError() { return describe(std::current_exception()); }

} // namespace zam::runtime
