/*
 * Implements the batch controller's slots over a single program form. Initialize creates the form
 * from frmBaseBatchClass and hooks its show, hide and destroy events. Later calls act on the form
 * only while Form is set, and return a neutral value otherwise. The destroy hook copies the form's
 * request state and number into ResultFlag and ResultValue, tells the shell, and clears Form, so
 * that a freed form is never touched again.
 */
#include "module/DLLBTCtrller.h"

#include "platform/os/DynLib.h"

namespace {

TDLLBaseController* NewBatchController() {
    return new TDLLBTCtrller;
}

}  // namespace

// GetController calls this to make each new controller; the form class is set separately, by the
// library's start code.
TDLLControllerClass DLLControllerClass = &NewBatchController;
TProgramFormClass frmBaseBatchClass = nullptr;

std::string LibraryFileName() {
    // Asks for the module that contains this very function, so the name is the library's and not
    // the host program's.
    return os::GetModuleFileName(os::ModuleOfAddress(reinterpret_cast<const void*>(&LibraryFileName)));
}

TDLLBTCtrller::~TDLLBTCtrller() {
    if (Form) FreeForm();
}

// ---- The program window -----------------------------------------------------------------------

void TDLLBTCtrller::GetVersion(std::string& version) {
    if (Form) version = Form->VersionText;
}

std::int32_t TDLLBTCtrller::GetVisible() {
    // A visible form gives -1 rather than 1; a hidden form, or no form, gives 0.
    return Form && Form->Visible() ? -1 : 0;
}

void TDLLBTCtrller::SetVisible(std::int16_t visible) {
    if (!Form) return;
    if (visible == 0) {
        Form->Hide();
        return;
    }
    // A minimized form is restored to normal before it is shown.
    if (Form->WindowState() == vcl::wsMinimized) Form->SetWindowState(vcl::wsNormal);
    Form->Show();
}

vcl::HWND TDLLBTCtrller::GetWindowHandle() {
    return Form ? Form->Handle() : 0;
}

int TDLLBTCtrller::Initialize(const rtl::Variant& params) {
    // A second Initialize reuses the existing form. Form->Initialize returning true gives 0, false
    // gives -1; an exception from CreateForm reaches the caller.
    if (!Form) CreateForm();
    InstallHandlers();
    return Form->Initialize(params) ? 0 : -1;
}

void TDLLBTCtrller::CreateForm() {
    // The start code must set the form class before the first Initialize; otherwise no form can be
    // made and this raises.
    if (!frmBaseBatchClass)
        throw rtl::Exception("VXR DLL Internal Error :\rNot Assign \"frmBaseBatchClass\" varible");
    Form = frmBaseBatchClass();
    // The form gets the library's file name and the shell's session object before the shell is
    // told that it was created.
    Form->SetModuleFileName(LibraryFileName());
    Form->SessionObject = SessionObject;
    NotifyCreated();
}

// The form's own handlers are kept and called first. Installing over our
// own handlers would make them call themselves, so a second Initialize
// leaves them.
void TDLLBTCtrller::InstallHandlers() {
    const vcl::TNotifyEvent shown(this, &TDLLBTCtrller::NotifyShown);
    if (Form->OnShow == shown) return;
    SavedOnShow = Form->OnShow;
    Form->OnShow = shown;
    SavedOnHide = Form->OnHide;
    Form->OnHide = vcl::TNotifyEvent(this, &TDLLBTCtrller::NotifyHidden);
    SavedOnDestroy = Form->OnDestroy;
    Form->OnDestroy = vcl::TNotifyEvent(this, &TDLLBTCtrller::NotifyDestroyed);
}

int TDLLBTCtrller::SetParameters(const rtl::Variant& params) {
    if (!Form || !params.IsArray()) return -1;
    return PassRunParameters(params);
}

int TDLLBTCtrller::SetParameter(int code, const rtl::Variant&, const rtl::Variant& value) {
    // Only code 5 is handled. Its value reaches the form as the second element of the array
    // {false, value}; the middle argument is ignored.
    if (!Form || code != 5) return -1;
    return PassRunParameters(rtl::Variant::ArrayOf({false, value}));
}

// No failure of the form escapes to the host.
int TDLLBTCtrller::PassRunParameters(const rtl::Variant& params) {
    try {
        Form->ApplyRunParameters(params);
        return 0;
    } catch (...) {
        return -1;
    }
}

void TDLLBTCtrller::ShowModal(rtl::Variant& modalResult) {
    // Without a form, the result is mrCancel.
    modalResult = Form ? static_cast<int>(Form->ShowModal()) : static_cast<int>(vcl::mrCancel);
}

void TDLLBTCtrller::FreeForm() {
    // A form that is already being destroyed is left alone; its destroy hook clears Form instead.
    if (!Form || Form->Destroying()) return;
    Form->Free();
    Form = nullptr;
}

int TDLLBTCtrller::GetInformation(rtl::Variant& information) {
    if (!Form) return -1;
    // Order: user id, company id, program id, program name.
    information = rtl::Variant::ArrayOf({Form->UserId, Form->CompanyId, Form->ProgramId, Form->ProgramName});
    return 0;
}

bool TDLLBTCtrller::IsEmpty() {
    return Form == nullptr;
}

// ---- Notifications -----------------------------------------------------------------------------

void TDLLBTCtrller::NotifyShown(vcl::TObject* sender) {
    SavedOnShow(sender);
    TDLLBaseController::NotifyShown(sender);
}

void TDLLBTCtrller::NotifyHidden(vcl::TObject* sender) {
    SavedOnHide(sender);
    TDLLBaseController::NotifyHidden(sender);
}

// The form is going away, however it was freed: its results stay with the
// controller, and from now on every operation behaves as without a form.
void TDLLBTCtrller::NotifyDestroyed(vcl::TObject* sender) {
    // Only the first destroy notification while a form is held records results and notifies the
    // shell; Form is cleared either way.
    if (Form) {
        ResultFlag = Form->RequestState;
        ResultValue = Form->RequestNumber;
        SavedOnDestroy(sender);
        TDLLBaseController::NotifyDestroyed(sender);
    }
    Form = nullptr;
}
