/*
 * Checks the Variant value type end to end: each kind of value reports its type tag and name,
 * arrays keep their bounds and element order through indexing, resizing and copying, conversions
 * between text, numbers, booleans and dates give fixed results or fixed error messages, and
 * equality compares type as well as value. Most tests walk a table of cases, with SCOPED_TRACE or
 * a streamed value naming the failing row. A fixture reads the system code page before each ansi
 * test and restores it afterwards, so those tests can switch code pages without affecting the
 * others.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace rtl {
// Readable values in failure messages.
void PrintTo(const Variant& v, std::ostream* os) {
    *os << Variant::TypeName(v.Type());
    // Only scalar values print their text: the error table below shows that AsString on an array
    // throws, so calling it here would turn a failure message into an exception.
    if (!v.IsArray() && !v.IsObject()) *os << " \"" << v.AsString() << "\"";
}
}  // namespace rtl

namespace {

using namespace rtl;

// Wraps a day count (whole days plus a fraction of a day) as a TDateTime, so the case tables can
// be written as plain numbers.
TDateTime Date(double days) { return TDateTime(days); }

// ---- type queries ----

struct TypeCase {
    Variant value;
    VarType type;
    const char* typeName;
};

TEST(Variant, ReportsTypeOfEachKindOfValue) {
    // Each row pairs a value with the tag and name it must report; the loop then checks that every
    // other predicate agrees with that tag.
    const TypeCase cases[] = {
        {Variant(), varEmpty, "Empty"},
        {Variant::Null(), varNull, "Null"},
        {Variant(std::int16_t{-3}), varSmallint, "Smallint"},
        {Variant(7), varInteger, "Integer"},
        {Variant(std::uint8_t{200}), varByte, "Byte"},
        {Variant(true), varBoolean, "Boolean"},
        {Variant(1.5), varDouble, "Double"},
        {Variant(Date(45356)), varDate, "Date"},
        {Variant("wide"), varOleStr, "String"},
        {Variant::Ansi("ansi"), varString, "AnsiString"},
        {Variant::ArrayOf({1, 2}), static_cast<VarType>(varArray | varVariant), "Array of Variant"},
        {Variant::CreateArray({{0, 1}}, varInteger), static_cast<VarType>(varArray | varInteger),
         "Array of Integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        EXPECT_EQ(c.value.Type(), c.type);
        EXPECT_EQ(Variant::TypeName(c.value.Type()), c.typeName);
        EXPECT_EQ(c.value.IsEmpty(), c.type == varEmpty);
        EXPECT_EQ(c.value.IsNull(), c.type == varNull);
        // An array tag is the varArray bit combined with the element type, so Array of Integer is
        // varArray | varInteger and this bit test finds both arrays in the table.
        EXPECT_EQ(VarIsArray(c.value), (c.type & varArray) != 0);
        // Every array in the table has one dimension, so the expected count is 1 for arrays and 0
        // for scalars.
        EXPECT_EQ(VarArrayDimCount(c.value), (c.type & varArray) ? 1 : 0);
        EXPECT_EQ(c.value.IsString(), c.type == varOleStr || c.type == varString);
    }
}

TEST(Variant, EmptyObjectPointerGivesEmptyVariant) {
    // A null object pointer gives Empty rather than an object variant holding nothing.
    EXPECT_TRUE(Variant(AutoObjectPtr()).IsEmpty());
}

// ---- arrays ----

TEST(VariantArray, OneDimensionFromZeroAndFromOne) {
    // ArrayOf numbers its elements from 0, so three values give bounds [0..2].
    Variant fromZero = Variant::ArrayOf({"user", "company", "db"});
    EXPECT_EQ(fromZero.LowBound(), 0);
    EXPECT_EQ(fromZero.HighBound(), 2);
    EXPECT_EQ(fromZero[2].AsString(), "db");

    // CreateArray takes the bounds of each dimension; elements not yet assigned are Empty, as
    // element 2 shows.
    Variant fromOne = Variant::CreateArray({{1, 3}});
    fromOne[1] = "first";
    fromOne[3] = 3;
    EXPECT_EQ(VarArrayLowBound(fromOne, 1), 1);
    EXPECT_EQ(VarArrayHighBound(fromOne, 1), 3);
    EXPECT_EQ(fromOne.Length(), 3);
    EXPECT_EQ(fromOne[1].AsString(), "first");
    EXPECT_TRUE(fromOne[2].IsEmpty());
    // Elements() is the flat storage in index order, so its last entry is element 3.
    EXPECT_EQ(fromOne.Elements().back(), Variant(3));
}

TEST(VariantArray, TwoDimensionsStoreFirstIndexFastest) {
    // The settings answer: row 0 names, row 1 values.
    Variant table = Variant::CreateArray({{0, 1}, {0, 2}});
    EXPECT_EQ(table.DimCount(), 2);
    EXPECT_EQ(table.Bounds(), (std::vector<ArrayBound>{{0, 1}, {0, 2}}));
    for (int col = 0; col <= 2; ++col) {
        table.At({0, col}) = "name" + std::to_string(col);
        table.At({1, col}) = col * 10;
    }
    EXPECT_EQ(table.At({0, 2}).AsString(), "name2");
    // At also accepts a vector of indexes and does the same lookup as the braced list.
    EXPECT_EQ(table.At(std::vector<int>{1, 1}).AsInteger(), 10);
    // With the first index varying fastest the storage runs (0,0), (1,0), (0,1), and so on: name0,
    // then the value 0 of column 0, then name1.
    const std::vector<Variant>& storage = table.Elements();
    ASSERT_EQ(storage.size(), 6u);
    EXPECT_EQ(storage[0], Variant("name0"));
    EXPECT_EQ(storage[1], Variant(0));
    EXPECT_EQ(storage[2], Variant("name1"));
}

TEST(VariantArray, RedimHighKeepsElements) {
    Variant list = Variant::ArrayOf({"a", "b", "c"});
    // Growing from [0..2] to [0..4] keeps a, b and c at their indexes and adds two Empty elements.
    list.RedimHigh(4);
    EXPECT_EQ(list.HighBound(), 4);
    EXPECT_EQ(list[0].AsString(), "a");
    EXPECT_EQ(list[2].AsString(), "c");
    EXPECT_TRUE(list[4].IsEmpty());
    list.RedimHigh(0);
    EXPECT_EQ(list.Length(), 1);
    EXPECT_EQ(list[0].AsString(), "a");
    // With a low bound of 0, a high bound of -1 leaves zero elements; the error table shows that
    // [1..-1] on a one-based array is refused instead.
    list.RedimHigh(-1);
    EXPECT_EQ(list.Length(), 0);
}

TEST(VariantArray, RedimHighOfTwoDimensionsKeepsCells) {
    Variant table = Variant::CreateArray({{0, 1}, {5, 6}});
    table.At({0, 5}) = 1;
    table.At({1, 5}) = 2;
    table.At({0, 6}) = 3;
    table.At({1, 6}) = 4;
    // Only the last dimension is resized; because the first index varies fastest, the new columns
    // 7 and 8 go after the existing cells, which keep their flat positions and values.
    table.RedimHigh(8);
    EXPECT_EQ(table.HighBound(2), 8);
    EXPECT_EQ(table.At({0, 5}), Variant(1));
    EXPECT_EQ(table.At({1, 5}), Variant(2));
    EXPECT_EQ(table.At({0, 6}), Variant(3));
    EXPECT_EQ(table.At({1, 6}), Variant(4));
    EXPECT_TRUE(table.At({1, 8}).IsEmpty());
}

TEST(VariantArray, CopyIsIndependentDownToNestedArrays) {
    Variant request = Variant::ArrayOf({Variant::ArrayOf({"env"}), "x"});
    // Copying is deep: changes to the copy, even inside the nested array at copy[0], must not
    // reach the original.
    Variant copy = request;
    copy[0][0] = "changed";
    copy[1] = 5;
    copy.RedimHigh(3);
    EXPECT_EQ(request[0][0].AsString(), "env");
    EXPECT_EQ(request[1].AsString(), "x");
    EXPECT_EQ(request.HighBound(), 1);

    Variant assigned;
    // Copy assignment into an existing Empty variant follows the same rule as copy construction.
    assigned = request;
    EXPECT_EQ(assigned, request);
    assigned[0][0] = "again";
    EXPECT_EQ(request[0][0].AsString(), "env");
}

TEST(VariantArray, AssigningAnOwnElementToTheArrayKeepsTheElement) {
    Variant nested = Variant::ArrayOf({Variant::ArrayOf({"inner"}), 1});
    // The source is an element inside the very storage the assignment replaces, so its value has
    // to be taken before the old array is released; the move form below checks the same for
    // moving.
    nested = nested[0];
    EXPECT_EQ(nested, Variant::ArrayOf({"inner"}));
    Variant moved = Variant::ArrayOf({Variant::ArrayOf({"inner"}), 1});
    moved = std::move(moved[0]);
    EXPECT_EQ(moved, Variant::ArrayOf({"inner"}));
}

struct ArrayErrorCase {
    const char* what;
    std::function<void()> action;
    const char* message;
};

TEST(VariantArray, BadAccessIsAClearError) {
    Variant list = Variant::CreateArray({{1, 3}});
    Variant table = Variant::CreateArray({{0, 1}, {0, 2}});
    // Each action must throw EVariantError whose message contains the given text; some expected
    // texts are only the stable start of a message, such as the dimension count mismatch.
    const ArrayErrorCase cases[] = {
        {"index below", [&] { list[0]; }, "Variant array index 0 out of bounds [1..3] in dimension 1"},
        {"index above", [&] { list[4]; }, "Variant array index 4 out of bounds [1..3] in dimension 1"},
        {"second index", [&] { table.At({1, 3}); }, "Variant array index 3 out of bounds [0..2] in dimension 2"},
        {"one index on 2-D", [&] { table[0]; }, "Variant array has 2 dimension(s) but 1 index(es) were given"},
        {"two indexes on 1-D", [&] { list.At({1, 1}); }, "Variant array has 1 dimension(s) but 2 index(es)"},
        {"not an array", [] { Variant(5)[0]; }, "Variant of type (Integer) is not an array"},
        {"bounds of scalar", [] { Variant("x").HighBound(); }, "Variant of type (String) is not an array"},
        {"missing dimension", [&] { list.LowBound(2); }, "Variant array has no dimension 2 (it has 1)"},
        {"reversed bounds", [] { Variant::CreateArray({{3, 1}}); }, "Invalid variant array bounds [3..1]"},
        {"no dimensions", [] { Variant::CreateArray({}); }, "A variant array needs at least one dimension"},
        {"shrink below low", [&] { list.RedimHigh(-1); }, "Invalid variant array bounds [1..-1]"},
        {"array element type", [] { Variant::CreateArray({{0, 0}}, varArray); }, "cannot be an array type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action();
            ADD_FAILURE() << "no error";
        } catch (const EVariantError& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(list.HighBound(), 3) << "a failed redim leaves the array as it was";
}

TEST(VariantArray, ExtremeBoundsAreAccepted) {
    // Index max minus the low bound max-1 is 1, so element max sits at flat position 1; computing
    // positions and lengths this close to the int limit must not overflow.
    Variant edge = Variant::CreateArray({{std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max()}});
    edge[std::numeric_limits<int>::max()] = 1;
    EXPECT_EQ(edge.Elements()[1], Variant(1));
    // Negative bounds work the same way: index -5 minus low bound -5 gives position 0.
    Variant negative = Variant::CreateArray({{-5, -4}});
    negative[-5] = 2;
    EXPECT_EQ(negative.Elements()[0], Variant(2));
}

// ---- conversions ----

struct TextCase {
    Variant value;
    const char* text;
};

TEST(VariantConversion, ToText) {
    // Doubles print the shortest text that reads back to the same value; whole values drop the
    // point and -0.0 prints as 0, while 0.00001 and 123456789012345 stay plain and 0.000001 and
    // 1e15 switch to E notation. Dates print only the date when the time is zero and add hh:mm:ss
    // otherwise.
    const TextCase cases[] = {
        {Variant(), ""},
        {Variant::Null(), ""},
        {Variant(12), "12"},
        {Variant(-7), "-7"},
        {Variant(std::int16_t{-32768}), "-32768"},
        {Variant(std::uint8_t{255}), "255"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(1.5), "1.5"},
        {Variant(12.0), "12"},
        {Variant(-0.0), "0"},
        {Variant(0.1 + 0.2), "0.30000000000000004"},
        {Variant(1.0 / 3), "0.3333333333333333"},
        {Variant(100.0), "100"},
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(1e15), "1E+15"},
        {Variant(-2.5e20), "-2.5E+20"},
        {Variant(0.00001), "0.00001"},
        {Variant(0.000001), "1E-6"},
        {Variant(std::numeric_limits<double>::infinity()), "INF"},
        {Variant(Date(45356)), "2024-03-05"},
        {Variant(Date(45356.5)), "2024-03-05 12:00:00"},
        {Variant(Date(45356 + (13 * 3600 + 7 * 60 + 9) / 86400.0)), "2024-03-05 13:07:09"},
        {Variant(Date(45356.9999999999)), "2024-03-06"},
        {Variant(Date(0)), "1899-12-30"},
        {Variant(Date(-1.25)), "1899-12-29 06:00:00"},
        {Variant(Date(-693593)), "0001-01-01"},
        {Variant(Date(2958465)), "9999-12-31"},
        {Variant("银行"), "银行"},
        {Variant::Ansi("abc"), "abc"},
    };
    // Worked date rows: 45356.5 adds half a day, 12:00:00; 45356.9999999999 is about 86399.99999
    // seconds into the day, which rounds up to a whole day and prints as the next date with no
    // time; -1.25 is day -1 with the fraction 0.25 read as 06:00, not a quarter day back from day
    // -1.
    for (const auto& c : cases) EXPECT_EQ(c.value.AsString(), c.text);
    // VarToStr gives the same empty text for Null that AsString does.
    EXPECT_EQ(VarToStr(Variant::Null()), "");
}

struct IntegerCase {
    Variant value;
    int expected;
};

TEST(VariantConversion, ToInteger) {
    // True converts to -1 and false to 0; text may carry blanks around it, a leading sign or
    // leading zeros; doubles round half to even, so 2.5 gives 2 and 3.5 gives 4, and a date rounds
    // like any double, 45356.75 to 45357.
    const IntegerCase cases[] = {
        {Variant(), 0},
        {Variant(true), -1},
        {Variant(false), 0},
        {Variant(std::uint8_t{9}), 9},
        {Variant(std::int16_t{-9}), -9},
        {Variant("42"), 42},
        {Variant("  -12 "), -12},
        {Variant("+7"), 7},
        {Variant("\t0010"), 10},
        {Variant("-2147483648"), std::numeric_limits<int>::min()},
        {Variant::Ansi("2147483647"), std::numeric_limits<int>::max()},
        // Half to even.
        {Variant(2.5), 2},
        {Variant(3.5), 4},
        {Variant(-2.5), -2},
        {Variant(-3.5), -4},
        {Variant(2.4999), 2},
        {Variant(2.5001), 3},
        {Variant(Date(45356.75)), 45357},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsInteger(), c.expected) << testing::PrintToString(c.value);
}

struct BooleanCase {
    Variant value;
    bool expected;
};

TEST(VariantConversion, ToBoolean) {
    // Any nonzero number is true; text is either True or False in any letter case with blanks
    // trimmed, or a number, so "-1" is true and "0" false.
    const BooleanCase cases[] = {
        {Variant(), false},      {Variant(0), false},       {Variant(-1), true},
        {Variant(2), true},      {Variant(0.0), false},     {Variant(0.1), true},
        {Variant("True"), true}, {Variant("FALSE"), false}, {Variant(" true "), true},
        {Variant("0"), false},   {Variant("-1"), true},     {Variant::Ansi("false"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsBoolean(), c.expected) << testing::PrintToString(c.value);
}

struct DoubleCase {
    Variant value;
    double expected;
};

TEST(VariantConversion, ToDouble) {
    // True converts to -1.0 just as it does to -1; text accepts a leading sign, an exponent and a
    // missing leading zero; a date yields its day count unchanged.
    const DoubleCase cases[] = {
        {Variant(), 0.0},         {Variant(true), -1.0},      {Variant(3), 3.0},
        {Variant("1.5"), 1.5},    {Variant(" -0.25 "), -0.25}, {Variant("+2e3"), 2000.0},
        {Variant(".5"), 0.5},     {Variant("7"), 7.0},        {Variant(Date(1.5)), 1.5},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsDouble(), c.expected) << testing::PrintToString(c.value);
}

TEST(VariantConversion, DoubleTextRoundTrips) {
    // Each value must survive double to text to double exactly, including the smallest subnormal
    // and the largest finite double, so the text form has to carry every digit the value needs.
    for (double value : {0.1, 1.0 / 3, 2.0 / 3 * 1e-9, 123456.789, 9007199254740993.0, 5e-324, 1.7976931348623157e308})
        EXPECT_EQ(Variant(Variant(value).AsString()).AsDouble(), value) << Variant(value).AsString();
}

struct DateCase {
    Variant value;
    double expected;
};

TEST(VariantConversion, ToDate) {
    // 13:30 as a fraction of a day: 48600 seconds over 86400.
    const double oneThirty = (13 * 3600 + 30 * 60) / 86400.0;
    // Year-month-day with - or / separators and one- or two-digit month and day parse; an optional
    // time after a blank adds its fraction; days before day 0 use the same form as in the text
    // table, so 06:00 on day -1 reads back as -1.25.
    const DateCase cases[] = {
        {Variant(), 0.0},
        {Variant(45356.5), 45356.5},
        {Variant(45356), 45356.0},
        {Variant("2024-03-05"), 45356.0},
        {Variant("2024/3/5"), 45356.0},
        {Variant(" 2024-03-05 13:30 "), 45356.0 + oneThirty},
        {Variant("2024/03/05 13:30:00"), 45356.0 + oneThirty},
        {Variant("2000-02-29"), 36585.0},
        {Variant("1899-12-29 06:00"), -1.25},
        {Variant::Ansi("0001-01-01"), -693593.0},
    };
    // The day counts are compared with exact equality, not within a tolerance.
    for (const auto& c : cases) EXPECT_EQ(c.value.AsDate().value, c.expected) << testing::PrintToString(c.value);
}

TEST(VariantConversion, DateTextRoundTrips) {
    // Each text is parsed to a date and printed again and must come back unchanged, so parsing and
    // printing agree on format and on seconds.
    for (const char* text : {"2024-03-05", "2024-03-05 23:59:59", "1899-12-29 06:00:00", "1900-01-01 00:00:01"})
        EXPECT_EQ(Variant(Variant(text).AsDate()).AsString(), text);
}

struct FailureCase {
    const char* what;
    std::function<void()> action;
    const char* message;
};

TEST(VariantConversion, BadConversionsNameBothTypes) {
    // Unlike the array table, these messages must match in full: Could not convert for input with
    // no reading in the target type, Overflow for numbers that parse but do not fit, and both type
    // names in each.
    const FailureCase cases[] = {
        {"word to integer", [] { Variant("abc").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"decimal text to integer", [] { Variant("1.5").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"empty text to integer", [] { Variant("").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"double sign", [] { Variant("+-5").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"inner blank", [] { Variant("1 2").AsInteger(); },
         "Could not convert variant of type (String) into type (Integer)"},
        {"null to integer", [] { Variant::Null().AsInteger(); },
         "Could not convert variant of type (Null) into type (Integer)"},
        {"null to boolean", [] { Variant::Null().AsBoolean(); },
         "Could not convert variant of type (Null) into type (Boolean)"},
        {"null to double", [] { Variant::Null().AsDouble(); },
         "Could not convert variant of type (Null) into type (Double)"},
        {"null to date", [] { Variant::Null().AsDate(); }, "Could not convert variant of type (Null) into type (Date)"},
        {"ansi word to boolean", [] { Variant::Ansi("yes").AsBoolean(); },
         "Could not convert variant of type (AnsiString) into type (Boolean)"},
        {"comma decimal", [] { Variant("1,5").AsDouble(); },
         "Could not convert variant of type (String) into type (Double)"},
        {"nan text", [] { Variant("nan").AsDouble(); }, "Could not convert variant of type (String) into type (Double)"},
        {"huge text", [] { Variant("1e999").AsDouble(); },
         "Overflow while converting variant of type (String) into type (Double)"},
        {"text above int", [] { Variant("2147483648").AsInteger(); },
         "Overflow while converting variant of type (String) into type (Integer)"},
        {"text below int", [] { Variant("-2147483649").AsInteger(); },
         "Overflow while converting variant of type (String) into type (Integer)"},
        {"many digits", [] { Variant("123456789012345678901234").AsInteger(); },
         "Overflow while converting variant of type (String) into type (Integer)"},
        {"double above int", [] { Variant(3e9).AsInteger(); },
         "Overflow while converting variant of type (Double) into type (Integer)"},
        {"nan to integer", [] { Variant(std::numeric_limits<double>::quiet_NaN()).AsInteger(); },
         "Could not convert variant of type (Double) into type (Integer)"},
        {"no such day", [] { Variant("2023-02-29").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"mixed separators", [] { Variant("2024-03/05").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"bad hour", [] { Variant("2024-03-05 24:00").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"no blank before time", [] { Variant("2024-03-0513:00").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"trailing text", [] { Variant("2024-03-05 13:00:00x").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"short year", [] { Variant("24-03-05").AsDate(); },
         "Could not convert variant of type (String) into type (Date)"},
        {"array to text", [] { Variant::ArrayOf({1}).AsString(); },
         "Could not convert variant of type (Array of Variant) into type (String)"},
        {"integer to object", [] { Variant(1).AsObject(); },
         "Could not convert variant of type (Integer) into type (Dispatch)"},
        {"empty to object", [] { Variant().AsObject(); }, "Could not convert variant of type (Empty) into type (Dispatch)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.action();
            ADD_FAILURE() << "no error";
        } catch (const EVariantError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    try {
        // A day count this large has no printable date; only the start of the message is checked,
        // with rfind at position 0 serving as a starts-with test.
        Variant(Date(1e12)).AsString();
        ADD_FAILURE() << "a date beyond the year 9999 has no text";
    } catch (const EVariantError& e) {
        EXPECT_EQ(e.Message().rfind("Could not convert variant of type (Date) into type (String)", 0), 0u)
            << e.Message();
    }
}

// ---- ansi and wide strings ----

class VariantCodePage : public testing::Test {
protected:
    // Restores the code page read when the fixture was built, so a code page change in one test
    // does not reach the next.
    void TearDown() override { SetSystemCodePage(saved_); }

private:
    // Initialised at construction, before the test body changes the code page.
    int saved_ = SystemCodePage();
};

TEST_F(VariantCodePage, AnsiLosesCharactersTheCodePageCannotHold) {
    SetSystemCodePage(CP_WESTERN);
    // The western code page holds é but not the Chinese character, which becomes ?; the result
    // stays tagged as an ansi string.
    const Variant ansi = Variant("a银b café").AsAnsi();
    EXPECT_TRUE(ansi.IsAnsiString());
    EXPECT_EQ(ansi.AsString(), "a?b café");

    SetSystemCodePage(CP_GBK);
    EXPECT_EQ(Variant("银行账号").AsAnsi().AsString(), "银行账号");
    // GBK holds the Chinese text but not the Korean syllable, which becomes ?.
    EXPECT_EQ(Variant("银行한").AsAnsi().AsString(), "银行?");
}

TEST_F(VariantCodePage, WideAndAnsiKeepTheirTagThroughConversions) {
    SetSystemCodePage(CP_WESTERN);
    // AsWide retags the text as a wide string; equality also compares the tag, so the same letters
    // tagged ansi are not equal to it.
    const Variant wide = Variant::Ansi("abc").AsWide();
    EXPECT_TRUE(wide.IsWideString());
    EXPECT_EQ(wide, Variant("abc"));
    EXPECT_FALSE(wide == Variant::Ansi("abc"));
    // AsAnsi also converts a non-string value through its text form.
    EXPECT_EQ(Variant(12).AsAnsi(), Variant::Ansi("12"));
}

// ---- equality ----

TEST(Variant, EqualityComparesTypeAndValue) {
    // Equality needs the same type tag and the same value: Integer 1 differs from Byte 1 and
    // Double 1.0, and a Double differs from a Date with the same day count; ArrayOf({1}) differs
    // from an unfilled [1..1] array, and an Integer-typed array holding 1 differs from a Variant
    // array holding 1, so the element type counts.
    EXPECT_EQ(Variant(1), Variant(1));
    EXPECT_FALSE(Variant(1) == Variant(std::uint8_t{1}));
    EXPECT_FALSE(Variant(1) == Variant(1.0));
    EXPECT_FALSE(Variant(1.0) == Variant(Date(1.0)));
    EXPECT_FALSE(Variant() == Variant::Null());
    EXPECT_EQ(Variant::Null(), Variant::Null());
    EXPECT_EQ(Variant::ArrayOf({1, "a"}), Variant::ArrayOf({1, "a"}));
    EXPECT_FALSE(Variant::ArrayOf({1, "a"}) == Variant::ArrayOf({1, "b"}));
    EXPECT_FALSE(Variant::ArrayOf({1}) == Variant::CreateArray({{1, 1}}));
    Variant typed = Variant::CreateArray({{0, 0}}, varInteger);
    typed[0] = 1;
    EXPECT_FALSE(typed == Variant::ArrayOf({1}));
}

}  // namespace
