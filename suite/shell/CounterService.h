#pragma once
// The counter service (the session's Com_Counter):
//
//   GetSysInfo(company id)
//       the company's settings as a two-dimensional array [0..1, 0..n-1]:
//       row 0 the setting names, row 1 their values; empty when the company
//       has none
//   GetCounter(name, arguments, [company id, database name])
//       "SIMPLESQL" with [SQL text, column list]: the rows of one read-only
//       SELECT ("$$" names the company database), each an array of the
//       listed columns in order; anything but one SELECT is refused
//       "RESULTCONNECTSTRING" with [""]: the company database's connection string
//       any other name (compared without regard to case): empty

#include "platform/rtl/AutoObject.h"
#include "suite/shell/ShellSession.h"

#include <string>
#include <vector>

namespace shell {

class TCounterService : public rtl::DispatchObject {
public:
    explicit TCounterService(TShellContextPtr context);

    rtl::Variant GetSysInfo(const std::string& companyId) const;
    rtl::Variant GetCounter(const std::string& name, const rtl::Variant& arguments, const rtl::Variant& session) const;

private:
    // The database the call names in its [company id, database name] array, else the session's.
    std::string DatabaseOf(const rtl::Variant& session) const;
    rtl::Variant SimpleSql(const rtl::Variant& arguments, const std::string& database) const;

    TShellContextPtr context_;
};

// The names of a column list such as " TS001,TS012", trimmed; empty names dropped.
std::vector<std::string> SplitColumnList(const std::string& columns);

}  // namespace shell
