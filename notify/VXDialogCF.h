#pragma once
// TfrmVXDialog: the frame of the module's small dialogs. It converts its
// texts for display and takes its owner's caption when created, passes F2,
// F3 and F4 (as keys or as the lookup messages of buttons) to operations its
// descendants give a meaning, and moves on with Enter outside memos and grids.

#include "framework/VXForm.h"

class TfrmVXDialog : public TVXForm {
public:
    explicit TfrmVXDialog(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // What F2, F3 and F4 do on a control; the dialog itself focuses the control.
    virtual void HandleF2(vcl::WORD& key, vcl::TControl* control);
    virtual void HandleF3(vcl::WORD& key, vcl::TControl* control);
    virtual void HandleF4(vcl::WORD& key, vcl::TControl* control);

    void FormCreate(vcl::TObject* sender);
    void FormShow(vcl::TObject* sender);
    void FormKeyDown(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
    void FormKeyPress(vcl::TObject* sender, char32_t& key);

protected:
    // The messages WM_USER + 10, + 11 and + 12 stand for F2, F3 and F4 on the
    // control passed as the long parameter.
    void WndProc(vcl::TMessage& message) override;

private:
    // The F-key handler for F2, F3 or F4; false for any other key.
    bool DispatchFunctionKey(vcl::WORD& key, vcl::TControl* control);
    void ShowLookupComboKeys();
};


// The messages a lookup button sends its dialog for F3 and F4 (F2 is WM_F2LOOKUP).
constexpr vcl::UINT WM_F3LOOKUP = vcl::WM_USER + 11;
constexpr vcl::UINT WM_F4LOOKUP = vcl::WM_USER + 12;
