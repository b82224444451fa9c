/*
 * Tests TDataRestriction: reading a restriction from the text a program passes, with fields each
 * ended by "\3", and from a rights record; refusing unreadable input with an EDataRestrictionError
 * that names the fault; and filtering query rows by table and column. Shape flattens a restriction
 * to a single "TABLE.COLUMN=item,item" string, so each case compares one value. ErrorOf turns a
 * refused read into its message, so refusals are matched by substring.
 */
#include "suite/data/DataRestriction.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using rtl::Variant;
using suite::EDataRestrictionError;
using suite::TDataRestriction;
using suite::TRow;
using ::testing::HasSubstr;

// The restriction as "TABLE.COLUMN=item,item", "" for none.
std::string Shape(const TDataRestriction& r) {
    // A restriction that limits nothing shapes to "". That covers both the empty text and a "0"
    // count with no target. A target with no items still shapes to "TABLE.COLUMN=", as the
    // zero-count case expects.
    if (r.LimitsNothing()) return "";
    std::string shape = r.Target() + "=";
    // Items are joined with no leading comma: for A001 and A002 the loop appends "A001", then
    // ",A002".
    for (std::size_t i = 0; i < r.Items().size(); ++i) shape += (i ? "," : "") + r.Items()[i];
    return shape;
}

// Returns the restriction error's message, or "(read)" when nothing is thrown, so an accepted text
// fails the HasSubstr check instead of passing silently. Exceptions of any other type leave the
// test.
std::string ErrorOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const EDataRestrictionError& e) {
        return e.what();
    }
    return "(read)";
}

// Each text is a target, a count and that many items. Spaces around names and items are trimmed,
// the case of names is kept, and the last field may lack its "\3".
TEST(DataRestrictionTest, TextsTheProgramFormPasses) {
    const struct {
        const char* text;
        const char* shape;
    } cases[] = {
        {"", ""},
        {"\3" "0\3", ""},                                      // a user without a restriction
        {"NOTMA.MA001\3" "2\3" "A001\3" "A002\3", "NOTMA.MA001=A001,A002"},
        {" notma . ma001 \3 1 \3 A001 \3", "notma.ma001=A001"},
        {"NOTMA.MA001\3" "1\3" "A001", "NOTMA.MA001=A001"},     // the last field without its end
        {"NOTMA.MA001\3" "0\3", "NOTMA.MA001="},                // allows no value at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Shape(TDataRestriction::FromText(c.text)), c.shape);
    }
}

// Each unreadable text must be refused with a message naming its fault. The faults are a count
// that is missing, not a number or negative, and a count that disagrees with the listed items in
// either direction. Also refused are a target that is not exactly two non-empty names joined by
// one dot, and items listed without any target.
TEST(DataRestrictionTest, TextsThatCannotBeReadAreRefusedWithTheirFault) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"NOTMA.MA001", "does not count its values"},
        {"NOTMA.MA001\3" "two\3" "A001\3", "\"two\", which is no number"},
        {"NOTMA.MA001\3" "2\3" "A001\3", "counts 2 values but lists 1"},
        {"NOTMA.MA001\3" "1\3" "A001\3" "A002\3", "counts 1 values but lists 2"},
        {"NOTMA.MA001\3" "-1\3", "counts -1 values"},
        {"DEPT\3" "1\3" "D01\3", "\"DEPT\" names no TABLE.COLUMN"},
        {"NOTMA.\3" "0\3", "names no TABLE.COLUMN"},
        {".MA001\3" "0\3", "names no TABLE.COLUMN"},
        {"DB.NOTMA.MA001\3" "0\3", "names no TABLE.COLUMN"},
        {"\3" "1\3" "A001\3", "lists values but names no TABLE.COLUMN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT(ErrorOf([&] { TDataRestriction::FromText(c.text); }), HasSubstr(c.says));
    }
}

