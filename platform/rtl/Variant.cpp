/*
 * Implements the Variant value type: one constructor per type code, copy and move with a
 * deep-copied array, conversions between types, indexed access to multi-dimensional arrays, and
 * equality. Each conversion switches on type_ and hands texts, doubles and dates to the helpers of
 * the anonymous namespace; their Parse outcome becomes an overflow or a conversion EVariantError
 * through ThrowOverflow and ThrowConversion. Array storage lives in an ArrayData owned through
 * unique_ptr and cloned on copy, while an automation object pointer is shared between copies.
 * Array elements are kept in one flat vector, the first index varying fastest, located by
 * ArrayData::Offset.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/CodePage.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

namespace rtl {

// Bounds per dimension plus the flat element vector; CreateArray and RedimHigh size the vector to
// the product of the dimension counts. elementType only feeds the type code, because every element
// is itself a Variant.
struct Variant::ArrayData {
    VarType elementType = varVariant;
    std::vector<ArrayBound> bounds;
    std::vector<Variant> elements;

    std::size_t Offset(std::span<const int> indexes) const;
    bool operator==(const ArrayData&) const = default;
};

namespace {

// invalid makes the callers raise a conversion error, overflow an overflow error.
enum class Parse { ok, invalid, overflow };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only space and tab count as blanks here, not other control characters; an empty or all-blank
// text gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Only ASCII letters are folded; texts of different byte lengths are unequal at once.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Removes a leading sign from the text and tells whether it was a minus.
bool TakeSign(std::string_view& text) {
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
    const bool negative = text[0] == '-';
    text.remove_prefix(1);
    return negative;
}

// Blanks, an optional sign and decimal digits.
Parse ParseInteger(std::string_view text, int& value) {
    // A sign is taken only after the blanks, so "- 5" fails on the blank that is left; a lone "+"
    // leaves nothing and is invalid.
    text = TrimBlanks(text);
    const bool negative = TakeSign(text);
    if (text.empty()) return Parse::invalid;
    for (char c : text)
        if (!IsDigit(c)) return Parse::invalid;
    // The digit check above means from_chars can only fail here by exceeding 64 bits, which is
    // reported as overflow.
    std::uint64_t magnitude = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), magnitude).ec != std::errc())
        return Parse::overflow;
    // A negative value may reach INT_MAX + 1: "-2147483648" gives magnitude 2147483648, negated in
    // 64 bits to INT_MIN, while "2147483648" overflows.
    const std::uint64_t limit = negative ? std::uint64_t{INT_MAX} + 1 : std::uint64_t{INT_MAX};
    if (magnitude > limit) return Parse::overflow;
    value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
    return Parse::ok;
}

// Blanks, an optional sign, digits with "." as decimal point and an optional
// exponent. Words such as "inf" or "nan" are not numbers here.
Parse ParseDouble(std::string_view text, double& value) {
    text = TrimBlanks(text);
    const bool negative = TakeSign(text);
    // Requiring a digit or "." first rejects "inf", "nan" and a second sign, which from_chars
    // would otherwise read; "-.5" passes with ".5" and ends as -0.5.
    if (text.empty() || !(IsDigit(text[0]) || text[0] == '.')) return Parse::invalid;
    double magnitude = 0.0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, magnitude, std::chars_format::general);
    if (error == std::errc::result_out_of_range) return Parse::overflow;
    // Anything left after the number, such as the "e" of "1e", makes the whole text invalid.
    if (error != std::errc() || stop != end) return Parse::invalid;
    value = negative ? -magnitude : magnitude;
    return Parse::ok;
}

// Reads minDigits to maxDigits decimal digits from the front of the text.
bool TakeNumber(std::string_view& text, std::size_t minDigits, std::size_t maxDigits, int& value) {
    // Digits are taken greedily up to maxDigits; with fewer than minDigits nothing is consumed.
    // Example: "2024-01" with 4 and 4 gives 2024 and leaves "-01".
    std::size_t count = 0;
    while (count < text.size() && count < maxDigits && IsDigit(text[count])) ++count;
    if (count < minDigits) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
    text.remove_prefix(count);
    return true;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// " hh:nn" or " hh:nn:ss" (one or more blanks first).
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
    // A position of 0 means the time was not preceded by a blank, npos that only blanks remain;
    // both are refused.
    const auto digits = text.find_first_not_of(' ');
    if (digits == 0 || digits == std::string_view::npos) return std::nullopt;
    text.remove_prefix(digits);
    TimeOfDay time;
    // The hour takes one or two digits, the minute exactly two: " 9:05" is accepted, " 9:5" is
    // not. Ranges are left to TryEncodeDateTime.
    if (!TakeNumber(text, 1, 2, time.hour) || !TakeChar(text, ':') || !TakeNumber(text, 2, 2, time.minute))
        return std::nullopt;
    // Seconds are optional, but a second colon must be followed by two digits.
    if (TakeChar(text, ':') && !TakeNumber(text, 2, 2, time.second)) return std::nullopt;
    if (!text.empty()) return std::nullopt;
    return time;
}

// "yyyy-mm-dd" or "yyyy/mm/dd", optionally followed by a time of day.
std::optional<TDateTime> ParseDate(std::string_view text) {
    // Trailing blanks are trimmed first, so a time part always has digits after its leading blank.
    text = TrimBlanks(text);
    int year = 0, month = 0, day = 0;
    if (!TakeNumber(text, 4, 4, year) || text.empty()) return std::nullopt;
    // The first separator fixes the second one: "2024-01/05" fails.
    const char separator = text[0];
    if (separator != '-' && separator != '/') return std::nullopt;
    if (!TakeChar(text, separator) || !TakeNumber(text, 1, 2, month) || !TakeChar(text, separator) ||
        !TakeNumber(text, 1, 2, day))
        return std::nullopt;
    TimeOfDay time;
    // Any rest must be a time preceded by a blank, so "2024-01-05T10:00" is refused.
    if (!text.empty()) {
        const auto parsed = ParseTimeOfDay(text);
        if (!parsed) return std::nullopt;
        time = *parsed;
    }
    TDateTime result;
    // Calendar and clock ranges are checked only here: a false return from TryEncodeDateTime
    // yields no date.
    if (!TryEncodeDateTime(year, month, day, time.hour, time.minute, time.second, 0, result)) return std::nullopt;
    return result;
}

// The digits d0 d1 d2 ... of the value d0.d1d2... x 10^exponent, written without exponent.
std::string PlainDecimal(const std::string& digits, int exponent) {
    // Examples with digits "125": exponent 2 gives "125", 4 gives "12500", 0 gives "1.25", and -3
    // gives "0." plus two zeros plus "125", that is "0.00125".
    if (exponent < 0) return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) return digits + std::string(integerDigits - digits.size(), '0');
    return digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

// The shortest digits that read back as the same double, plain for
// 1E-5 <= |x| < 1E15 and with an exponent otherwise.
std::string FormatDouble(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0.0) return "0";
    char buffer[40];
    // Scientific format without a precision yields the shortest digits that read back as the same
    // double, such as "-1.25e+02".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));  // "-1.25e+02"
    const auto e = scientific.find('e');
    // atoi reads the signed exponent after "e", including a leading "+" or "-".
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    std::string digits;
    // Only the mantissa digits are collected, dropping the sign and decimal point; the sign is
    // added again below.
    for (char c : scientific.substr(0, e))
        if (IsDigit(c)) digits += c;

    std::string text = value < 0 ? "-" : "";
    // Exponents -5 to 14 are written plainly, matching 1E-5 <= |x| < 1E15.
    if (exponent >= -5 && exponent < 15) return text + PlainDecimal(digits, exponent);
    text += digits[0];
    if (digits.size() > 1) text += "." + digits.substr(1);
    // Example: 2.5e-6 gives digits "25", exponent -6, hence "2.5E-6"; 1e15 gives "1E+15".
    return text + (exponent < 0 ? "E-" : "E+") + std::to_string(std::abs(exponent));
}

// "yyyy-mm-dd hh:nn:ss", or "yyyy-mm-dd" when the time of day is zero. The
// time is rounded to the millisecond and shown to the second.
std::string FormatDate(TDateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    try {
        DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    } catch (const EConvertError& e) {
        // The decode failure is rewrapped so callers of AsString see only EVariantError.
        throw EVariantError("Could not convert variant of type (Date) into type (String): " + e.Message());
    }
    char text[32];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    // Milliseconds alone still make the time shown, so half a second past midnight prints "
    // 00:00:00".
    if (hour != 0 || minute != 0 || second != 0 || msec != 0)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " %02d:%02d:%02d",
                                hour, minute, second);
    return std::string(text, static_cast<std::size_t>(length));
}

// Doubles and dates to an integer, rounding half to even.
Parse RoundToInteger(double value, int& result) {
    if (std::isnan(value)) return Parse::invalid;
    // nearbyint rounds in the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2, 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The range is checked on the rounded value, so -2147483648.4 still fits; infinities fall
    // outside and count as overflow.
    if (rounded < static_cast<double>(INT_MIN) || rounded > static_cast<double>(INT_MAX)) return Parse::overflow;
    result = static_cast<int>(rounded);
    return Parse::ok;
}

// The number of elements of arrays with these bounds; an EVariantError for
// bounds no array can have.
std::size_t ElementCount(const std::vector<ArrayBound>& bounds) {
    if (bounds.empty()) throw EVariantError("A variant array needs at least one dimension");
    std::size_t total = 1;
    for (const ArrayBound& bound : bounds) {
        // Computed in long long so that high - low + 1 cannot overflow int; a count of 0 is an
        // empty dimension, a negative one means high < low - 1.
        const long long count = static_cast<long long>(bound.high) - bound.low + 1;
        if (count < 0 || count > INT_MAX)
            throw EVariantError("Invalid variant array bounds [" + std::to_string(bound.low) + ".." +
                                std::to_string(bound.high) + "]");
        // The division guards total * count against exceeding the vector's maximum size; an empty
        // dimension skips it, avoiding division by zero. Example: [1..3] and [0..1] give 6
        // elements.
        if (count != 0 && total > std::vector<Variant>().max_size() / static_cast<std::size_t>(count))
            throw EVariantError("Variant array too large");
        total *= static_cast<std::size_t>(count);
    }
    return total;
}

}  // namespace

std::size_t Variant::ArrayData::Offset(std::span<const int> indexes) const {
    if (indexes.size() != bounds.size())
        throw EVariantError("Variant array has " + std::to_string(bounds.size()) + " dimension(s) but " +
                            std::to_string(indexes.size()) + " index(es) were given");
    // The first dimension has stride 1 and each later stride is the product of the earlier counts.
    // Example: bounds [1..3],[0..1] and indexes {2,1} give (2-1)*1 + (1-0)*3 = 4.
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (std::size_t dim = 0; dim < bounds.size(); ++dim) {
        const ArrayBound& bound = bounds[dim];
        const int index = indexes[dim];
        if (index < bound.low || index > bound.high)
            throw EVariantError("Variant array index " + std::to_string(index) + " out of bounds [" +
                                std::to_string(bound.low) + ".." + std::to_string(bound.high) +
                                "] in dimension " + std::to_string(dim + 1));
        // The difference is taken in long long so a negative low bound cannot overflow int.
        offset += static_cast<std::size_t>(static_cast<long long>(index) - bound.low) * stride;
        stride *= static_cast<std::size_t>(bound.Count());
    }
    return offset;
}

// ---- construction and lifetime ----

// Out of line: members include a pointer to the array data, complete only here.
Variant::Variant() = default;
Variant::Variant(bool value) : type_(varBoolean), boolValue_(value) {}
Variant::Variant(std::uint8_t value) : type_(varByte), intValue_(value) {}
Variant::Variant(std::int16_t value) : type_(varSmallint), intValue_(value) {}
Variant::Variant(int value) : type_(varInteger), intValue_(value) {}
Variant::Variant(double value) : type_(varDouble), doubleValue_(value) {}
Variant::Variant(TDateTime value) : type_(varDate), doubleValue_(value.value) {}
Variant::Variant(const char* text) : type_(varOleStr), text_(text) {}
Variant::Variant(std::string text) : type_(varOleStr), text_(std::move(text)) {}
// An empty pointer yields varEmpty, so IsObject never reports an object without one.
Variant::Variant(AutoObjectPtr object) : type_(object ? varDispatch : varEmpty), object_(std::move(object)) {}

Variant Variant::Null() {
    Variant v;
    v.type_ = varNull;
    return v;
}

// The text is stored unchanged and only relabeled as varString; no code page conversion happens
// here.
Variant Variant::Ansi(std::string text) {
    Variant v(std::move(text));
    v.type_ = varString;
    return v;
}

Variant Variant::CreateArray(const std::vector<ArrayBound>& bounds, VarType elementType) {
    // The varArray bit in the element type is refused, so arrays never directly nest by type code.
    if (elementType & varArray) throw EVariantError("The element type of a variant array cannot be an array type");
    Variant v;
    // If ElementCount throws below, v is discarded and no array escapes.
    v.array_ = std::make_unique<ArrayData>();
    v.array_->elementType = elementType;
    v.array_->bounds = bounds;
    v.array_->elements.resize(ElementCount(bounds));
    v.type_ = varArray;
    return v;
}

Variant Variant::ArrayOf(std::initializer_list<Variant> elements) {
    return ArrayOf(std::vector<Variant>(elements));
}

Variant Variant::ArrayOf(std::vector<Variant> elements) {
    // The size check keeps the int high bound valid; an empty vector gives bounds 0..-1 with no
    // elements.
    if (elements.size() > static_cast<std::size_t>(INT_MAX)) throw EVariantError("Variant array too large");
    Variant v = CreateArray({{0, static_cast<int>(elements.size()) - 1}});
    v.array_->elements = std::move(elements);
    return v;
}

// Assign clones the array data, recursively copying nested variants, while object_ is shared.
Variant::Variant(const Variant& other) { Assign(other); }

Variant::Variant(Variant&& other) noexcept
    : type_(other.type_),
      boolValue_(other.boolValue_),
      intValue_(other.intValue_),
      doubleValue_(other.doubleValue_),
      text_(std::move(other.text_)),
      object_(std::move(other.object_)),
      array_(std::move(other.array_)) {
    // The source is reset to a valid empty variant rather than left with stale scalars.
    other.Clear();
}

// Copy first, then swap: safe when the source lives inside this variant's own array.
Variant& Variant::operator=(const Variant& other) {
    Variant copy(other);
    // The previous value of this variant leaves with copy and is destroyed when the function
    // returns.
    Swap(copy);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    // Moving into a temporary first keeps a self-move harmless: the value is taken out, then
    // swapped back in.
    Variant taken(std::move(other));
    Swap(taken);
    return *this;
}

Variant::~Variant() = default;

// Overwrites every field; in the shown code it is called only by the copy constructor on a fresh
// object.
void Variant::Assign(const Variant& other) {
    type_ = other.type_;
    boolValue_ = other.boolValue_;
    intValue_ = other.intValue_;
    doubleValue_ = other.doubleValue_;
    text_ = other.text_;
    object_ = other.object_;
    array_ = other.array_ ? std::make_unique<ArrayData>(*other.array_) : nullptr;
}

void Variant::Clear() {
    type_ = varEmpty;
    boolValue_ = false;
    intValue_ = 0;
    doubleValue_ = 0.0;
    text_.clear();
    object_.reset();
    array_.reset();
}

void Variant::Swap(Variant& other) noexcept {
    std::swap(type_, other.type_);
    std::swap(boolValue_, other.boolValue_);
    std::swap(intValue_, other.intValue_);
    std::swap(doubleValue_, other.doubleValue_);
    text_.swap(other.text_);
    object_.swap(other.object_);
    array_.swap(other.array_);
}

// ---- type queries ----

VarType Variant::Type() const {
    // Example: an array whose element type is varInteger reports 0x2003.
    return IsArray() ? static_cast<VarType>(varArray | array_->elementType) : type_;
}

VarType Variant::ElementType() const { return IsArray() ? array_->elementType : type_; }

// Dates and booleans are not counted as numeric.
bool Variant::IsNumeric() const {
    return type_ == varByte || type_ == varSmallint || type_ == varInteger || type_ == varDouble;
}

bool Variant::IsOrdinal() const {
    return type_ == varByte || type_ == varSmallint || type_ == varInteger || type_ == varBoolean;
}

std::string Variant::TypeName(VarType type) {
    // The array bit is stripped and the element type named recursively, giving "Array of Variant".
    if (type & varArray) return "Array of " + TypeName(static_cast<VarType>(type & ~varArray));
    switch (type) {
        case varEmpty: return "Empty";
        case varNull: return "Null";
        case varSmallint: return "Smallint";
        case varInteger: return "Integer";
        case varDouble: return "Double";
        case varDate: return "Date";
        case varOleStr: return "String";
        case varDispatch: return "Dispatch";
        case varBoolean: return "Boolean";
        case varVariant: return "Variant";
        case varByte: return "Byte";
        case varString: return "AnsiString";
        default: return "Unknown type " + std::to_string(static_cast<unsigned>(type));
    }
}

void Variant::ThrowConversion(VarType target) const {
    throw EVariantError("Could not convert variant of type (" + TypeName(Type()) + ") into type (" +
                        TypeName(target) + ")");
}

void Variant::ThrowOverflow(VarType target) const {
    throw EVariantError("Overflow while converting variant of type (" + TypeName(Type()) + ") into type (" +
                        TypeName(target) + ")");
}

// ---- conversions ----

std::string Variant::AsString() const {
    // Null and empty give the empty text; objects and arrays reach the default branch, whose
    // throwing call is noreturn, so no return is missing.
    switch (type_) {
        case varEmpty:
        case varNull: return {};
        case varBoolean: return boolValue_ ? "True" : "False";
        case varByte:
        case varSmallint:
        case varInteger: return std::to_string(intValue_);
        case varDouble: return FormatDouble(doubleValue_);
        case varDate: return FormatDate(TDateTime(doubleValue_));
        case varOleStr:
        case varString: return text_;
        default: ThrowConversion(varOleStr);
    }
}

// Null, objects and arrays reach the default branch and raise a conversion error; byte and
// smallint values are already stored widened in intValue_.
int Variant::AsInteger() const {
    int result = 0;
    Parse outcome = Parse::ok;
    switch (type_) {
        case varEmpty: return 0;
        case varBoolean: return boolValue_ ? -1 : 0;
        case varByte:
        case varSmallint:
        case varInteger: return intValue_;
        case varDouble:
        case varDate: outcome = RoundToInteger(doubleValue_, result); break;
        case varOleStr:
        case varString: outcome = ParseInteger(text_, result); break;
        default: ThrowConversion(varInteger);
    }
    // Overflow is tested before invalid; both calls throw, so the return below is reached only on
    // success.
    if (outcome == Parse::overflow) ThrowOverflow(varInteger);
    if (outcome == Parse::invalid) ThrowConversion(varInteger);
    return result;
}

bool Variant::AsBoolean() const {
    switch (type_) {
        case varEmpty: return false;
        case varBoolean: return boolValue_;
        case varByte:
        case varSmallint:
        case varInteger: return intValue_ != 0;
        case varDouble:
        case varDate: return doubleValue_ != 0.0;
        case varOleStr:
        case varString: {
            // The words are tried before numbers, so "1" is true, "0.0" false and "yes" a
            // conversion error.
            if (EqualsIgnoringCase(TrimBlanks(text_), "true")) return true;
            if (EqualsIgnoringCase(TrimBlanks(text_), "false")) return false;
            double number = 0.0;
            const Parse outcome = ParseDouble(text_, number);
            if (outcome == Parse::overflow) ThrowOverflow(varBoolean);
            if (outcome == Parse::invalid) ThrowConversion(varBoolean);
            return number != 0.0;
        }
        default: ThrowConversion(varBoolean);
    }
}

double Variant::AsDouble() const {
    switch (type_) {
        case varEmpty: return 0.0;
        // True converts to -1.0, as in AsInteger.
        case varBoolean: return boolValue_ ? -1.0 : 0.0;
        case varByte:
        case varSmallint:
        case varInteger: return intValue_;
        case varDouble:
        case varDate: return doubleValue_;
        case varOleStr:
        case varString: {
            double number = 0.0;
            const Parse outcome = ParseDouble(text_, number);
            if (outcome == Parse::overflow) ThrowOverflow(varDouble);
            if (outcome == Parse::invalid) ThrowConversion(varDouble);
            return number;
        }
        default: ThrowConversion(varDouble);
    }
}

TDateTime Variant::AsDate() const {
    switch (type_) {
        case varEmpty: return TDateTime();
        case varDate: return TDateTime(doubleValue_);
        case varBoolean:
        case varByte:
        case varSmallint:
        case varInteger:
        // Numbers become days through AsDouble, so true gives day -1.0.
        case varDouble: return TDateTime(AsDouble());
        case varOleStr:
        case varString: {
            const auto date = ParseDate(text_);
            if (!date) ThrowConversion(varDate);
            return *date;
        }
        default: ThrowConversion(varDate);
    }
}

AutoObjectPtr Variant::AsObject() const {
    if (!IsObject()) ThrowConversion(varDispatch);
    return object_;
}

// AsString is taken through AnsiRoundTrip with the system code page, and the result relabeled
// varString by Ansi.
Variant Variant::AsAnsi() const { return Ansi(AnsiRoundTrip(AsString(), SystemCodePage())); }

Variant Variant::AsWide() const { return Variant(AsString()); }

// ---- arrays ----

Variant::ArrayData& Variant::Array() {
    // Every array accessor passes through here, so a non-array always throws before array_ is
    // touched.
    if (!IsArray()) throw EVariantError("Variant of type (" + TypeName(Type()) + ") is not an array");
    return *array_;
}

const Variant::ArrayData& Variant::Array() const {
    if (!IsArray()) throw EVariantError("Variant of type (" + TypeName(Type()) + ") is not an array");
    return *array_;
}

const ArrayBound& Variant::Bound(int dim) const {
    const ArrayData& data = Array();
    // Dimensions are numbered from 1 and map to bounds[dim - 1].
    if (dim < 1 || dim > static_cast<int>(data.bounds.size()))
        throw EVariantError("Variant array has no dimension " + std::to_string(dim) + " (it has " +
                            std::to_string(data.bounds.size()) + ")");
    return data.bounds[static_cast<std::size_t>(dim - 1)];
}

int Variant::DimCount() const { return static_cast<int>(Array().bounds.size()); }
int Variant::LowBound(int dim) const { return Bound(dim).low; }
int Variant::HighBound(int dim) const { return Bound(dim).high; }

// A single index on a multi-dimensional array fails the index-count check in Offset.
Variant& Variant::operator[](int index) { return At({index}); }
const Variant& Variant::operator[](int index) const { return At({index}); }

Variant& Variant::At(std::initializer_list<int> indexes) {
    ArrayData& data = Array();
    return data.elements[data.Offset(indexes)];
}

const Variant& Variant::At(std::initializer_list<int> indexes) const {
    const ArrayData& data = Array();
    return data.elements[data.Offset(indexes)];
}

Variant& Variant::At(const std::vector<int>& indexes) {
    ArrayData& data = Array();
    return data.elements[data.Offset(indexes)];
}

const Variant& Variant::At(const std::vector<int>& indexes) const {
    const ArrayData& data = Array();
    return data.elements[data.Offset(indexes)];
}

// The last dimension varies slowest in storage, so its elements form whole
// blocks at the end: growing or shrinking the vector keeps everything else.
void Variant::RedimHigh(int newHigh) {
    // Working on a copy of the bounds means a throw from ElementCount leaves the array unchanged.
    // Example: [0..2],[0..1] raised to high 2 goes from 6 to 9 elements, the first 6 keeping their
    // indexes; a high of low - 1 empties the dimension.
    ArrayData& data = Array();
    std::vector<ArrayBound> bounds = data.bounds;
    bounds.back().high = newHigh;
    data.elements.resize(ElementCount(bounds));
    data.bounds = std::move(bounds);
}

// Returns a copy, so changing it does not alter the array.
std::vector<ArrayBound> Variant::Bounds() const { return Array().bounds; }

const std::vector<Variant>& Variant::Elements() const { return Array().elements; }
std::vector<Variant>& Variant::Elements() { return Array().elements; }

// ---- equality ----

bool Variant::operator==(const Variant& other) const {
    // Different type codes are never equal: integer 1 differs from double 1.0, and an ansi text
    // from the same wide text. Doubles use ==, so NaN is unequal to itself.
    if (type_ != other.type_) return false;
    switch (type_) {
        case varBoolean: return boolValue_ == other.boolValue_;
        case varByte:
        case varSmallint:
        case varInteger: return intValue_ == other.intValue_;
        case varDouble:
        case varDate: return doubleValue_ == other.doubleValue_;
        case varOleStr:
        case varString: return text_ == other.text_;
        case varDispatch: return object_ == other.object_;
        // Both sides are varArray here, so both array pointers are set; element type, bounds and
        // elements are all compared.
        case varArray: return *array_ == *other.array_;
        default: return true;  // empty, null
    }
}

}  // namespace rtl
