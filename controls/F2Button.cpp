/*
 * Binds a flat glyph button to an input control. SetF2Control checks that no other TF2Button among
 * the parent's components has the control, registers for its destruction, and AlignToControl puts
 * the button, square, to the right of the control. A click focuses the control and then sends
 * WM_F2LOOKUP to the control's owner through SendLookupMessage.
 */
#include "controls/F2Button.h"

#include "platform/vcl/Dialogs.h"

vcl::LRESULT SendLookupMessage(vcl::TWinControl* control) {
    // The message goes to the control's Owner, not its Parent.
    auto* owner = dynamic_cast<vcl::TWinControl*>(control->Owner());
    if (!owner) return 0;
    return vcl::SendMessage(owner->Handle(), WM_F2LOOKUP, 0, vcl::ControlToLParam(control));
}

const vcl::TClassInfo& TF2Button::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TF2Button>(
        "TF2Button", &TGSpeedButton::StaticClass(), [](vcl::TPropertyTable<TF2Button>& p) {
            p.Property("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign);
            p.Property("F2Control", &TF2Button::F2Control, &TF2Button::SetF2Control);
            p.Property(
                "Gap", [](const TF2Button& b) { return static_cast<int>(b.Gap()); },
                [](TF2Button& b, int gap) { b.SetGap(static_cast<std::uint8_t>(gap)); });
        });
    return info;
}

TF2Button::TF2Button(vcl::TComponent* owner) : TGSpeedButton(owner) {
    // Uses picture number 8 of the glyph library.
    SetGlyphIndex(8);
    SetFlat(true);
}

void TF2Button::SetAutoAlign(bool autoAlign) {
    autoAlign_ = autoAlign;
    AlignToControl();
}

void TF2Button::SetGap(std::uint8_t gap) {
    if (gap == gap_) return;
    gap_ = gap;
    AlignToControl();
}

void TF2Button::SetF2Control(vcl::TWinControl* control) {
    if (control && !MayBind(control)) return;
    // The old control's free notification is dropped before the link moves.
    if (f2Control_) RemoveFreeNotification(f2Control_);
    f2Control_ = control;
    if (!f2Control_) return;
    // With this notification, Notification clears f2Control_ when the control is freed.
    FreeNotification(f2Control_);
    AlignToControl();
}

// One button per control among the components owned by the button's parent;
// binding the control this button already has changes nothing.
bool TF2Button::MayBind(vcl::TWinControl* control) const {
    if (!Parent()) return true;
    for (int i = 0; i < Parent()->ComponentCount(); ++i) {
        const auto* other = dynamic_cast<const TF2Button*>(Parent()->Components(i));
        if (!other || other->f2Control_ != control) continue;
        if (other != this) vcl::MessageDlg("不能同时有两个 F2Button 指到同一个 Edit.", vcl::mtError, {vcl::mbOK});
        return false;
    }
    return true;
}

void TF2Button::AlignToControl() {
    if (!autoAlign_ || !f2Control_) return;
    const int size = f2Control_->Height();
    // Example: a control at left 100, width 120, top 40 and height 21, with gap 2, puts the button
    // at (222, 40), 21 x 21.
    SetBounds(f2Control_->Left() + f2Control_->Width() + gap_, f2Control_->Top(), size, size);
}

void TF2Button::Click() {
    TGSpeedButton::Click();
    vcl::TWinControl* control = f2Control_;
    if (!control || !control->Enabled()) return;
    if (control->CanFocus()) control->SetFocus();
    // The lookup is sent only if focus really arrived, so an OnClick or focus handler that moves
    // the focus elsewhere stops it.
    if (control->Focused()) SendLookupMessage(control);
}

void TF2Button::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    if (operation == vcl::opRemove && component == f2Control_) f2Control_ = nullptr;
    TGSpeedButton::Notification(component, operation);
}
