/*
 * Keeps a label attached to a control. Setting FocusControl first checks that no other TDBLabel
 * among the parent's components has that control. RefreshFromControl then copies the field's
 * display label into the caption and moves the label to the chosen side. The setters for
 * AutoAlign, AutoCaption, Gap and Pos refresh as well, and Resize realigns when the label's own
 * size changes. The control's data binding is read by name through its DataSource and DataField
 * properties.
 */
#include "controls/DBLabel.h"

#include "platform/vcl/DB.h"
#include "platform/vcl/Dialogs.h"

#include <algorithm>

template <>
const vcl::TTypeInfo& vcl::TTypeInfoOf<TPos>::Get() {
    // The names are listed in the enum's order, so each name maps to the value at its position.
    static const vcl::TTypeInfo info = vcl::TTypeInfo::Enumeration("TPos", {"psTop", "psLeft", "psRight", "psBottom"});
    return info;
}

const vcl::TClassInfo& TDBLabel::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TDBLabel>(
        "TDBLabel", &vcl::TLabel::StaticClass(), [](vcl::TPropertyTable<TDBLabel>& p) {
            p.Property("AutoAlign", &TDBLabel::AutoAlign, &TDBLabel::SetAutoAlign);
            p.Property("AutoCaption", &TDBLabel::AutoCaption, &TDBLabel::SetAutoCaption);
            // Gap is published as an int and narrowed to 8 bits, so writing 260 would store 4.
            p.Property(
                "Gap", [](const TDBLabel& l) { return static_cast<int>(l.Gap()); },
                [](TDBLabel& l, int gap) { l.SetGap(static_cast<std::uint8_t>(gap)); });
            p.Property("Pos", &TDBLabel::Pos, &TDBLabel::SetPos);
        });
    return info;
}

TDBLabel::TDBLabel(vcl::TComponent* owner) : TLabel(owner) {
    SetCaption("挂靠标签");
}

void TDBLabel::SetAutoAlign(bool autoAlign) {
    autoAlign_ = autoAlign;
    RefreshFromControl();
}

void TDBLabel::SetAutoCaption(bool autoCaption) {
    autoCaption_ = autoCaption;
    RefreshFromControl();
}

void TDBLabel::SetGap(std::uint8_t gap) {
    if (gap == gap_) return;
    gap_ = gap;
    RefreshFromControl();
}

void TDBLabel::SetPos(TPos pos) {
    if (pos == pos_) return;
    pos_ = pos;
    RefreshFromControl();
}

void TDBLabel::SetFocusControl(vcl::TWinControl* control) {
    // A refused control leaves the old binding in place; nullptr unbinds without a refresh.
    if (control && !MayBind(control)) return;
    TLabel::SetFocusControl(control);
    if (control) RefreshFromControl();
}

// One label per control among the components owned by the label's parent;
// binding the control this label already has changes nothing.
bool TDBLabel::MayBind(vcl::TWinControl* control) const {
    if (!Parent()) return true;
    for (int i = 0; i < Parent()->ComponentCount(); ++i) {
        const auto* other = dynamic_cast<const TDBLabel*>(Parent()->Components(i));
        // The first label found with this control decides: if it is another label, the error box
        // is shown; if it is this label, the binding is refused silently.
        if (!other || other->FocusControl() != control) continue;
        if (other != this) vcl::MessageDlg("不能同时有两个 DBLabel 指到同一个 Control.", vcl::mtError, {vcl::mbOK});
        return false;
    }
    return true;
}

void TDBLabel::RefreshFromControl() {
    if (!FocusControl()) return;
    // The caption is taken first, because a new caption can change the label size that placement
    // uses.
    if (autoCaption_) TakeFieldCaption();
    if (autoAlign_) AlignToControl();
}

// The display label of the control's field; anything missing on the way
// leaves the caption as it is.
void TDBLabel::TakeFieldCaption() {
    const vcl::TWinControl& control = *FocusControl();
    const vcl::TPropInfo* sourceProp = vcl::GetPropInfo(&control, "DataSource");
    const vcl::TPropInfo* fieldProp = vcl::GetPropInfo(&control, "DataField");
    // Both properties must exist, with a class-typed DataSource and a string DataField; otherwise
    // the caption is left alone.
    if (!sourceProp || !fieldProp || sourceProp->Kind() != vcl::tkClass || fieldProp->Kind() != vcl::tkString) return;
    const auto* source = dynamic_cast<const vcl::TDataSource*>(sourceProp->GetObject(control));
    if (!source || !source->DataSet()) return;
    // A field name not found in the data set leaves the caption unchanged.
    if (const vcl::TField* field = source->DataSet()->FindField(fieldProp->GetStr(control)))
        SetCaption(field->DisplayLabel());
}

void TDBLabel::Resize() {
    TLabel::Resize();
    if (autoAlign_ && FocusControl()) AlignToControl();
}

void TDBLabel::AlignToControl() {
    const vcl::TWinControl& control = *FocusControl();
    // Beside the control: centred on it, or level with it when both are as high.
    const int besideTop = control.Height() == Height()
                              ? control.Top()
                              : std::max(0, control.Top() + control.Height() / 2 - Height() / 2);
    int left = Left();
    int top = Top();
    // Example: a control at (100, 40), 120 x 21, a 60 x 13 label and gap 4. With psLeft, left is
    // max(0, 100 - 60 - 4) = 36 and top is 40 + 10 - 6 = 44. With psTop, left is 100 and top is
    // max(0, 40 - 13 - 4) = 23. The max keeps the label off negative coordinates.
    switch (pos_) {
    case psTop:
        left = control.Left();
        top = std::max(0, control.Top() - Height() - gap_);
        break;
    case psLeft:
        left = std::max(0, control.Left() - Width() - gap_);
        top = besideTop;
        break;
    case psRight:
        left = std::max(0, control.Left() + control.Width() + gap_);
        top = besideTop;
        break;
    case psBottom:
        left = control.Left();
        top = std::max(0, control.Top() + control.Height() + gap_);
        break;
    }
    SetBounds(left, top, Width(), Height());
}
