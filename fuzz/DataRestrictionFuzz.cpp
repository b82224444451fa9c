// Feeds arbitrary text to the data restriction the shell's services get from
// their caller, and applies what it reads to a few rows of a query over its
// table: a restriction either reads or is refused with EDataRestrictionError.
#include "suite/data/DataRestriction.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const suite::TDataRestriction restriction = suite::TDataRestriction::FromText(text);
        const std::vector<std::string> columns = {restriction.Column(), "NAME"};
        const std::vector<suite::TRow> rows = {{"A001", "x"}, {rtl::Variant::Null(), "y"}, {"A002"}, {}};
        restriction.Filter(restriction.Table(), columns, rows);
        restriction.Filter("OTHER", {"NAME"}, rows);
    } catch (const suite::EDataRestrictionError&) {
        // refused with its reason
    }
    return 0;
}
