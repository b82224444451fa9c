#pragma once
// Automation objects by ProgID, from this process or from an in-process server
// library that the registry names.

#include "platform/rtl/AutoObject.h"

#include <string>
#include <string_view>

namespace os {

// The server library the registry names for the ProgID: the default value of
// HKEY_CLASSES_ROOT\<ProgID>\InprocServer32, made absolute against the registry
// file's folder when it is relative; "" when the registry names none.
std::string InprocServerFileName(std::string_view progId);

// The program the registry names to serve the ProgID out of process: the
// default value of HKEY_CLASSES_ROOT\<ProgID>\LocalServer32, made absolute
// the same way; "" when the registry names none. Its caller decides when to
// start it and with which arguments.
std::string LocalServerFileName(std::string_view progId);

// A new object of the class registered for the ProgID. When no class factory
// is registered in the process, the registry's server library is loaded (and
// stays loaded); its start code registers its classes, and the factory is looked
// up again. An unknown ProgID, a library that cannot be loaded and a library
// that does not register the class are each an rtl::EOleError naming the ProgID
// (and the library). An object that holds its calls to one user
// (rtl::IPrincipalBound) is bound to the process's principal when it has one.
rtl::AutoObjectPtr CreateOleObject(std::string_view progId);

}  // namespace os
