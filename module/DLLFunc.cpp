#include "module/DLLFunc.h"

#include "framework/Edition.h"
#include "module/DLLBTCtrller.h"
#include "program/Trqb58CF.h"

namespace {

// The library's file and product version, kept in the file where a tool can
// read it without loading the library (section ".vxversion").
[[gnu::used, gnu::section(".vxversion")]] constexpr auto kVersionResource =
    edition::VersionResource<edition::kVersionText.size() + 1>();

// The library's start code.
struct TLibraryStart {
    TLibraryStart() { frmBaseBatchClass = &ProgramFormClass<TfrmTRQB58>; }
} libraryStart;

}  // namespace

TDLLBaseController* GetController() {
    if (!DLLControllerClass)
        throw rtl::Exception("VXR DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    return DLLControllerClass();
}
