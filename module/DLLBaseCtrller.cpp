/*
 * Each notification passes its fixed code to Notify, which calls the shell's OnNotify with that
 * code and this controller, and does nothing when OnNotify is unset. Reserved does nothing.
 */
#include "module/DLLBaseCtrller.h"

void TDLLBaseController::NotifyCreated() {
    Notify(NOTIFY_CREATED);
}

void TDLLBaseController::NotifyShown(vcl::TObject*) {
    Notify(NOTIFY_SHOWN);
}

void TDLLBaseController::NotifyHidden(vcl::TObject*) {
    Notify(NOTIFY_HIDDEN);
}

void TDLLBaseController::NotifyDestroyed(vcl::TObject*) {
    Notify(NOTIFY_DESTROYED);
}

void TDLLBaseController::NotifyClosed() {
    Notify(NOTIFY_CLOSED);
}

void TDLLBaseController::Notify(int code) {
    if (OnNotify) OnNotify(code, this);
}

void TDLLBaseController::Reserved() {}
