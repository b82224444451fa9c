#pragma once
// The controller contract between the shell and a program module. The shell
// loads the module, calls its one export GetController and drives the program
// window only through the returned controller. The order of the fields and of
// the virtual operations below is the contract: do not reorder them.

#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <string>

class TDLLBaseController;

// Notification codes passed to OnNotify.
constexpr int NOTIFY_CREATED = 0x100;
constexpr int NOTIFY_SHOWN = 0x110;
constexpr int NOTIFY_HIDDEN = 0x120;
constexpr int NOTIFY_DESTROYED = 0x130;
constexpr int NOTIFY_CLOSED = 0x140;

// The shell's notification handler: called with (notification code, controller).
using TControllerNotifyEvent = vcl::TEvent<int, TDLLBaseController*>;

class TDLLBaseController {
public:
    // Fields the shell reads and writes directly.
    rtl::Variant SessionObject;      // the shell's session object, handed to the form
    std::int32_t ResultFlag = 0;     // 0 nothing issued, 1 a request was issued, 2 cancelled
    rtl::Variant ResultValue;        // the form's last request number, or empty
    TControllerNotifyEvent OnNotify; // may be unset

    TDLLBaseController() = default;
    TDLLBaseController(const TDLLBaseController&) = delete;
    TDLLBaseController& operator=(const TDLLBaseController&) = delete;

    // Slots 0 to 10: the program window.
    virtual void GetVersion(std::string& version) = 0;                                          // 0
    virtual std::int32_t GetVisible() = 0;                                                      // 1
    virtual void SetVisible(std::int16_t visible) = 0;                                          // 2
    virtual vcl::HWND GetWindowHandle() = 0;                                                    // 3
    virtual int Initialize(const rtl::Variant& params) = 0;                                     // 4
    virtual int SetParameters(const rtl::Variant& params) = 0;                                  // 5
    virtual int SetParameter(int code, const rtl::Variant& ignored, const rtl::Variant& value) = 0;  // 6
    virtual void ShowModal(rtl::Variant& modalResult) = 0;                                      // 7
    virtual void FreeForm() = 0;                                                                // 8
    virtual int GetInformation(rtl::Variant& information) = 0;                                  // 9
    virtual bool IsEmpty() = 0;                                                                 // 10

    // Slots 11 to 17: notifications to the shell. Defined here, with the
    // contract, so that the shell and every module share one definition.
    virtual void NotifyCreated() { Notify(NOTIFY_CREATED); }                                    // 11
    virtual void NotifyShown(vcl::TObject*) { Notify(NOTIFY_SHOWN); }                           // 12
    virtual void NotifyHidden(vcl::TObject*) { Notify(NOTIFY_HIDDEN); }                         // 13
    virtual void NotifyDestroyed(vcl::TObject*) { Notify(NOTIFY_DESTROYED); }                   // 14
    virtual void NotifyClosed() { Notify(NOTIFY_CLOSED); }                                      // 15
    virtual void Notify(int code) {                                                             // 16
        if (OnNotify) OnNotify(code, this);
    }
    virtual void Reserved() {}                                                                  // 17

    // After the slots, so that it does not take a slot of the table.
    virtual ~TDLLBaseController() = default;
};

// The module's one export.
extern "C" {
using TGetControllerProc = TDLLBaseController* (*)();
}
inline constexpr const char* GetControllerExportName = "GetController";
