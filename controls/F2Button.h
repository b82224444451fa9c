#pragma once
// TF2Button: a glyph button bound to an input control. It sits right of that
// control, and a click on it asks the owning form for the control's lookup as
// if F2 were pressed there (the lookup message below).

#include "controls/GSpdBtn.h"

#include <cstdint>

// The lookup message: sent to the form owning a control, LParam = the control
// (vcl::ControlToLParam), WParam = 0. The form treats it as F2 on that control.
constexpr vcl::UINT WM_F2LOOKUP = vcl::WM_USER + 10;

// Sends the lookup message for the control to the window of its owner; the
// owner's answer, or 0 when the owner is no windowed control.
vcl::LRESULT SendLookupMessage(vcl::TWinControl* control);

class TF2Button : public TGSpeedButton {
public:
    explicit TF2Button(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The button places itself beside F2Control when properties are written.
    bool AutoAlign() const { return autoAlign_; }
    void SetAutoAlign(bool autoAlign);
    // The control whose lookup the button asks for (a weak link, cleared when
    // the control is freed). Binding a control that another TF2Button of the
    // same surface already has is refused with an error box; nullptr unbinds.
    vcl::TWinControl* F2Control() const { return f2Control_; }
    void SetF2Control(vcl::TWinControl* control);
    // Pixels between the control's right edge and the button (0..255).
    std::uint8_t Gap() const { return gap_; }
    void SetGap(std::uint8_t gap);

    // Places the button right of F2Control, square, as high as the control.
    void AlignToControl();

    // OnClick first; then the bound control, when enabled, is focused and,
    // once it has the focus, its lookup is asked for.
    void Click() override;

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    bool MayBind(vcl::TWinControl* control) const;

    bool autoAlign_ = true;
    vcl::TWinControl* f2Control_ = nullptr;
    std::uint8_t gap_ = 2;
};
