#pragma once
// Class factories of automation objects by ProgID ("ReportCounterS.dmReportCounter").
// The registry is one per process: it lives in this shared library, so a library
// loaded later (dlopen) that registers its classes is seen by every caller.
// ProgIDs are compared without regard to case.

#include "platform/rtl/AutoObject.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace rtl {

using ClassFactory = std::function<AutoObjectPtr()>;
using RegistrationCookie = std::uint64_t;

// Registers a factory for the ProgID. The latest registration of a ProgID is the
// one used; revoking it brings back the one before (a test can put a stand-in
// over a real class for a while). An empty ProgID or factory is an EOleError.
RegistrationCookie RegisterClassFactory(std::string_view progId, ClassFactory factory);
// Removes the one registration the cookie names; an unknown cookie is ignored.
void RevokeClassFactory(RegistrationCookie cookie);
// Removes every registration of the ProgID.
void UnregisterClassFactory(std::string_view progId);

// The factory registered for the ProgID, or an empty function when there is none.
ClassFactory FindClassFactory(std::string_view progId);

// A new object of the class registered for the ProgID. An unknown ProgID is the
// EOleError "Invalid class string 'ProgID'"; a failing factory's error reaches
// the caller as an EOleError with its text.
AutoObjectPtr CreateInProcessObject(std::string_view progId);

// Registers a class for as long as it lives; as a static object of a library it
// registers when the library is loaded and revokes when it is unloaded:
//   static rtl::ClassRegistration reg("TRQB58S.Class1", [] { return std::make_shared<Class1>(); });
class ClassRegistration {
public:
    ClassRegistration(std::string_view progId, ClassFactory factory)
        : cookie_(RegisterClassFactory(progId, std::move(factory))) {}
    ~ClassRegistration() { RevokeClassFactory(cookie_); }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    RegistrationCookie cookie_;
};

}  // namespace rtl
