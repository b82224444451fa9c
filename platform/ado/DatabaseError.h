#pragma once
// The failure of a database operation: the database's own message and the
// statement it concerns.

#include "platform/rtl/SysUtils.h"

#include <string>

namespace ado {

class EDatabaseError : public rtl::Exception {
public:
    // The message reads "<reason>" or, with a statement, "<reason> [SQL: <statement>]".
    explicit EDatabaseError(const std::string& reason, const std::string& statement = {})
        : rtl::Exception(statement.empty() ? reason : reason + " [SQL: " + statement + "]"),
          reason_(reason),
          statement_(statement) {}

    const std::string& Reason() const { return reason_; }
    const std::string& Statement() const { return statement_; }

private:
    std::string reason_;
    std::string statement_;
};

}  // namespace ado
