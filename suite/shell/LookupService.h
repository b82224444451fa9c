#pragma once
// The lookup service (the session's Com_F2Window):
//
//   F2GetData(request)      request: the 19-element lookup array ([0] table
//                           code, [1] key, [2] key values, [3] several rows
//                           may be chosen, [4] current text, [6] database
//                           name, [7] the caller's window, [14] the user's
//                           data restriction); shows the lookup window over
//                           the LOOKUP query of the table code and key, with
//                           the rows the restriction allows; the chosen rows
//                           (an array of row arrays), or empty after Cancel
//   ShowInputDay(request)   request: [Republic-of-China years, start date
//                           "YYYYMMDD", database name]; shows the date
//                           picker; the chosen date "YYYYMMDD", or empty
//   GetPhrase(user id, database name, window)
//                           the user's phrases (LOOKUP query "PHRASE" "01"
//                           with the user id) in the lookup window; the
//                           chosen phrase, or empty when cancelled or the
//                           database defines no phrases

#include "platform/rtl/AutoObject.h"
#include "suite/shell/ShellSession.h"

#include <string>

namespace shell {

class TLookupService : public rtl::DispatchObject {
public:
    explicit TLookupService(TShellContextPtr context);

    rtl::Variant F2GetData(const rtl::Variant& request) const;
    std::string ShowInputDay(const rtl::Variant& request) const;
    std::string GetPhrase(const std::string& userId, const std::string& database, const rtl::Variant& window) const;

private:
    std::string DatabaseOrSession(const std::string& database) const;

    TShellContextPtr context_;
};

}  // namespace shell
