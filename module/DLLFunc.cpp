#include "module/DLLFunc.h"

#include "module/DLLBTCtrller.h"
#include "program/Trqb58CF.h"

namespace {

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
