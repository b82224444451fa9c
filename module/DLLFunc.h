#pragma once
// The module's one export and its start code: loading the library makes
// the program's form, TfrmTRQB58, the form class its controllers create.

#include "module/DLLBaseCtrller.h"

// A new controller of the class DLLControllerClass names; the caller owns it.
// Raises rtl::Exception when no controller class is set.
extern "C" __attribute__((visibility("default"))) TDLLBaseController* GetController();
