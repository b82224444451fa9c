#pragma once
// Run-time type information of the component model: one record per class (its
// name, its parent class and its published properties), the types of those
// properties, and method values by which event handlers are compared.
//
// A class publishes its properties in one place, the definition of its
// StaticClass():
//
//   const TClassInfo& TPanelX::StaticClass() {
//       static const TClassInfo info = TClassInfo::Define<TPanelX>(
//           "TPanelX", &TWinControl::StaticClass(), [](TPropertyTable<TPanelX>& p) {
//               p.Property("Caption", &TPanelX::Caption, &TPanelX::SetCaption);
//               p.Property("OnClick", &TPanelX::OnClick);
//           });
//       return info;
//   }
//
// The property's type comes from the getter's result type through
// TTypeInfoOf<T>; lookups along the class chain ignore case. The same registry
// serves reading and writing by name as text, as value and as object.

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <any>
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace vcl {

class TObject;
class TClassInfo;

// A property that does not exist, cannot be written, or gets a value of the
// wrong kind.
class EPropertyError : public rtl::Exception {
public:
    using Exception::Exception;
};

// ---- Property types ---------------------------------------------------------

enum TTypeKind { tkInteger, tkEnumeration, tkSet, tkFloat, tkString, tkClass, tkMethod };

// One identifier of an integer type, e.g. {0x0000FF, "clRed"}.
struct TIdentMapEntry {
    int Value;
    const char* Name;
};

// The identifier of a value, or false when the table has none for it.
bool IntToIdent(int value, std::string& ident, std::span<const TIdentMapEntry> table);
// The value of an identifier (without regard to case), or false.
bool IdentToInt(std::string_view ident, int& value, std::span<const TIdentMapEntry> table);

class TTypeInfo {
public:
    // A plain type of the kind (integer, float, string, method).
    TTypeInfo(std::string name, TTypeKind kind);
    // An integer type whose values have identifiers (colours, character sets, cursors).
    static TTypeInfo Integer(std::string name, std::span<const TIdentMapEntry> identifiers);
    // An enumeration; element i has ordinal i.
    static TTypeInfo Enumeration(std::string name, std::vector<std::string> elementNames);
    // A set of the elements of an enumeration; its ordinal value has bit i for element i.
    static TTypeInfo Set(std::string name, const TTypeInfo& elementType);
    // An object type of the class.
    static TTypeInfo Class(const TClassInfo& classInfo);
    // An object type whose class record is looked up on first use, so that
    // two classes may publish object properties of each other's type.
    static TTypeInfo Class(const TClassInfo& (*classOf)());

    // An object type is named after its class.
    const std::string& Name() const;
    TTypeKind Kind() const { return kind_; }

    // Enumerations, and the element type of a set.
    int EnumCount() const { return static_cast<int>(elementNames_.size()); }
    const std::string& EnumName(int ordinal) const;       // EPropertyError when out of range
    int EnumValue(std::string_view elementName) const;    // -1 when there is no such element
    const TTypeInfo* ElementType() const { return elementType_; }
    std::span<const TIdentMapEntry> Identifiers() const { return identifiers_; }
    // The class of an object type; nullptr for other kinds.
    const TClassInfo* ClassType() const;

private:
    std::string name_;
    TTypeKind kind_;
    std::vector<std::string> elementNames_;
    const TTypeInfo* elementType_ = nullptr;
    std::span<const TIdentMapEntry> identifiers_;
    const TClassInfo* classType_ = nullptr;
    const TClassInfo& (*classOf_)() = nullptr;
};

// The type record of a C++ type used as a property type. Declare an explicit
// specialization of Get() next to each enumeration or identifier type:
//   template <> const TTypeInfo& TTypeInfoOf<TAlign>::Get();
// Sets and object pointers are covered below.
template <class T>
struct TTypeInfoOf {
    static const TTypeInfo& Get();
};
template <> const TTypeInfo& TTypeInfoOf<int>::Get();
template <> const TTypeInfo& TTypeInfoOf<bool>::Get();
template <> const TTypeInfo& TTypeInfoOf<double>::Get();
template <> const TTypeInfo& TTypeInfoOf<std::string>::Get();
// Object properties: the type of the class pointed to. The class record is
// not built here: a class may publish a property of a type whose record is
// still being built (a page's PageControl, the page control's ActivePage).
template <class T>
struct TTypeInfoOf<T*> {
    static const TTypeInfo& Get() {
        static const TTypeInfo info = TTypeInfo::Class(&T::StaticClass);
        return info;
    }
};

// ---- Method values ----------------------------------------------------------

// The identity of a handler's code: a member function (its type and value) or
// a named token for handlers made from other callables.
class TMethodCode {
public:
    TMethodCode() = default;

    template <class M>
    static TMethodCode Member(M member) {
        static_assert(std::is_member_function_pointer_v<M>);
        static_assert(sizeof(M) <= sizeof(bytes_), "member function pointer too large");
        TMethodCode code;
        code.type_ = &typeid(M);
        std::memcpy(code.bytes_.data(), &member, sizeof(M));
        return code;
    }
    static TMethodCode Token(std::string name);

    bool IsNull() const { return type_ == nullptr && token_.empty(); }
    bool operator==(const TMethodCode& other) const;

private:
    const std::type_info* type_ = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> bytes_{};
    std::string token_;
};

// A handler of any event type, as property access reads and writes it:
// Data is the target object, Code the member's identity, Handler the typed
// event value. Two methods are equal when target and code are.
struct TMethod {
    const void* Data = nullptr;
    TMethodCode Code;
    std::any Handler;

    bool Assigned() const { return Handler.has_value(); }
    bool operator==(const TMethod& other) const {
        return Assigned() == other.Assigned() && Data == other.Data && Code == other.Code;
    }
};

// ---- Properties -------------------------------------------------------------

// One published property: name, type and accessors. The accessors of the
// property's kind are set; the others raise EPropertyError.
class TPropInfo {
public:
    using OrdGetter = std::function<std::int64_t(const TObject&)>;
    using OrdSetter = std::function<void(TObject&, std::int64_t)>;
    using FloatGetter = std::function<double(const TObject&)>;
    using FloatSetter = std::function<void(TObject&, double)>;
    using StrGetter = std::function<std::string(const TObject&)>;
    using StrSetter = std::function<void(TObject&, const std::string&)>;
    using ObjGetter = std::function<TObject*(const TObject&)>;
    using ObjSetter = std::function<void(TObject&, TObject*)>;
    using MethodGetter = std::function<TMethod(const TObject&)>;
    using MethodSetter = std::function<void(TObject&, const TMethod&)>;
    using MethodDataGetter = std::function<const void*(const TObject&)>;

    TPropInfo(std::string name, const TTypeInfo& type) : name_(std::move(name)), type_(&type) {}

    const std::string& Name() const { return name_; }
    const TTypeInfo& PropType() const { return *type_; }
    TTypeKind Kind() const { return type_->Kind(); }
    bool IsWritable() const;

    // Integers, enumerations (booleans too) and sets as their ordinal value.
    std::int64_t GetOrd(const TObject& object) const;
    void SetOrd(TObject& object, std::int64_t value) const;
    double GetFloat(const TObject& object) const;
    void SetFloat(TObject& object, double value) const;
    std::string GetStr(const TObject& object) const;
    void SetStr(TObject& object, const std::string& value) const;
    TObject* GetObject(const TObject& object) const;
    void SetObject(TObject& object, TObject* value) const;
    TMethod GetMethod(const TObject& object) const;
    void SetMethod(TObject& object, const TMethod& value) const;
    // The target of the handler alone (cheaper than GetMethod).
    const void* GetMethodData(const TObject& object) const;

    void Accessors(OrdGetter get, OrdSetter set) { getOrd_ = std::move(get); setOrd_ = std::move(set); }
    void Accessors(FloatGetter get, FloatSetter set) { getFloat_ = std::move(get); setFloat_ = std::move(set); }
    void Accessors(StrGetter get, StrSetter set) { getStr_ = std::move(get); setStr_ = std::move(set); }
    void Accessors(ObjGetter get, ObjSetter set) { getObj_ = std::move(get); setObj_ = std::move(set); }
    void Accessors(MethodGetter get, MethodSetter set, MethodDataGetter data) {
        getMethod_ = std::move(get);
        setMethod_ = std::move(set);
        getMethodData_ = std::move(data);
    }

private:
    [[noreturn]] void WrongKind(const char* access) const;
    [[noreturn]] void ReadOnly() const;

    std::string name_;
    const TTypeInfo* type_;
    OrdGetter getOrd_;
    OrdSetter setOrd_;
    FloatGetter getFloat_;
    FloatSetter setFloat_;
    StrGetter getStr_;
    StrSetter setStr_;
    ObjGetter getObj_;
    ObjSetter setObj_;
    MethodGetter getMethod_;
    MethodSetter setMethod_;
    MethodDataGetter getMethodData_;
};

namespace detail {

template <class T>
struct IsSetType : std::false_type {};
template <class T>
concept EventType = requires(const T& event, const TMethod& method) {
    { event.ToMethod() } -> std::same_as<TMethod>;
    { event.Data() } -> std::same_as<const void*>;
    { T::FromMethod(method) } -> std::same_as<T>;
};

}  // namespace detail

// Registers the published properties of class C (used inside TClassInfo::Define).
//   Property(name, getter, setter): getter is a const member function or a
//     callable taking const C&; setter a member function or a callable taking
//     (C&, value), or nullptr for a read-only property.
//   Property(name, &C::field): a field read and written directly (events).
// The property type is TTypeInfoOf<value type>, or the type given explicitly.
template <class C>
class TPropertyTable {
public:
    explicit TPropertyTable(std::vector<TPropInfo>& properties) : properties_(properties) {}

    template <class G, class S>
    TPropertyTable& Property(std::string name, G getter, S setter) {
        using Value = std::decay_t<std::invoke_result_t<G, const C&>>;
        return Property(std::move(name), TTypeInfoOf<Value>::Get(), getter, setter);
    }

    template <class F, class B>
        requires(std::is_base_of_v<B, C> && !std::is_function_v<F>)
    TPropertyTable& Property(std::string name, F B::*field) {
        return Property(
            std::move(name), field, [field](C& object, const F& value) { object.*field = value; });
    }

    template <class G, class S>
    TPropertyTable& Property(std::string name, const TTypeInfo& type, G getter, S setter);

private:
    std::vector<TPropInfo>& properties_;
};

// ---- Classes ----------------------------------------------------------------

// The record of one class: name, parent and published properties.
class TClassInfo {
public:
    // A class without published properties of its own.
    TClassInfo(std::string name, const TClassInfo* parent);

    template <class C, class Definition>
    static TClassInfo Define(std::string name, const TClassInfo* parent, Definition define) {
        TClassInfo info(std::move(name), parent);
        TPropertyTable<C> table(info.properties_);
        define(table);
        return info;
    }

    const std::string& ClassName() const { return name_; }
    const TClassInfo* ClassParent() const { return parent_; }
    // True for this class and every class derived from it.
    bool InheritsFrom(const TClassInfo& ancestor) const;
    // Class names compare without regard to case.
    bool InheritsFrom(std::string_view ancestorName) const;

    // The property of that name (without regard to case) along the class
    // chain, the most derived class first; nullptr when there is none.
    const TPropInfo* FindProperty(std::string_view name) const;
    // Every property of the class, ancestors' first; a property a descendant
    // registers again replaces the ancestor's in its place.
    std::vector<const TPropInfo*> Properties() const;
    // The properties this class registers itself.
    const std::vector<TPropInfo>& OwnProperties() const { return properties_; }

private:
    std::string name_;
    const TClassInfo* parent_;
    std::vector<TPropInfo> properties_;
};

// ---- Property access by name --------------------------------------------------
// The one path by which language packages, scheme saving and opening and the
// module's property helpers read and write published properties.

const TPropInfo* GetPropInfo(const TObject* object, std::string_view name);
const TPropInfo* GetPropInfo(const TClassInfo& classInfo, std::string_view name);
bool IsPublishedProp(const TObject* object, std::string_view name);
std::vector<const TPropInfo*> GetPropList(const TObject* object);

// As text: integers in decimal, enumerations by element name ("True",
// "alClient"), sets as "[fsBold,fsItalic]", floats with "." as decimal point,
// strings as they are. Reading an object or method property raises EPropertyError.
std::string GetPropText(const TObject& object, const TPropInfo& prop);
// Writing text: an integer takes an identifier of its type ("clRed",
// "GB2312_CHARSET") or a number (decimal, "$" or "0x" hexadecimal); an
// enumeration an element name (any case) or its ordinal; a set "[a,b]" (blanks
// allowed, "[]" empty) or its ordinal value; a float a decimal number. A text
// that does not fit raises EPropertyError and leaves the property unchanged.
void SetPropText(TObject& object, const TPropInfo& prop, std::string_view text);

// As value: integers and sets as integers, enumerations as integers
// (booleans as booleans), floats as doubles, strings as wide strings.
rtl::Variant GetPropValue(const TObject& object, const TPropInfo& prop);
// A string value is taken as text (SetPropText) for integers, enumerations and
// sets when it is not a number; otherwise the value is converted to the
// property's type. Object and method properties raise EPropertyError.
void SetPropValue(TObject& object, const TPropInfo& prop, const rtl::Variant& value);

// By name; a missing property raises EPropertyError "Property X does not exist".
std::string GetPropText(const TObject& object, std::string_view name);
void SetPropText(TObject& object, std::string_view name, std::string_view text);
rtl::Variant GetPropValue(const TObject& object, std::string_view name);
void SetPropValue(TObject& object, std::string_view name, const rtl::Variant& value);
std::int64_t GetOrdProp(const TObject& object, std::string_view name);
void SetOrdProp(TObject& object, std::string_view name, std::int64_t value);
std::string GetStrProp(const TObject& object, std::string_view name);
void SetStrProp(TObject& object, std::string_view name, const std::string& value);
double GetFloatProp(const TObject& object, std::string_view name);
void SetFloatProp(TObject& object, std::string_view name, double value);
std::string GetEnumProp(const TObject& object, std::string_view name);
void SetEnumProp(TObject& object, std::string_view name, std::string_view elementName);
std::string GetSetProp(const TObject& object, std::string_view name);
void SetSetProp(TObject& object, std::string_view name, std::string_view text);
TObject* GetObjectProp(const TObject& object, std::string_view name);
void SetObjectProp(TObject& object, std::string_view name, TObject* value);
TMethod GetMethodProp(const TObject& object, std::string_view name);
void SetMethodProp(TObject& object, std::string_view name, const TMethod& value);

// Sets and enumerations as text, for callers that hold ordinal values.
std::string SetToString(const TTypeInfo& setType, std::int64_t value, bool brackets = true);
std::int64_t StringToSet(const TTypeInfo& setType, std::string_view text);

// ---- Implementation of the property table ---------------------------------------

template <class C>
template <class G, class S>
TPropertyTable<C>& TPropertyTable<C>::Property(std::string name, const TTypeInfo& type, G getter, S setter) {
    using Value = std::decay_t<std::invoke_result_t<G, const C&>>;
    constexpr bool readOnly = std::is_same_v<S, std::nullptr_t>;
    auto self = [](const TObject& object) -> const C& { return static_cast<const C&>(object); };
    auto mutableSelf = [](TObject& object) -> C& { return static_cast<C&>(object); };
    auto write = [=](TObject& object, auto&& value) {  // captures nothing for read-only properties
        if constexpr (!readOnly) std::invoke(setter, mutableSelf(object), std::forward<decltype(value)>(value));
    };
    TPropInfo prop(std::move(name), type);
    if constexpr (detail::EventType<Value>) {
        prop.Accessors(TPropInfo::MethodGetter([getter, self](const TObject& o) {
                           return std::invoke(getter, self(o)).ToMethod();
                       }),
                       readOnly ? TPropInfo::MethodSetter()
                                : TPropInfo::MethodSetter([write](TObject& o, const TMethod& m) {
                                      write(o, Value::FromMethod(m));
                                  }),
                       TPropInfo::MethodDataGetter([getter, self](const TObject& o) {
                           return std::invoke(getter, self(o)).Data();
                       }));
    } else if constexpr (detail::IsSetType<Value>::value) {
        prop.Accessors(TPropInfo::OrdGetter([getter, self](const TObject& o) {
                           return static_cast<std::int64_t>(std::invoke(getter, self(o)).ToInt());
                       }),
                       readOnly ? TPropInfo::OrdSetter()
                                : TPropInfo::OrdSetter([write](TObject& o, std::int64_t v) {
                                      write(o, Value::FromInt(static_cast<std::uint32_t>(v)));
                                  }));
    } else if constexpr (std::is_same_v<Value, bool> || std::is_integral_v<Value> || std::is_enum_v<Value>) {
        prop.Accessors(TPropInfo::OrdGetter([getter, self](const TObject& o) {
                           return static_cast<std::int64_t>(std::invoke(getter, self(o)));
                       }),
                       readOnly ? TPropInfo::OrdSetter()
                                : TPropInfo::OrdSetter([write](TObject& o, std::int64_t v) {
                                      write(o, static_cast<Value>(v));
                                  }));
    } else if constexpr (std::is_floating_point_v<Value>) {
        prop.Accessors(TPropInfo::FloatGetter([getter, self](const TObject& o) {
                           return static_cast<double>(std::invoke(getter, self(o)));
                       }),
                       readOnly ? TPropInfo::FloatSetter()
                                : TPropInfo::FloatSetter([write](TObject& o, double v) {
                                      write(o, static_cast<Value>(v));
                                  }));
    } else if constexpr (std::is_constructible_v<std::string, Value>) {
        prop.Accessors(TPropInfo::StrGetter([getter, self](const TObject& o) {
                           return std::string(std::invoke(getter, self(o)));
                       }),
                       readOnly ? TPropInfo::StrSetter()
                                : TPropInfo::StrSetter([write](TObject& o, const std::string& v) { write(o, v); }));
    } else if constexpr (std::is_pointer_v<Value>) {
        using Target = std::remove_cv_t<std::remove_pointer_t<Value>>;
        prop.Accessors(TPropInfo::ObjGetter([getter, self](const TObject& o) -> TObject* {
                           return const_cast<Target*>(std::invoke(getter, self(o)));
                       }),
                       readOnly ? TPropInfo::ObjSetter()
                                : TPropInfo::ObjSetter([write](TObject& o, TObject* v) {
                                      auto* typed = dynamic_cast<Target*>(v);
                                      if (v && !typed) throw EPropertyError("Invalid property value");
                                      write(o, typed);
                                  }));
    } else {
        static_assert(sizeof(Value) == 0, "unsupported property type");
    }
    properties_.push_back(std::move(prop));
    return *this;
}

}  // namespace vcl
