/*
 * Writes error reports to the Kestrune alert log: a dashed header naming the place, the error's
 * lines chosen by its dynamic type, their count, then the programmer's message. WriteErrorReport
 * drives these steps, and WriteErrorLines picks the line format. ExceptionClassName supplies the
 * unqualified class name for errors of no known kind.
 */
#include "support/ErrorReport.h"

#include "support/AlertLog.h"

#include "platform/rtl/StrUtils.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <ios>
#include <memory>
#include <system_error>
#include <typeinfo>

namespace vx {

using rtl::Format;
using rtl::Trim;

namespace {

const std::string kDashes(34, '-');

// Writes the error's lines and returns how many errors they describe.
int WriteErrorLines(const std::exception& error) {
    // Writes one line per engine error, numbered from 01; an empty list writes no line and counts
    // 0.
    if (const auto* engine = dynamic_cast<const EDBEngineError*>(&error)) {
        int number = 0;
        for (const TDBError& item : engine->Errors())
            WriteKestruneLog(Format("EDBEngineError Error %.2d: Code: %d, Message: %s", ++number, item.ErrorCode,
                                    item.Message));
        return number;
    }
    // These two types also derive from std::system_error, so this check comes before the general
    // system_error case and reports them as input/output errors; for the same reason the reference
    // cast below cannot fail.
    if (dynamic_cast<const std::ios_base::failure*>(&error) ||
        dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        const auto& io = dynamic_cast<const std::system_error&>(error);
        WriteKestruneLog(Format("EInOutError Error %.2d: Code: %d, Message: %s", 1, io.code().value(), io.what()));
        return 1;
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        WriteKestruneLog(
            Format("EWin32Error Error %.2d: Code: %d, Message: %s", 1, system->code().value(), system->what()));
        return 1;
    }
    // The message is appended, not formatted, so that a "%" in it stays as it is.
    WriteKestruneLog(Format("Exception is %s\r\nMessage %.2d: ", ExceptionClassName(error), 1) + error.what());
    return 1;
}

}  // namespace

std::string ExceptionClassName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    // When demangling fails, the raw type name is used.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts the qualifier only before the first "<": "std::vector<std::string>" finds "::" at 3 and
    // gives "vector<std::string>".
    std::size_t qualifierEnd = name.rfind("::", name.find('<'));
    return qualifierEnd == std::string::npos ? name : name.substr(qualifierEnd + 2);
}

void WriteErrorReport(const std::exception* error, std::string_view place,
                      std::string_view programmerMessage) noexcept {
    try {
        // A blank place gives a header of 68 dashes with no text.
        std::string middle = Trim(place).empty() ? std::string() : " on " + std::string(place) + " ";
        WriteKestruneLog(kDashes + middle + kDashes);
        if (error) {
            WriteKestruneLog("讯息信息:");
            WriteKestruneLog(Format("ErrorMessage Count: %d", WriteErrorLines(*error)));
        }
        if (!Trim(programmerMessage).empty())
            WriteKestruneLog("Programer Message: " + std::string(programmerMessage));
    } catch (...) {
        // A report that cannot be made is lost, as a log line that cannot be written is.
    }
}

}  // namespace vx
