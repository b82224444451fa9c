#include "platform/os/ComServer.h"

#include "platform/os/DynLib.h"
#include "platform/os/Path.h"
#include "platform/os/Registry.h"
#include "platform/rtl/ComObj.h"
#include "platform/rtl/Principal.h"
#include "platform/rtl/StrUtils.h"

namespace os {
namespace {

// Loads the server library so that its start code registers its classes.
void LoadServerLibrary(std::string_view progId, const std::string& library) {
    const std::string ofClass = " of class '" + std::string(progId) + "'";
    ModuleHandle module = LoadLibrary(library);
    if (!module) throw rtl::EOleError("Cannot load the server library" + ofClass + ": " + LastLibraryError());
    if (rtl::FindClassFactory(progId)) return;
    FreeLibrary(module);
    throw rtl::EOleError("The server library \"" + library + "\"" + ofClass + " does not register it");
}

// The default value of a key below the ProgID's, made absolute against the
// registry file's folder.
std::string ServerFileName(std::string_view progId, std::string_view subKey) {
    TRegistry reg;
    reg.RootKey = HKEY_CLASSES_ROOT;
    const std::string key = std::string("\\").append(progId).append("\\").append(subKey);
    if (progId.empty() || !reg.OpenKeyReadOnly(key)) return {};
    std::string file = rtl::Trim(reg.ReadString(""));
    if (file.empty() || IsAbsolutePath(file)) return file;
    return ExtractFilePath(RegistryFileName()) + file;
}

}  // namespace

std::string InprocServerFileName(std::string_view progId) { return ServerFileName(progId, "InprocServer32"); }

std::string LocalServerFileName(std::string_view progId) { return ServerFileName(progId, "LocalServer32"); }

rtl::AutoObjectPtr CreateOleObject(std::string_view progId) {
    if (!rtl::FindClassFactory(progId)) {
        std::string library = InprocServerFileName(progId);
        if (library.empty()) throw rtl::EOleError("Invalid class string '" + std::string(progId) + "'");
        LoadServerLibrary(progId, library);
    }
    rtl::AutoObjectPtr object = rtl::CreateInProcessObject(progId);
    // An object created in this process serves the user this process signed in as.
    const rtl::TPrincipal principal = rtl::ProcessPrincipal();
    if (auto* bound = dynamic_cast<rtl::IPrincipalBound*>(object.get()); bound && !principal.Empty())
        bound->BindPrincipal(principal);
    return object;
}

}  // namespace os
