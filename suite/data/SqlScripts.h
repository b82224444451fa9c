#pragma once
// The SQL scripts of sql/, built into the library (the build generates their definitions).

#include <string_view>

namespace suite::sql {

extern const std::string_view kCompanySchema;
extern const std::string_view kCompanyMessages;
extern const std::string_view kCompanyQueries;
extern const std::string_view kCompanyDemo;
extern const std::string_view kServerSchema;
extern const std::string_view kServerDemo;
extern const std::string_view kPortalSchema;
extern const std::string_view kPortalDemo;

}  // namespace suite::sql
