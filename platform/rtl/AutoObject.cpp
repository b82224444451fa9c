/*
 * Implements calls by name. DispatchObject keeps methods and properties in maps keyed by FoldName.
 * Invoke, GetProperty and SetProperty fold the requested name, look it up, check the argument
 * count or accessor, then run the entry inside WithOleErrors. DispatchArgs refers to the caller's
 * vector, so a method's writes come back as out arguments, and reading past its end throws. Call
 * takes its arguments by value, so any out values are dropped when it returns.
 */
#include "platform/rtl/AutoObject.h"

#include <limits>
#include <utility>

namespace rtl {
namespace {

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

std::string Arguments(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

// "takes 2 arguments", "takes 1 to 3 arguments", "takes at least 1 argument".
std::string DescribeCount(const ArgCount& count) {
    // {2,2} gives "takes 2 arguments", {1,SIZE_MAX} gives "takes at least 1 argument", and {1,3}
    // gives "takes 1 to 3 arguments".
    if (count.min == count.max) return "takes " + Arguments(count.min);
    if (count.max == std::numeric_limits<std::size_t>::max()) return "takes at least " + Arguments(count.min);
    return "takes " + std::to_string(count.min) + " to " + Arguments(count.max);
}

template <typename Entry>
const Entry* Find(const std::map<std::string, Entry>& table, std::string_view name) {
    const auto it = table.find(FoldName(name));
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

std::string FoldName(std::string_view name) {
    std::string folded(name);
    // Only A to Z are lowered; bytes of other characters, including UTF-8 sequences, stay as they
    // are.
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

Variant AutoObject::Call(std::string_view method, std::vector<Variant> args) { return Invoke(method, args); }

// ---- DispatchArgs ----

Variant& DispatchArgs::operator[](std::size_t index) {
    if (index >= values_.size()) ThrowMissing(index);
    return values_[index];
}

const Variant& DispatchArgs::operator[](std::size_t index) const {
    if (index >= values_.size()) ThrowMissing(index);
    return values_[index];
}

void DispatchArgs::ThrowMissing(std::size_t index) const {
    // Positions are reported counting from 1: index 2 in a two-argument call gives "needs argument
    // 3 but was called with 2 arguments".
    throw EOleError("Method " + Quoted(method_) + " needs argument " + std::to_string(index + 1) +
                    " but was called with " + Arguments(values_.size()));
}

ArgCount ArgCount::Any() { return {0, std::numeric_limits<std::size_t>::max()}; }

// ---- DispatchObject ----

void DispatchObject::DefineMethod(std::string_view name, Method method) {
    // Any accepts every count, so methods defined through this overload are never rejected before
    // they run.
    DefineMethod(name, ArgCount::Any(), std::move(method));
}

void DispatchObject::DefineMethod(std::string_view name, ArgCount count, Method method) {
    methods_.insert_or_assign(FoldName(name), MethodEntry{count, std::move(method)});
}

void DispatchObject::DefineProperty(std::string_view name, Getter getter, Setter setter) {
    properties_.insert_or_assign(FoldName(name), PropertyEntry{std::move(getter), std::move(setter)});
}

Variant DispatchObject::Invoke(std::string_view method, std::vector<Variant>& args) {
    const MethodEntry* entry = Find(methods_, method);
    if (!entry) throw EOleError("Method " + Quoted(method) + " not supported by automation object");
    if (!entry->count.Accepts(args.size()))
        throw EOleError("Method " + Quoted(method) + " " + DescribeCount(entry->count) + " but was called with " +
                        std::to_string(args.size()));
    // callArgs refers to args and to the method name, and both stay alive for the whole call.
    Args callArgs(method, args);
    return WithOleErrors([&] { return entry->method(callArgs); });
}

Variant DispatchObject::GetProperty(std::string_view name) {
    const PropertyEntry* entry = Find(properties_, name);
    if (!entry) throw EOleError("Unknown property " + Quoted(name));
    // An empty std::function marks the missing accessor.
    if (!entry->getter) throw EOleError("Property " + Quoted(name) + " is write-only");
    return WithOleErrors([&] { return entry->getter(); });
}

void DispatchObject::SetProperty(std::string_view name, const Variant& value) {
    const PropertyEntry* entry = Find(properties_, name);
    if (!entry) throw EOleError("Unknown property " + Quoted(name));
    if (!entry->setter) throw EOleError("Property " + Quoted(name) + " is read-only");
    WithOleErrors([&] { entry->setter(value); });
}

}  // namespace rtl
