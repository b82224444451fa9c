#pragma once
// The validator service (the session's Com_Validator): checks codes against
// the company's tables through the CHECK query definitions.
//
//   ProductID, BaseLimited           set by the module before each call;
//                                    BaseLimited is the user's data
//                                    restriction (suite/data/DataRestriction.h):
//                                    a record it does not allow is not found
//   CheckValue(table code, key, database name, key values, out row)
//       true when the query finds a record; row := its columns (an array)
//   QueryData(table code, key, database name, key values, out rows)
//       true when the query finds data; rows := every record (an array of arrays)

#include "platform/rtl/AutoObject.h"
#include "suite/shell/ShellDatabase.h"
#include "suite/shell/ShellSession.h"

#include <string>

namespace shell {

class TValidatorService : public rtl::DispatchObject {
public:
    explicit TValidatorService(TShellContextPtr context);

    bool CheckValue(const std::string& tableCode, const std::string& key, const std::string& database,
                    const rtl::Variant& keyValues, rtl::Variant& row) const;
    bool QueryData(const std::string& tableCode, const std::string& key, const std::string& database,
                   const rtl::Variant& keyValues, rtl::Variant& rows) const;

    int ProductId() const { return productId_; }
    // The user's data restriction, as the module passes it.
    const std::string& BaseLimited() const { return baseLimited_; }

private:
    // Runs the CHECK query of the table code and key on the database the
    // call names (the session's when none), within the data restriction; a
    // restriction that cannot be read raises suite::EDataRestrictionError.
    TQueryResult Check(const std::string& tableCode, const std::string& key, const std::string& database,
                       const rtl::Variant& keyValues) const;

    TShellContextPtr context_;
    int productId_ = 0;
    std::string baseLimited_;
};

}  // namespace shell
