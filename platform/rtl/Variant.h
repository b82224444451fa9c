#pragma once
// Variant: the value type that crosses every boundary of the module (shell,
// application server, published properties). Value semantics: a copy is
// independent, arrays included; an automation object is shared by reference,
// as a counted interface is.
//
// Texts are UTF-8. A variant remembers whether it holds a wide (OLE) string or
// an ansi string; converting to ansi passes the text through the system code
// page, so characters the code page cannot hold are lost as they would be.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace rtl {

class AutoObject;
using AutoObjectPtr = std::shared_ptr<AutoObject>;

// Type codes of the automation world; the values are part of the wire protocol.
enum VarType : std::uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002,
    varInteger = 0x0003,
    varDouble = 0x0005,
    varDate = 0x0007,
    varOleStr = 0x0008,
    varDispatch = 0x0009,
    varBoolean = 0x000B,
    varVariant = 0x000C,
    varByte = 0x0011,
    varString = 0x0100,
    varArray = 0x2000,
};

class EVariantError : public Exception {
public:
    using Exception::Exception;
};

// Bounds of one array dimension, both inclusive.
struct ArrayBound {
    int low = 0;
    int high = -1;
    int Count() const { return high - low + 1; }
    bool operator==(const ArrayBound&) const = default;
};

class Variant {
public:
    Variant();                                 // empty
    Variant(bool value);                       // varBoolean
    Variant(std::uint8_t value);               // varByte
    Variant(std::int16_t value);               // varSmallint
    Variant(int value);                        // varInteger
    Variant(double value);                     // varDouble
    Variant(TDateTime value);                  // varDate
    Variant(const char* text);                 // varOleStr
    Variant(std::string text);                 // varOleStr
    Variant(AutoObjectPtr object);             // varDispatch (an empty pointer gives an empty variant)

    static Variant Null();
    // An ansi string (varString) holding the text as given: the caller has already
    // taken it through the code page it belongs to (see AsAnsi).
    static Variant Ansi(std::string text);

    // A new array with the given bounds per dimension (first dimension first),
    // every element empty. The element type is kept for the type code. At least
    // one dimension; a dimension may be empty (high = low - 1).
    static Variant CreateArray(const std::vector<ArrayBound>& bounds, VarType elementType = varVariant);
    // A one-dimensional array of variants with bounds 0..n-1.
    static Variant ArrayOf(std::initializer_list<Variant> elements);
    static Variant ArrayOf(std::vector<Variant> elements);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    // Type queries.
    VarType Type() const;                      // with varArray or-ed in for arrays
    VarType ElementType() const;               // arrays: the element type; otherwise Type()
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
    bool IsArray() const { return type_ == varArray; }
    bool IsString() const { return type_ == varOleStr || type_ == varString; }
    bool IsWideString() const { return type_ == varOleStr; }
    bool IsAnsiString() const { return type_ == varString; }
    bool IsObject() const { return type_ == varDispatch; }
    bool IsNumeric() const;                    // byte, 16/32-bit integer, double
    bool IsOrdinal() const;                    // byte, 16/32-bit integer, boolean

    // Conversions the way the automation runtime does them. Empty converts to
    // 0, "", false and date 0; null to "" by AsString and is an error otherwise;
    // a value that cannot be converted is an EVariantError naming both types,
    // e.g. "Could not convert variant of type (String) into type (Integer)", and
    // a number too large for the target an "Overflow while converting ..." error.
    //
    // AsString: integers in decimal; doubles in their shortest round-trip digits
    // with "." as decimal point, plain for 1E-5 <= |x| < 1E15 ("12", "1.5",
    // "0.00001") and with an exponent otherwise ("1E+15", "2.5E-6"); booleans
    // "True" / "False"; dates "yyyy-mm-dd hh:nn:ss", or "yyyy-mm-dd" when the time
    // of day is zero (a date-format module may later take the company style over).
    std::string AsString() const;
    // AsInteger: texts of optional blanks, sign and digits; doubles and dates
    // rounded half to even; booleans True = -1.
    int AsInteger() const;
    // AsBoolean: numbers (non-zero is true) and the texts "True" / "False" in
    // any case or a number written as text.
    bool AsBoolean() const;
    // AsDouble: texts with "." as decimal point and an optional exponent.
    double AsDouble() const;
    // AsDate: numbers as days, texts "yyyy-mm-dd" or "yyyy/mm/dd" followed by an
    // optional time "hh:nn" or "hh:nn:ss".
    TDateTime AsDate() const;
    AutoObjectPtr AsObject() const;            // an EVariantError unless an object
    // AsAnsi: the value's text (AsString) as varString, through the system code
    // page, so characters the code page cannot hold become '?'.
    Variant AsAnsi() const;
    Variant AsWide() const;                    // the value's text (AsString) as varOleStr

    // Arrays. Dimensions are numbered from 1. Accessors throw EVariantError for
    // a variant that is not an array, a wrong number of indexes or an index
    // out of bounds.
    int DimCount() const;
    int LowBound(int dim = 1) const;
    int HighBound(int dim = 1) const;
    int Length() const { return HighBound() - LowBound() + 1; }
    Variant& operator[](int index);
    const Variant& operator[](int index) const;
    Variant& At(std::initializer_list<int> indexes);
    const Variant& At(std::initializer_list<int> indexes) const;
    Variant& At(const std::vector<int>& indexes);
    const Variant& At(const std::vector<int>& indexes) const;
    // Changes the high bound of the last dimension, keeping every element that
    // stays inside the bounds; new elements are empty.
    void RedimHigh(int newHigh);
    std::vector<ArrayBound> Bounds() const;
    // Every element in storage order (first index varying fastest).
    const std::vector<Variant>& Elements() const;
    std::vector<Variant>& Elements();

    // Equality of type and value (arrays element by element; objects by identity).
    bool operator==(const Variant& other) const;

    // A short description for messages and tests: "Integer", "String" (wide),
    // "AnsiString", "Array of Variant".
    static std::string TypeName(VarType type);

private:
    struct ArrayData;
    void Assign(const Variant& other);
    void Clear();
    void Swap(Variant& other) noexcept;
    ArrayData& Array();
    const ArrayData& Array() const;
    const ArrayBound& Bound(int dim) const;
    [[noreturn]] void ThrowConversion(VarType target) const;
    [[noreturn]] void ThrowOverflow(VarType target) const;

    VarType type_ = varEmpty;
    bool boolValue_ = false;
    std::int32_t intValue_ = 0;     // byte, smallint, integer
    double doubleValue_ = 0.0;      // double, date
    std::string text_;              // ansi and wide strings
    AutoObjectPtr object_;
    std::unique_ptr<ArrayData> array_;
};

// The automation runtime's names for the common queries, for code that reads like its callers.
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline int VarArrayDimCount(const Variant& v) { return v.IsArray() ? v.DimCount() : 0; }
inline int VarArrayLowBound(const Variant& v, int dim) { return v.LowBound(dim); }
inline int VarArrayHighBound(const Variant& v, int dim) { return v.HighBound(dim); }
// The text of a variant, null and empty giving the empty text.
inline std::string VarToStr(const Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

}  // namespace rtl
