/*
 * Base behaviour for the module's dialogs: texts are converted and the owner's caption is taken on
 * creation, and lookup combo boxes show their keys when the dialog is shown. F2, F3 and F4 arrive
 * either as key presses, through the form's key preview, or as WM_F2LOOKUP..WM_F4LOOKUP messages.
 * Both paths go through DispatchFunctionKey to the virtual handlers, and Enter is turned into a
 * move to the next control.
 */
#include "notify/VXDialogCF.h"

#include "controls/F2Button.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "support/LibRTTI.h"

namespace {

// A control that takes Enter for itself: a memo, a grid or a grid's cell editor.
bool KeepsEnter(const vcl::TWinControl& control) {
    return dynamic_cast<const vcl::TCustomMemo*>(&control) || dynamic_cast<const vcl::TCustomGrid*>(&control) ||
           dynamic_cast<const vcl::TInplaceEdit*>(&control);
}

// A data-aware lookup combo box: a combo box bound to a data field.
bool IsBoundCombo(vcl::TComponent& component) {
    // DataField is read by property name, so the combo box need not belong to one particular combo
    // class.
    return dynamic_cast<vcl::TCustomComboBox*>(&component) && !vx::GetStringProperty(&component, "DataField").empty();
}

}  // namespace

const vcl::TClassInfo& TfrmVXDialog::StaticClass() {
    static const vcl::TClassInfo info("TfrmVXDialog", &TVXForm::StaticClass());
    return info;
}

TfrmVXDialog::TfrmVXDialog(vcl::TComponent* owner) : TVXForm(owner) {
    SetName("frmVXDialog");
    SetBorderStyle(vcl::bsDialog);
    // Key preview lets the form's key handlers see keys before the focused control does.
    SetKeyPreview(true);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);
    OnCreate = vcl::TNotifyEvent(this, &TfrmVXDialog::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TfrmVXDialog::FormShow);
    OnKeyDown = vcl::TKeyEvent(this, &TfrmVXDialog::FormKeyDown);
    OnKeyPress = vcl::TKeyPressEvent(this, &TfrmVXDialog::FormKeyPress);
}

void TfrmVXDialog::FormCreate(vcl::TObject* sender) {
    TVXForm::FormCreate(sender);
    ConvertForm();
    // This runs after ConvertForm, so the owner's caption replaces any converted caption of the
    // dialog.
    if (vx::HasProperty(Owner(), "Caption")) SetCaption(vx::GetStringProperty(Owner(), "Caption"));
}

void TfrmVXDialog::FormShow(vcl::TObject* sender) {
    TVXForm::FormShow(sender);
    if (VxConverter->UIConvertMode() != 0) ShowLookupComboKeys();
}

// A lookup combo's item is "key<Tab>description"; the box shows the key.
void TfrmVXDialog::ShowLookupComboKeys() {
    for (int i = 0; i < ComponentCount(); ++i) {
        if (!IsBoundCombo(*Components(i))) continue;
        auto& combo = static_cast<vcl::TCustomComboBox&>(*Components(i));
        if (combo.ItemIndex() < 0) continue;
        const std::string item = combo.Items()->Strings(combo.ItemIndex());
        // When the item has no tab, find returns npos and the whole item is shown; "A01\tStock"
        // shows "A01".
        combo.SetTextBuf(item.substr(0, item.find('\t')));
    }
}

void TfrmVXDialog::HandleF2(vcl::WORD&, vcl::TControl* control) {
    auto* windowed = dynamic_cast<vcl::TWinControl*>(control);
    // Only a control that can take focus is focused; a hidden or disabled one is left alone.
    if (windowed && windowed->CanFocus()) windowed->SetFocus();
}

// The qualified call runs this class's HandleF2 even when a descendant overrides it, so F3 and F4
// keep only focusing until they are overridden themselves.
void TfrmVXDialog::HandleF3(vcl::WORD& key, vcl::TControl* control) { TfrmVXDialog::HandleF2(key, control); }

void TfrmVXDialog::HandleF4(vcl::WORD& key, vcl::TControl* control) { TfrmVXDialog::HandleF2(key, control); }

bool TfrmVXDialog::DispatchFunctionKey(vcl::WORD& key, vcl::TControl* control) {
    switch (key) {
    case vcl::VK_F2: HandleF2(key, control); return true;
    case vcl::VK_F3: HandleF3(key, control); return true;
    case vcl::VK_F4: HandleF4(key, control); return true;
    default: return false;
    }
}

void TfrmVXDialog::FormKeyDown(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
    // The result is ignored and the key is not cleared here, so the control still receives the key
    // unless a handler clears it.
    DispatchFunctionKey(key, ActiveControl());
}

void TfrmVXDialog::FormKeyPress(vcl::TObject*, char32_t& key) {
    vcl::TWinControl* active = ActiveControl();
    if (key != U'\r' || !active || KeepsEnter(*active)) return;
    // Clearing the key keeps the Enter character from the control; SelectNext then moves forward
    // in tab order, visiting only tab stops.
    key = 0;
    SelectNext(active, true, true);
}

void TfrmVXDialog::WndProc(vcl::TMessage& message) {
    if (message.Msg >= WM_F2LOOKUP && message.Msg <= WM_F4LOOKUP) {
        // The mapping needs both the messages and the key codes to be consecutive: WM_F2LOOKUP + 2
        // maps to VK_F2 + 2, which is VK_F4.
        vcl::WORD key = static_cast<vcl::WORD>(vcl::VK_F2 + (message.Msg - WM_F2LOOKUP));
        DispatchFunctionKey(key, vcl::LParamToControl(message.LParam));
        // These messages are consumed here and never reach the inherited handler.
        return;
    }
    TVXForm::WndProc(message);
}
