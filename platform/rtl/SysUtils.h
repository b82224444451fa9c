#pragma once
// Exceptions of the runtime layer. Every failure the module reports carries a
// plain text message, read back with Message().

#include <stdexcept>
#include <string>

namespace rtl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text, number or date that cannot be converted.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A failure reported by the operating system (library loading, files).
class EOSError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace rtl
