#pragma once
// A user's data restriction for one program: a column "TABLE.COLUMN" and the
// values it may take. It limits the rows of every query over TABLE to those
// whose COLUMN holds one of the values; queries over other tables, and an
// empty restriction, it does not limit.
//
// The rights (Rights.h) keep it as a text with its items counted; the program
// form passes it to the shell's services as one text of fields that each end
// with #3:
//
//   TABLE.COLUMN #3 n #3 item 1 #3 ... item n #3
//
// ("" or "#3 0 #3" for none).

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace suite {

// A restriction that cannot be read or cannot be applied; nothing passes it.
class EDataRestrictionError : public rtl::Exception {
public:
    using Exception::Exception;
};

using TRow = std::vector<rtl::Variant>;

class TDataRestriction {
public:
    // Limits nothing.
    TDataRestriction() = default;
    // `target` "TABLE.COLUMN", or empty (then without items) for none.
    TDataRestriction(std::string_view target, std::vector<std::string> items);

    // The text form above.
    static TDataRestriction FromText(std::string_view text);
    // The rights record of GetPower: its [4] (target) and [5] ([n, item 1, ..., item n]).
    static TDataRestriction FromRights(const rtl::Variant& record);

    bool LimitsNothing() const { return table_.empty(); }
    // Whether it limits the rows of a query over the table (names without regard to case).
    bool Limits(std::string_view table) const;
    const std::string& Table() const { return table_; }
    const std::string& Column() const { return column_; }
    const std::vector<std::string>& Items() const { return items_; }

    // "TABLE.COLUMN" for the reasons of refusals.
    std::string Target() const { return table_ + "." + column_; }

    // The rows of a query over the table whose restricted column holds an
    // allowed value, in their order; all of them when it does not limit the
    // table. A query over the table without the restricted column among its
    // `columns` raises EDataRestrictionError: its rows cannot be checked.
    std::vector<TRow> Filter(std::string_view table, const std::vector<std::string>& columns,
                             std::vector<TRow> rows) const;

private:
    bool Allows(const rtl::Variant& value) const;

    std::string table_;
    std::string column_;
    std::vector<std::string> items_;
};

}  // namespace suite
