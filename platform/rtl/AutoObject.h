#pragma once
// Late-bound automation objects: methods and properties called by name at run
// time, with variant arguments and results. Names are matched without regard to
// case. The shell's session and services, the application server and the
// server parts are reached through this interface.

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

// A failed late-bound call: an unknown name, a wrong argument count, or the
// text of the error a method raised.
class EOleError : public Exception {
public:
    using Exception::Exception;
};

class AutoObject {
public:
    virtual ~AutoObject() = default;

    // Calls a method. The callee may change the arguments: by-reference and out
    // arguments come back in the vector.
    virtual Variant Invoke(std::string_view method, std::vector<Variant>& args) = 0;
    virtual Variant GetProperty(std::string_view name) = 0;
    virtual void SetProperty(std::string_view name, const Variant& value) = 0;
    virtual std::string ClassName() const = 0;

    // Calls a method with value arguments, for calls without out arguments:
    // obj->Call("GetPower", {Variant::ArrayOf({db, user, program, ""})}).
    Variant Call(std::string_view method, std::vector<Variant> args = {});
};

// The arguments of one call as a method of a DispatchObject sees them. Reading
// an argument the caller did not pass is an EOleError naming the method.
class DispatchArgs {
public:
    DispatchArgs(std::string_view method, std::vector<Variant>& values) : method_(method), values_(values) {}

    std::size_t Count() const { return values_.size(); }
    // The argument at a position counted from 0; assigning to it sets an out argument.
    Variant& operator[](std::size_t index);
    const Variant& operator[](std::size_t index) const;

private:
    [[noreturn]] void ThrowMissing(std::size_t index) const;

    std::string_view method_;
    std::vector<Variant>& values_;
};

// The number of arguments a method accepts, from min to max inclusive. A single
// number means exactly that many.
struct ArgCount {
    std::size_t min = 0;
    std::size_t max = 0;

    ArgCount(std::size_t exactly) : min(exactly), max(exactly) {}
    ArgCount(std::size_t atLeast, std::size_t atMost) : min(atLeast), max(atMost) {}
    static ArgCount Any();
    bool Accepts(std::size_t count) const { return count >= min && count <= max; }
};

// An automation object whose methods and properties are entries of a table,
// filled by the derived class's constructor:
//   DefineMethod("GetPower", 1, [this](Args& a) { return Power(a[0]); });
//   DefineProperty("ProductID", [this] { return Variant(product_); },
//                  [this](const Variant& v) { product_ = v.AsInteger(); });
// Any exception a method or accessor raises reaches the caller as an EOleError
// with the same text. Defining a name again replaces the earlier entry, so a
// derived class can override what its base defined.
class DispatchObject : public AutoObject {
public:
    using Args = DispatchArgs;
    using Method = std::function<Variant(Args& args)>;
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant& value)>;

    explicit DispatchObject(std::string className) : className_(std::move(className)) {}

    Variant Invoke(std::string_view method, std::vector<Variant>& args) override;
    Variant GetProperty(std::string_view name) override;
    void SetProperty(std::string_view name, const Variant& value) override;
    std::string ClassName() const override { return className_; }

protected:
    // A method taking any number of arguments (it reads them through Args).
    void DefineMethod(std::string_view name, Method method);
    // A method whose argument count is checked before it runs.
    void DefineMethod(std::string_view name, ArgCount count, Method method);
    // A property; without a setter it is read-only, without a getter write-only.
    void DefineProperty(std::string_view name, Getter getter, Setter setter = {});

private:
    struct MethodEntry {
        ArgCount count;
        Method method;
    };
    struct PropertyEntry {
        Getter getter;
        Setter setter;
    };

    std::string className_;
    std::map<std::string, MethodEntry> methods_;    // by lower-case name
    std::map<std::string, PropertyEntry> properties_;  // by lower-case name
};

// The lower-case (ASCII) form of a name, as automation names are compared.
std::string FoldName(std::string_view name);

// Runs the body so that any exception it raises reaches the caller as an
// EOleError with the same text, as a late-bound call reports a callee's error.
template <typename Body>
auto WithOleErrors(Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const EOleError&) {
        throw;
    } catch (const std::exception& e) {
        throw EOleError(e.what());
    }
}

}  // namespace rtl
