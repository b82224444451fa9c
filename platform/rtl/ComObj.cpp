#include "platform/rtl/ComObj.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rtl {
namespace {

struct Registration {
    RegistrationCookie cookie;
    ClassFactory factory;
};

// Registrations by folded ProgID, the latest last. Guarded by a mutex because
// a library may be loaded (and register) on any thread.
class ClassRegistry {
public:
    RegistrationCookie Add(std::string_view progId, ClassFactory factory) {
        std::lock_guard lock(mutex_);
        const RegistrationCookie cookie = nextCookie_++;
        byProgId_[FoldName(progId)].push_back({cookie, std::move(factory)});
        return cookie;
    }

    void Revoke(RegistrationCookie cookie) {
        std::lock_guard lock(mutex_);
        for (auto it = byProgId_.begin(); it != byProgId_.end(); ++it) {
            auto& stack = it->second;
            if (std::erase_if(stack, [cookie](const Registration& r) { return r.cookie == cookie; }) == 0)
                continue;
            if (stack.empty()) byProgId_.erase(it);
            return;
        }
    }

    void RemoveAll(std::string_view progId) {
        std::lock_guard lock(mutex_);
        byProgId_.erase(FoldName(progId));
    }

    ClassFactory Find(std::string_view progId) {
        std::lock_guard lock(mutex_);
        const auto it = byProgId_.find(FoldName(progId));
        return it == byProgId_.end() ? ClassFactory() : it->second.back().factory;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Registration>> byProgId_;
    RegistrationCookie nextCookie_ = 1;
};

// Built on first use, so it exists before any static registration of a loaded
// library and is destroyed only after all of them were revoked.
ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

std::string Quoted(std::string_view progId) { return "'" + std::string(progId) + "'"; }

}  // namespace

RegistrationCookie RegisterClassFactory(std::string_view progId, ClassFactory factory) {
    if (progId.empty()) throw EOleError("A class factory needs a ProgID");
    if (!factory) throw EOleError("Empty class factory for " + Quoted(progId));
    return Registry().Add(progId, std::move(factory));
}

void RevokeClassFactory(RegistrationCookie cookie) { Registry().Revoke(cookie); }

void UnregisterClassFactory(std::string_view progId) { Registry().RemoveAll(progId); }

ClassFactory FindClassFactory(std::string_view progId) { return Registry().Find(progId); }

// The factory runs outside the registry's lock: it may itself create objects.
AutoObjectPtr CreateInProcessObject(std::string_view progId) {
    const ClassFactory factory = FindClassFactory(progId);
    if (!factory) throw EOleError("Invalid class string " + Quoted(progId));
    AutoObjectPtr object = WithOleErrors([&] { return factory(); });
    if (!object) throw EOleError("The class factory of " + Quoted(progId) + " created no object");
    return object;
}

}  // namespace rtl
