/*
 * Ties a module's controller to a shared shell session for the controller's whole life. The
 * constructor wires the session's events and hands the controller the session object. Finish frees
 * the form and then both objects in order, and the destructor runs it too.
 */
#include "suite/shell/ProgramSession.h"

namespace shell {

TProgramSession::TProgramSession(TGetControllerProc getController, TShellContextPtr context, TProgramEvents events)
    : session_(std::make_shared<TShellSession>(std::move(context))) {
    session_->OnMessageRequested = std::move(events.MessageRequested);
    session_->OnHelpRequested = std::move(events.HelpRequested);
    controller_.reset(getController());
    // When the module gives no controller, the constructor throws, and the session created above
    // is released along with the members.
    if (!controller_) throw EProgramError("GetController gave no controller");
    controller_->SessionObject = rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(session_));
    if (events.Notified)
        controller_->OnNotify = TControllerNotifyEvent(
            this, "notify", [notified = std::move(events.Notified)](int code, TDLLBaseController*) { notified(code); });
}

TProgramSession::~TProgramSession() {
    try {
        Finish();
    } catch (...) {
        // A destructor must not throw; the form is gone either way.
    }
}

int TProgramSession::Initialize(std::vector<rtl::Variant> params) {
    return Controller().Initialize(rtl::Variant::ArrayOf(std::move(params)));
}

vcl::TCustomForm* TProgramSession::Form() {
    if (!controller_) return nullptr;
    // The dynamic_cast gives nullptr when the control found for the handle is not a form.
    return dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(controller_->GetWindowHandle()));
}

TProgramResult TProgramSession::Finish() {
    if (!controller_) return {};
    // Released first: what FreeForm sets off may end this session's owner.
    std::unique_ptr<TDLLBaseController> controller = std::move(controller_);
    controller->FreeForm();
    // The results are read only after FreeForm. A second Finish returns the default result: flag 0
    // and an empty value.
    TProgramResult result{controller->ResultFlag, rtl::VarToStr(controller->ResultValue)};
    controller.reset();
    session_.reset();
    return result;
}

}  // namespace shell
