#pragma once
// Published properties of components read and written by name (without
// regard to case, along the class chain), also along a dotted path of object
// properties ("Font.Charset"). The functions do nothing, or give the empty
// value, for a null object, an empty name, a property that does not exist,
// or a property of another kind; a read-only property is not written.

#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"

#include <string>
#include <string_view>

namespace vx {

std::string GetStringProperty(const vcl::TObject* object, std::string_view name);
void SetStringProperty(vcl::TObject* object, std::string_view name, const std::string& value);

// Integer, enumeration and set properties by their ordinal value (0 when missing).
int GetOrdinalProperty(const vcl::TObject* object, std::string_view name);
void SetOrdinalProperty(vcl::TObject* object, std::string_view name, int value);

// Event properties: a missing one gives the empty handler (no target, no code).
vcl::TMethod GetEventProperty(const vcl::TObject* object, std::string_view name);
// Raises EPropertyError for a handler of another event type.
void SetEventProperty(vcl::TObject* object, std::string_view name, const vcl::TMethod& value);

bool HasProperty(const vcl::TObject* object, std::string_view name);
// The object an object-typed property holds, else nullptr.
vcl::TObject* GetObjectProperty(const vcl::TObject* object, std::string_view name);

// Sets the property the path names: every part before a "." names an
// object-typed property whose object the rest of the path applies to; the
// last part names the property to set. A missing last property changes
// nothing and counts as success. The value is taken by the property's type: an
// integer takes an identifier of its type ("clRed", "GB2312_CHARSET") or a
// number, an enumeration its element name, a set "[a,b]" (texts trimmed), any
// other property the value converted to its type. False, with nothing more
// changed, for a null object, a missing or empty intermediate object, or a
// value the property cannot take (read-only included).
bool SetPropertyByPath(vcl::TObject* object, std::string_view path, const rtl::Variant& value);

}  // namespace vx
