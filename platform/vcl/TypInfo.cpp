/*
 * Holds runtime type information and published-property access for objects: identifier maps, type
 * descriptors, property descriptors that hold typed getter and setter callables, and class
 * descriptors linked to their parents. The by-name functions at the end find a property through
 * the object's ClassType().FindProperty, which walks the parent chain. They then switch on the
 * property's Kind() and call the matching typed accessor on TPropInfo. Those accessors throw
 * EPropertyError for a wrong kind or a missing setter. A set value is a bitmask whose bit i stands
 * for ordinal i of the set's element enumeration. Set and class descriptors keep the address of
 * the descriptor they were built from, so that descriptor must outlive them.
 */
#include "platform/vcl/TypInfo.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Classes.h"

#include <algorithm>

namespace vcl {

// ---- Identifiers ----------------------------------------------------------------

bool IntToIdent(int value, std::string& ident, std::span<const TIdentMapEntry> table) {
    // Scans in order, so when two entries share a Value the earlier name wins; ident is left
    // untouched on failure.
    for (const TIdentMapEntry& entry : table) {
        if (entry.Value == value) {
            ident = entry.Name;
            return true;
        }
    }
    return false;
}

// The first entry whose name matches under rtl::SameText wins; value is left untouched when
// nothing matches.
bool IdentToInt(std::string_view ident, int& value, std::span<const TIdentMapEntry> table) {
    for (const TIdentMapEntry& entry : table) {
        if (rtl::SameText(entry.Name, ident)) {
            value = entry.Value;
            return true;
        }
    }
    return false;
}

// ---- Types ----------------------------------------------------------------------

TTypeInfo::TTypeInfo(std::string name, TTypeKind kind) : name_(std::move(name)), kind_(kind) {}

// A std::span does not own its data, so the identifier table must outlive this descriptor.
TTypeInfo TTypeInfo::Integer(std::string name, std::span<const TIdentMapEntry> identifiers) {
    TTypeInfo info(std::move(name), tkInteger);
    info.identifiers_ = identifiers;
    return info;
}

TTypeInfo TTypeInfo::Enumeration(std::string name, std::vector<std::string> elementNames) {
    TTypeInfo info(std::move(name), tkEnumeration);
    info.elementNames_ = std::move(elementNames);
    return info;
}

// Only the element type's address is kept; SetToString and StringToSet dereference it later.
TTypeInfo TTypeInfo::Set(std::string name, const TTypeInfo& elementType) {
    TTypeInfo info(std::move(name), tkSet);
    info.elementType_ = &elementType;
    return info;
}

TTypeInfo TTypeInfo::Class(const TClassInfo& classInfo) {
    TTypeInfo info(classInfo.ClassName(), tkClass);
    info.classType_ = &classInfo;
    return info;
}

// Stores only the function, so Name and ClassType resolve the class info on every call instead of
// once at construction.
TTypeInfo TTypeInfo::Class(const TClassInfo& (*classOf)()) {
    TTypeInfo info(std::string(), tkClass);
    info.classOf_ = classOf;
    return info;
}

// name_ stays empty in the deferred class form, so classOf_ must take precedence when it is set.
const std::string& TTypeInfo::Name() const {
    return classOf_ ? classOf_().ClassName() : name_;
}

const TClassInfo* TTypeInfo::ClassType() const {
    return classOf_ ? &classOf_() : classType_;
}

// Ordinals are indices into elementNames_; for Boolean, 0 and 1 are valid and 2 throws.
const std::string& TTypeInfo::EnumName(int ordinal) const {
    if (ordinal < 0 || ordinal >= EnumCount())
        throw EPropertyError("Value " + std::to_string(ordinal) + " is out of range for " + name_);
    return elementNames_[ordinal];
}

// Returns the index of the first match, or -1 when none matches; callers treat a negative result
// as "not found".
int TTypeInfo::EnumValue(std::string_view elementName) const {
    for (int i = 0; i < EnumCount(); ++i) {
        if (rtl::SameText(elementNames_[i], elementName)) return i;
    }
    return -1;
}

// Function-local statics are built once, so every call returns the same object; GetPropValue
// relies on that identity to recognise Boolean.
template <>
const TTypeInfo& TTypeInfoOf<int>::Get() {
    static const TTypeInfo info("Integer", tkInteger);
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<bool>::Get() {
    // Boolean is an enumeration where ordinal 0 is False and 1 is True.
    static const TTypeInfo info = TTypeInfo::Enumeration("Boolean", {"False", "True"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<double>::Get() {
    static const TTypeInfo info("Double", tkFloat);
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<std::string>::Get() {
    static const TTypeInfo info("String", tkString);
    return info;
}

// ---- Method codes ------------------------------------------------------------------

TMethodCode TMethodCode::Token(std::string name) {
    // Only the token is set; type_ and bytes_ keep their defaults.
    TMethodCode code;
    code.token_ = std::move(name);
    return code;
}

bool TMethodCode::operator==(const TMethodCode& other) const {
    // Types compare by pointee rather than by address; two null types also count as equal.
    const bool sameType = (type_ == nullptr && other.type_ == nullptr) ||
                          (type_ != nullptr && other.type_ != nullptr && *type_ == *other.type_);
    return sameType && bytes_ == other.bytes_ && token_ == other.token_;
}

// ---- Properties ----------------------------------------------------------------------

bool TPropInfo::IsWritable() const {
    // Writability depends only on whether the setter for the kind is present; integer, enumeration
    // and set share setOrd_.
    switch (Kind()) {
    case tkInteger:
    case tkEnumeration:
    case tkSet: return static_cast<bool>(setOrd_);
    case tkFloat: return static_cast<bool>(setFloat_);
    case tkString: return static_cast<bool>(setStr_);
    case tkClass: return static_cast<bool>(setObj_);
    case tkMethod: return static_cast<bool>(setMethod_);
    }
    return false;
}

// Both helpers always throw, so the accessors below never go on to call an empty function object.
void TPropInfo::WrongKind(const char* access) const {
    throw EPropertyError("Property " + name_ + " of type " + type_->Name() + " cannot be accessed as " + access);
}

void TPropInfo::ReadOnly() const {
    throw EPropertyError("Property " + name_ + " is read-only");
}

std::int64_t TPropInfo::GetOrd(const TObject& object) const {
    // The kind test uses getter presence, not Kind(); a property counts as ordinal exactly when it
    // has an ordinal getter.
    if (!getOrd_) WrongKind("an ordinal");
    return getOrd_(object);
}

void TPropInfo::SetOrd(TObject& object, std::int64_t value) const {
    // The getter is checked before the setter, so a wrong-kind call reports the kind error rather
    // than read-only.
    if (!getOrd_) WrongKind("an ordinal");
    if (!setOrd_) ReadOnly();
    setOrd_(object, value);
}

double TPropInfo::GetFloat(const TObject& object) const {
    if (!getFloat_) WrongKind("a float");
    return getFloat_(object);
}

void TPropInfo::SetFloat(TObject& object, double value) const {
    if (!getFloat_) WrongKind("a float");
    if (!setFloat_) ReadOnly();
    setFloat_(object, value);
}

std::string TPropInfo::GetStr(const TObject& object) const {
    if (!getStr_) WrongKind("a string");
    return getStr_(object);
}

void TPropInfo::SetStr(TObject& object, const std::string& value) const {
    if (!getStr_) WrongKind("a string");
    if (!setStr_) ReadOnly();
    setStr_(object, value);
}

TObject* TPropInfo::GetObject(const TObject& object) const {
    if (!getObj_) WrongKind("an object");
    return getObj_(object);
}

void TPropInfo::SetObject(TObject& object, TObject* value) const {
    if (!getObj_) WrongKind("an object");
    if (!setObj_) ReadOnly();
    setObj_(object, value);
}

TMethod TPropInfo::GetMethod(const TObject& object) const {
    if (!getMethod_) WrongKind("a method");
    return getMethod_(object);
}

void TPropInfo::SetMethod(TObject& object, const TMethod& value) const {
    if (!getMethod_) WrongKind("a method");
    if (!setMethod_) ReadOnly();
    setMethod_(object, value);
}

const void* TPropInfo::GetMethodData(const TObject& object) const {
    // Shares the "a method" wording with GetMethod but checks its own getter.
    if (!getMethodData_) WrongKind("a method");
    return getMethodData_(object);
}

// ---- Classes ---------------------------------------------------------------------------

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent) : name_(std::move(name)), parent_(parent) {}

bool TClassInfo::InheritsFrom(const TClassInfo& ancestor) const {
    // The walk starts at this, so a class inherits from itself; descriptors are compared by
    // address.
    for (const TClassInfo* info = this; info; info = info->parent_) {
        if (info == &ancestor) return true;
    }
    return false;
}

bool TClassInfo::InheritsFrom(std::string_view ancestorName) const {
    // Same walk, matched by class name under rtl::SameText instead of by descriptor identity.
    for (const TClassInfo* info = this; info; info = info->parent_) {
        if (rtl::SameText(info->name_, ancestorName)) return true;
    }
    return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
    // The nearest class is searched first, so a property redeclared in a descendant shadows the
    // ancestor's version.
    for (const TClassInfo* info = this; info; info = info->parent_) {
        for (const TPropInfo& prop : info->properties_) {
            if (rtl::SameText(prop.Name(), name)) return &prop;
        }
    }
    return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const {
    // Ancestors are listed first. A redeclared property replaces the ancestor's entry in place,
    // and new ones are appended. For example, parent [A,B] and child [B',C] give [A,B',C].
    std::vector<const TPropInfo*> list = parent_ ? parent_->Properties() : std::vector<const TPropInfo*>();
    for (const TPropInfo& prop : properties_) {
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const TPropInfo* p) { return rtl::SameText(p->Name(), prop.Name()); });
        if (same != list.end()) *same = &prop;
        else list.push_back(&prop);
    }
    return list;
}

// ---- Access by name ----------------------------------------------------------------------

namespace {

// Throws when the name is unknown, unlike GetPropInfo, which returns null.
const TPropInfo& RequireProp(const TObject& object, std::string_view name) {
    const TPropInfo* prop = object.ClassType().FindProperty(name);
    if (!prop) throw EPropertyError("Property " + std::string(name) + " does not exist");
    return *prop;
}

// [[noreturn]] lets callers continue straight after a failed check without a return.
[[noreturn]] void InvalidValue(const TPropInfo& prop, std::string_view text) {
    throw EPropertyError("Invalid value '" + std::string(text) + "' for property " + prop.Name());
}

// Decimal, "$" or "0x" hexadecimal, with an optional sign.
bool TryParseInteger(std::string_view text, std::int64_t& value) {
    // Parsing goes through an int, so the result is limited to int range even though value is
    // 64-bit.
    int number = 0;
    if (!rtl::TryStrToInt(rtl::Trim(text), number)) return false;
    value = number;
    return true;
}

// The property of that name when it is of the kind; `what` names the kind in the error.
const TPropInfo& RequirePropOfKind(const TObject& object, std::string_view name, TTypeKind kind, const char* what) {
    // Used where a plain ordinal accessor would not tell enumerations, sets and integers apart.
    const TPropInfo& prop = RequireProp(object, name);
    if (prop.Kind() != kind) throw EPropertyError("Property " + prop.Name() + " is not " + what);
    return prop;
}

// A number (or boolean) for an integer, enumeration or set property.
void SetOrdinalValue(TObject& object, const TPropInfo& prop, const rtl::Variant& value) {
    int number = 0;
    try {
        // A Variant that cannot convert becomes an EPropertyError naming its type. Only
        // enumerations are range-checked below; integer and set numbers pass through as given.
        number = value.AsInteger();
    } catch (const rtl::EVariantError&) {
        InvalidValue(prop, rtl::Variant::TypeName(value.Type()));
    }
    if (prop.Kind() == tkEnumeration && (number < 0 || number >= prop.PropType().EnumCount()))
        InvalidValue(prop, std::to_string(number));
    prop.SetOrd(object, number);
}

}  // namespace

// A null object yields null instead of throwing.
const TPropInfo* GetPropInfo(const TObject* object, std::string_view name) {
    return object ? object->ClassType().FindProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(const TClassInfo& classInfo, std::string_view name) {
    return classInfo.FindProperty(name);
}

bool IsPublishedProp(const TObject* object, std::string_view name) {
    return GetPropInfo(object, name) != nullptr;
}

// A null object yields an empty list.
std::vector<const TPropInfo*> GetPropList(const TObject* object) {
    return object ? object->ClassType().Properties() : std::vector<const TPropInfo*>();
}

std::string SetToString(const TTypeInfo& setType, std::int64_t value, bool brackets) {
    // Only bits below the element count are examined, so higher bits are ignored. With elements
    // {a,b,c}, value 5 (bits 0 and 2) gives "a,c", or "[a,c]" with brackets.
    const TTypeInfo& elements = *setType.ElementType();
    std::string text;
    for (int i = 0; i < elements.EnumCount(); ++i) {
        if ((value >> i) & 1) {
            if (!text.empty()) text += ',';
            text += elements.EnumName(i);
        }
    }
    return brackets ? "[" + text + "]" : text;
}

std::int64_t StringToSet(const TTypeInfo& setType, std::string_view text) {
    const TTypeInfo& elements = *setType.ElementType();
    std::string inner = rtl::Trim(text);
    // Brackets are optional, but an opening one requires a closing one; "[]" gives 0.
    if (!inner.empty() && inner.front() == '[') {
        if (inner.back() != ']') throw EPropertyError("Invalid set '" + std::string(text) + "'");
        inner = inner.substr(1, inner.size() - 2);
    }
    std::int64_t value = 0;
    std::string_view rest = inner;
    // Each comma-separated name is trimmed and ORed in, so "[a, c]" gives 1|4 = 5. Repeated names
    // are harmless, and a trailing comma ends the loop.
    while (!rtl::Trim(rest).empty()) {
        const std::size_t comma = rest.find(',');
        const std::string name = rtl::Trim(rest.substr(0, comma));
        const int element = elements.EnumValue(name);
        if (element < 0) throw EPropertyError("Invalid element '" + name + "' of set " + setType.Name());
        value |= std::int64_t{1} << element;
        // npos means this was the last name.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return value;
}

std::string GetPropText(const TObject& object, const TPropInfo& prop) {
    // Enumerations render as element names and sets as name lists; class and method kinds fall
    // through to the throw.
    switch (prop.Kind()) {
    case tkInteger: return std::to_string(prop.GetOrd(object));
    case tkEnumeration: return prop.PropType().EnumName(static_cast<int>(prop.GetOrd(object)));
    case tkSet: return SetToString(prop.PropType(), prop.GetOrd(object));
    case tkFloat: return rtl::FloatToStr(prop.GetFloat(object));
    case tkString: return prop.GetStr(object);
    case tkClass:
    case tkMethod: break;
    }
    throw EPropertyError("Property " + prop.Name() + " has no text form");
}

void SetPropText(TObject& object, const TPropInfo& prop, std::string_view text) {
    switch (prop.Kind()) {
    case tkInteger: {
        int ident = 0;
        std::int64_t number = 0;
        // Names from the type's identifier table are tried first, then a decimal or hex number.
        if (IdentToInt(rtl::Trim(text), ident, prop.PropType().Identifiers())) number = ident;
        else if (!TryParseInteger(text, number)) InvalidValue(prop, text);
        prop.SetOrd(object, number);
        return;
    }
    case tkEnumeration: {
        // A name is tried first, then a number. Both go through the range check, so "5" fails for
        // Boolean just as "Maybe" does.
        std::int64_t ordinal = prop.PropType().EnumValue(rtl::Trim(text));
        if (ordinal < 0 && !TryParseInteger(text, ordinal)) InvalidValue(prop, text);
        if (ordinal < 0 || ordinal >= prop.PropType().EnumCount()) InvalidValue(prop, text);
        prop.SetOrd(object, ordinal);
        return;
    }
    case tkSet: {
        std::int64_t bits = 0;
        // A bare number is taken as the raw bitmask, so "3" sets elements 0 and 1 without a range
        // check. Anything else is parsed as element names.
        if (!TryParseInteger(text, bits)) bits = StringToSet(prop.PropType(), text);
        prop.SetOrd(object, bits);
        return;
    }
    case tkFloat: {
        double number = 0;
        if (!rtl::TryStrToFloat(text, number)) InvalidValue(prop, text);
        prop.SetFloat(object, number);
        return;
    }
    // The text is stored verbatim, without trimming.
    case tkString: prop.SetStr(object, std::string(text)); return;
    case tkClass:
    case tkMethod: break;
    }
    throw EPropertyError("Property " + prop.Name() + " has no text form");
}

rtl::Variant GetPropValue(const TObject& object, const TPropInfo& prop) {
    switch (prop.Kind()) {
    case tkInteger:
    // The 64-bit ordinal is narrowed to int for the Variant.
    case tkSet: return rtl::Variant(static_cast<int>(prop.GetOrd(object)));
    case tkEnumeration:
        // Boolean is recognised by the singleton's address, so only properties typed with
        // TTypeInfoOf<bool>::Get() yield a bool. Other two-name enumerations yield integers.
        if (&prop.PropType() == &TTypeInfoOf<bool>::Get()) return rtl::Variant(prop.GetOrd(object) != 0);
        return rtl::Variant(static_cast<int>(prop.GetOrd(object)));
    case tkFloat: return rtl::Variant(prop.GetFloat(object));
    case tkString: return rtl::Variant(prop.GetStr(object));
    case tkClass:
    case tkMethod: break;
    }
    throw EPropertyError("Property " + prop.Name() + " has no value form");
}

void SetPropValue(TObject& object, const TPropInfo& prop, const rtl::Variant& value) {
    switch (prop.Kind()) {
    case tkInteger:
    case tkEnumeration:
    case tkSet:
        // Strings are routed through the text parser, so "True", element names or "[a,b]" work as
        // well as numbers.
        if (value.IsString()) {
            SetPropText(object, prop, value.AsString());
            return;
        }
        SetOrdinalValue(object, prop, value);
        return;
    case tkFloat:
        try {
            // A Variant that AsDouble cannot convert is reported as an invalid value naming its
            // type.
            prop.SetFloat(object, value.AsDouble());
        } catch (const rtl::EVariantError&) {
            InvalidValue(prop, rtl::Variant::TypeName(value.Type()));
        }
        return;
    // Any Variant is accepted here and converted with rtl::VarToStr.
    case tkString: prop.SetStr(object, rtl::VarToStr(value)); return;
    case tkClass:
    case tkMethod: break;
    }
    throw EPropertyError("Property " + prop.Name() + " has no value form");
}

std::string GetPropText(const TObject& object, std::string_view name) {
    // The by-name wrappers throw when the property does not exist, then delegate to the descriptor
    // form.
    return GetPropText(object, RequireProp(object, name));
}

void SetPropText(TObject& object, std::string_view name, std::string_view text) {
    SetPropText(object, RequireProp(object, name), text);
}

rtl::Variant GetPropValue(const TObject& object, std::string_view name) {
    return GetPropValue(object, RequireProp(object, name));
}

void SetPropValue(TObject& object, std::string_view name, const rtl::Variant& value) {
    SetPropValue(object, RequireProp(object, name), value);
}

std::int64_t GetOrdProp(const TObject& object, std::string_view name) {
    // The typed by-name accessors rely on TPropInfo's getter-presence checks for kind errors.
    return RequireProp(object, name).GetOrd(object);
}

void SetOrdProp(TObject& object, std::string_view name, std::int64_t value) {
    RequireProp(object, name).SetOrd(object, value);
}

std::string GetStrProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetStr(object);
}

void SetStrProp(TObject& object, std::string_view name, const std::string& value) {
    RequireProp(object, name).SetStr(object, value);
}

double GetFloatProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetFloat(object);
}

void SetFloatProp(TObject& object, std::string_view name, double value) {
    RequireProp(object, name).SetFloat(object, value);
}

std::string GetEnumProp(const TObject& object, std::string_view name) {
    // Unlike GetOrdProp, this checks the kind first and returns the element name rather than the
    // ordinal.
    return GetPropText(object, RequirePropOfKind(object, name, tkEnumeration, "an enumeration"));
}

void SetEnumProp(TObject& object, std::string_view name, std::string_view elementName) {
    SetPropText(object, RequirePropOfKind(object, name, tkEnumeration, "an enumeration"), elementName);
}

std::string GetSetProp(const TObject& object, std::string_view name) {
    return GetPropText(object, RequirePropOfKind(object, name, tkSet, "a set"));
}

void SetSetProp(TObject& object, std::string_view name, std::string_view text) {
    const TPropInfo& prop = RequirePropOfKind(object, name, tkSet, "a set");
    // Text always goes through StringToSet, so a bare number is read as an element name, unlike in
    // SetPropText.
    prop.SetOrd(object, StringToSet(prop.PropType(), text));
}

TObject* GetObjectProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetObject(object);
}

void SetObjectProp(TObject& object, std::string_view name, TObject* value) {
    // Passes the pointer on unchanged; what a null value means is up to the property's setter.
    RequireProp(object, name).SetObject(object, value);
}

TMethod GetMethodProp(const TObject& object, std::string_view name) {
    return RequireProp(object, name).GetMethod(object);
}

void SetMethodProp(TObject& object, std::string_view name, const TMethod& value) {
    RequireProp(object, name).SetMethod(object, value);
}

}  // namespace vcl
