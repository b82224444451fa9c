/*
 * Reads and writes published properties by name through the type-information lookup. A getter or
 * setter takes the property only when its kind is one it handles, and a setter also needs it to be
 * writable; otherwise the getter gives the empty value and the setter changes nothing.
 * SetPropertyByPath walks object-typed properties part by part and then sets the last one.
 */
#include "support/LibRTTI.h"

#include "platform/vcl/TypInfo.h"

#include <exception>

namespace vx {

using vcl::TObject;
using vcl::TPropInfo;
using vcl::TTypeKind;

namespace {

// The property of that name when it is of the kind, else nullptr.
const TPropInfo* PropertyOfKind(const TObject* object, std::string_view name, std::initializer_list<TTypeKind> kinds) {
    // An empty name is refused here, so GetPropInfo is never asked for it.
    const TPropInfo* prop = name.empty() ? nullptr : vcl::GetPropInfo(object, name);
    if (!prop) return nullptr;
    // The kind must be one of those listed: for example, an enumeration property passes
    // kOrdinalKinds but not {tkString}.
    for (TTypeKind kind : kinds)
        if (prop->Kind() == kind) return prop;
    return nullptr;
}

// The property when it can also be written.
const TPropInfo* WritableOfKind(const TObject* object, std::string_view name, std::initializer_list<TTypeKind> kinds) {
    const TPropInfo* prop = PropertyOfKind(object, name, kinds);
    // Writability is tested only after the kind matches, so a read-only property of the right kind
    // still gives nullptr and the setter does nothing.
    return prop && prop->IsWritable() ? prop : nullptr;
}

// Integer, enumeration and set properties share the ordinal accessors GetOrd and SetOrd.
constexpr std::initializer_list<TTypeKind> kOrdinalKinds = {vcl::tkInteger, vcl::tkEnumeration, vcl::tkSet};

}  // namespace

std::string GetStringProperty(const TObject* object, std::string_view name) {
    const TPropInfo* prop = PropertyOfKind(object, name, {vcl::tkString});
    return prop ? prop->GetStr(*object) : std::string();
}

void SetStringProperty(TObject* object, std::string_view name, const std::string& value) {
    if (const TPropInfo* prop = WritableOfKind(object, name, {vcl::tkString})) prop->SetStr(*object, value);
}

int GetOrdinalProperty(const TObject* object, std::string_view name) {
    const TPropInfo* prop = PropertyOfKind(object, name, kOrdinalKinds);
    return prop ? static_cast<int>(prop->GetOrd(*object)) : 0;
}

void SetOrdinalProperty(TObject* object, std::string_view name, int value) {
    if (const TPropInfo* prop = WritableOfKind(object, name, kOrdinalKinds)) prop->SetOrd(*object, value);
}

vcl::TMethod GetEventProperty(const TObject* object, std::string_view name) {
    const TPropInfo* prop = PropertyOfKind(object, name, {vcl::tkMethod});
    return prop ? prop->GetMethod(*object) : vcl::TMethod();
}

void SetEventProperty(TObject* object, std::string_view name, const vcl::TMethod& value) {
    if (const TPropInfo* prop = WritableOfKind(object, name, {vcl::tkMethod})) prop->SetMethod(*object, value);
}

bool HasProperty(const TObject* object, std::string_view name) {
    // Unlike the typed accessors, a property of any kind counts here.
    return !name.empty() && vcl::GetPropInfo(object, name) != nullptr;
}

TObject* GetObjectProperty(const TObject* object, std::string_view name) {
    const TPropInfo* prop = PropertyOfKind(object, name, {vcl::tkClass});
    return prop ? prop->GetObject(*object) : nullptr;
}

bool SetPropertyByPath(TObject* object, std::string_view path, const rtl::Variant& value) {
    try {
        // Each pass consumes the part before the first dot. For "Font.Charset" the first pass
        // reads Font, the path becomes "Charset", and the loop ends.
        for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
            const TPropInfo* holder = object ? PropertyOfKind(object, path.substr(0, dot), {vcl::tkClass}) : nullptr;
            if (!holder) return false;
            // This may yield a null object; the next pass, or the check after the loop, then gives
            // false.
            object = holder->GetObject(*object);
            path.remove_prefix(dot + 1);
        }
        if (!object) return false;
        // The last part is looked up without regard to kind, so SetPropValue decides how the value
        // is converted.
        const TPropInfo* prop = vcl::GetPropInfo(object, path);
        // SetPropValue takes a text that is not a number as an identifier,
        // element name or set for the ordinal kinds, and converts anything else.
        if (prop) vcl::SetPropValue(*object, *prop, value);
        // True also when the last property is missing, with nothing set.
        return true;
    } catch (const std::exception&) {
        // Any exception thrown while reading or setting becomes false.
        return false;
    }
}

}  // namespace vx
