#pragma once
// Error reports: a failure described over several lines of the Kestrune log
// (see AlertLog.h), with the place it happened and a message for the
// programmer. A report never interrupts the caller and never fails it.

#include "platform/rtl/SysUtils.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One error of a database engine failure.
struct TDBError {
    int ErrorCode = 0;
    std::string Message;
};

// A database engine failure carrying the engine's list of errors; the report
// writes one line per error.
class EDBEngineError : public rtl::Exception {
public:
    EDBEngineError(const std::string& message, std::vector<TDBError> errors)
        : Exception(message), errors_(std::move(errors)) {}
    const std::vector<TDBError>& Errors() const { return errors_; }

private:
    std::vector<TDBError> errors_;
};

// Writes, one Kestrune log line each:
//   34 dashes + " on <place> " (when the trimmed place is not empty) + 34 dashes;
//   with an error: "讯息信息:", its lines by kind, "ErrorMessage Count: n":
//     EDBEngineError         "EDBEngineError Error 01: Code: c, Message: m" per error
//     std::system_error      "EWin32Error Error 01: Code: c, Message: m"
//     std::ios_base::failure and std::filesystem::filesystem_error
//                            "EInOutError Error 01: Code: c, Message: m"
//     any other              "Exception is <class name>\r\nMessage 01: " + its message;
//   "Programer Message: " + the programmer message, when its trimmed form is not empty.
// The error may be null.
void WriteErrorReport(const std::exception* error, std::string_view place,
                      std::string_view programmerMessage) noexcept;

// The class name of an exception without its namespaces, e.g. "EConvertError".
std::string ExceptionClassName(const std::exception& error);

}  // namespace vx