// A rights record holds the target as its fifth element and, as its sixth, an array of the count
// followed by the items. A plain string in place of that array has no count. A record too short to
// reach them is refused as holding no restriction.
TEST(DataRestrictionTest, RightsRecordsOfGetPower) {
    const auto record = [](const Variant& target, const Variant& items) {
        return Variant::ArrayOf({"U", "Y,Y,Y,YYYYYYYY", "TRQB58", "DEMO", target, items});
    };
    EXPECT_EQ(Shape(TDataRestriction::FromRights(record("", Variant::ArrayOf({0})))), "");
    EXPECT_EQ(Shape(TDataRestriction::FromRights(record("NOTMA.MA001", Variant::ArrayOf({2, "A001", "A002"})))),
              "NOTMA.MA001=A001,A002");
    EXPECT_THAT(ErrorOf([&] { TDataRestriction::FromRights(record("NOTMA.MA001", Variant::ArrayOf({3, "A001"}))); }),
                HasSubstr("counts 3 values but lists 1"));
    EXPECT_THAT(ErrorOf([&] { TDataRestriction::FromRights(record("NOTMA.MA001", "A001")); }),
                HasSubstr("does not count its values"));
    EXPECT_THAT(ErrorOf([] { TDataRestriction::FromRights(Variant::ArrayOf({"U", "Y"})); }),
                HasSubstr("holds no data restriction"));
}

// Rows of a query over NOTMA answering code and kind; the last row is short.
TEST(DataRestrictionTest, KeepsTheAllowedRowsOfQueriesOverItsTableOnly) {
    const std::vector<std::string> columns = {"MA001", "MA005"};
    // The third code carries spaces, the fourth is null, and the fifth row has no values at all.
    const std::vector<TRow> rows = {{"A001", "1"}, {"A002", "2"}, {" A003 ", "1"}, {Variant::Null(), "1"}, {}};
    // Joins the first value of each kept row with commas. A null code shows as an empty entry and
    // an empty row as "-", so every kept row stays visible in the text.
    const auto codes = [](const std::vector<TRow>& kept) {
        std::string text;
        for (const TRow& row : kept) text += (text.empty() ? "" : ",") + (row.empty() ? "-" : rtl::VarToStr(row[0]));
        return text;
    };
    // Values are compared trimmed and names without regard to case. Under the MA001 restrictions
    // the null-code and empty rows are dropped. Under the MA005 restriction the null-code row is
    // kept, because its MA005 is "1". A restriction on another table, or a query over another
    // table, keeps every row.
    const struct {
        const char* restriction;
        const char* table;
        const char* kept;
    } cases[] = {
        {"", "NOTMA", "A001,A002, A003 ,,-"},
        {"NOTMA.MA001\3" "2\3" "A001\3" "A003\3", "NOTMA", "A001, A003 "},  // values compared trimmed
        {"notma.ma001\3" "1\3" "A002\3", " NotMA ", "A002"},                 // names without regard to case
        {"NOTMA.MA005\3" "1\3" "1\3", "NOTMA", "A001, A003 ,"},             // by another column
        {"NOTMA.MA001\3" "0\3", "NOTMA", ""},
        {"NOTMA.MA001\3" "1\3" "A001\3", "NOTMB", "A001,A002, A003 ,,-"},    // another table
        {"NOTMB.MB001\3" "1\3" "A001\3", "NOTMA", "A001,A002, A003 ,,-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.restriction) + " over " + c.table);
        EXPECT_EQ(codes(TDataRestriction::FromText(c.restriction).Filter(c.table, columns, rows)), c.kept);
    }
}

// A restriction on a column the query does not answer cannot be applied, so the query is refused.
// This happens only over the restricted table; over another table the row is kept unchecked.
TEST(DataRestrictionTest, AQueryWithoutTheRestrictedColumnCannotBeChecked) {
    const TDataRestriction restriction = TDataRestriction::FromText("NOTMA.MA006\3" "1\3" "X\3");
    EXPECT_THAT(ErrorOf([&] { restriction.Filter("NOTMA", {"MA001", "MA002"}, {{"A001", "x"}}); }),
                HasSubstr("a query over NOTMA does not answer the column MA006"));
    EXPECT_EQ(restriction.Filter("NOTMB", {"MB001"}, {{"A001"}}).size(), 1u);
}

}  // namespace
