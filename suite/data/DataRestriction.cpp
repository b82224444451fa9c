/*
 * Reads a data restriction either from the #3-field text or from a rights record, and applies it
 * to query rows. Both readers check that the stated count equals the number of items listed, then
 * hand the target and items to the constructor. The constructor splits "TABLE.COLUMN" at the first
 * dot and trims every item. Filter finds the restricted column by name without regard to case. It
 * keeps the rows whose value, as trimmed text, equals an item exactly, case included.
 */
#include "suite/data/DataRestriction.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>

namespace suite {
namespace {

constexpr char kFieldEnd = '\3';
// Indices into the rights record, counted from its low bound.
constexpr int kRightsTarget = 4;
constexpr int kRightsItems = 5;

[[noreturn]] void Fail(const std::string& what) { throw EDataRestrictionError(what); }

// The fields of the text, each ended by #3; a last field without its #3 counts too.
std::vector<std::string> FieldsOf(std::string_view text) {
    // Traced: "T.C#3 2#3 a#3b" gives "T.C", "2", "a", "b". A trailing #3 adds no empty field, but
    // "a#3#3b" yields an empty middle field.
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(kFieldEnd, start), text.size());
        fields.push_back(rtl::Trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return fields;
}

std::string Quoted(std::string_view target) { return "\"" + std::string(target) + "\""; }

// A negative count is rejected before the cast, which would otherwise wrap it to a huge size.
void CheckCount(std::string_view target, int count, std::size_t listed) {
    if (count < 0 || static_cast<std::size_t>(count) != listed) {
        Fail("the data restriction " + Quoted(target) + " counts " + std::to_string(count) + " values but lists " +
             std::to_string(listed));
    }
}

}  // namespace

TDataRestriction::TDataRestriction(std::string_view target, std::vector<std::string> items) {
    const std::string trimmed = rtl::Trim(target);
    // An empty target is a valid "none" only when no items come with it.
    if (trimmed.empty()) {
        if (!items.empty()) Fail("the data restriction lists values but names no TABLE.COLUMN they are of");
        return;
    }
    // "A.B.C" leaves "B.C" as the column and is rejected. "A" yields no column and ".C" yields no
    // table, and both fail too.
    const std::size_t dot = trimmed.find('.');
    table_ = rtl::Trim(trimmed.substr(0, std::min(dot, trimmed.size())));
    column_ = dot == std::string::npos ? std::string() : rtl::Trim(trimmed.substr(dot + 1));
    if (table_.empty() || column_.empty() || column_.find('.') != std::string::npos) {
        Fail("the data restriction " + Quoted(trimmed) + " names no TABLE.COLUMN");
    }
    for (std::string& item : items) item = rtl::Trim(item);
    items_ = std::move(items);
}

TDataRestriction TDataRestriction::FromText(std::string_view text) {
    std::vector<std::string> fields = FieldsOf(text);
    // "" and text made only of #3s mean none. "#3 0 #3" also ends as none: its fields are "" and
    // "0", the count check passes, and the constructor takes the empty target.
    if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); })) return {};
    // Reaching here means at least one field is non-empty, so fields[0] exists. A lone "T.C" is
    // refused for having no count.
    if (fields.size() < 2) Fail("the data restriction " + Quoted(fields[0]) + " does not count its values");
    int count = 0;
    if (!rtl::TryStrToInt(fields[1], count)) {
        Fail("the data restriction " + Quoted(fields[0]) + " counts its values with \"" + fields[1] +
             "\", which is no number");
    }
    // Everything after the target and the count is an item.
    CheckCount(fields[0], count, fields.size() - 2);
    return TDataRestriction(fields[0], std::vector<std::string>(fields.begin() + 2, fields.end()));
}

TDataRestriction TDataRestriction::FromRights(const rtl::Variant& record) {
    // The record needs more than kRightsItems elements, so that index 5 past the low bound exists.
    if (!record.IsArray() || record.DimCount() != 1 || record.Length() <= kRightsItems) {
        Fail("the rights record holds no data restriction");
    }
    const std::string target = rtl::VarToStr(record[record.LowBound() + kRightsTarget]);
    const rtl::Variant& counted = record[record.LowBound() + kRightsItems];
    if (!counted.IsArray() || counted.DimCount() != 1 || counted.Length() < 1) {
        Fail("the data restriction " + Quoted(target) + " does not count its values");
    }
    std::vector<rtl::Variant> elements = counted.Elements();
    int count = 0;
    // The first element of [5] is the count. The elements after it are the items.
    if (!rtl::TryStrToInt(rtl::Trim(rtl::VarToStr(elements.front())), count)) {
        Fail("the data restriction " + Quoted(target) + " counts its values with no number");
    }
    CheckCount(target, count, elements.size() - 1);
    std::vector<std::string> items;
    for (std::size_t i = 1; i < elements.size(); ++i) items.push_back(rtl::VarToStr(elements[i]));
    return TDataRestriction(target, std::move(items));
}

bool TDataRestriction::Limits(std::string_view table) const {
    // The table name is trimmed and compared without regard to case.
    return !LimitsNothing() && rtl::SameText(rtl::Trim(table), table_);
}

std::vector<TRow> TDataRestriction::Filter(std::string_view table, const std::vector<std::string>& columns,
                                           std::vector<TRow> rows) const {
    if (!Limits(table)) return rows;
    const auto named = std::find_if(columns.begin(), columns.end(),
                                    [this](const std::string& c) { return rtl::SameText(rtl::Trim(c), column_); });
    if (named == columns.end()) {
        Fail("a query over " + table_ + " does not answer the column " + column_ +
             " that the user's data restriction limits");
    }
    const std::size_t index = static_cast<std::size_t>(named - columns.begin());
    // The column index is found once from `columns`. A row too short to have that index is dropped
    // rather than read out of range.
    std::erase_if(rows, [&](const TRow& row) { return index >= row.size() || !Allows(row[index]); });
    return rows;
}

bool TDataRestriction::Allows(const rtl::Variant& value) const {
    const std::string text = rtl::Trim(rtl::VarToStr(value));
    // The value is taken as trimmed text: a value of " 01 " passes the item "01".
    return std::find(items_.begin(), items_.end(), text) != items_.end();
}

}  // namespace suite
