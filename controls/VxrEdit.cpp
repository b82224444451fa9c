/*
 * Builds labelled edits on top of the platform's edit classes and registers their published
 * properties. TLabelledEdit<Base> creates a label it owns and keeps it beside the edit whenever
 * the edit's bounds, the caption, the side or the spacing change. It also copies the edit's
 * parent, Enabled and Visible onto the label whenever these change. PlaceAttachments and
 * SyncAttachments are the virtual hooks through which TVxBtnDBEdit adds its button to both passes.
 * Free notifications clear the label or button pointer when that component is freed elsewhere, so
 * the methods test for nullptr before touching either.
 */
#include "controls/VxrEdit.h"

#include "controls/F2Button.h"

#include <algorithm>

// Enumerator names in the enum's order, so lpAbove is 0 and lpRight is 3; a new enumerator needs
// its name at the same position here.
template <>
const vcl::TTypeInfo& vcl::TTypeInfoOf<TLabelPosition>::Get() {
    static const vcl::TTypeInfo info =
        vcl::TTypeInfo::Enumeration("TLabelPosition", {"lpAbove", "lpBelow", "lpLeft", "lpRight"});
    return info;
}

namespace {

// The properties every labelled edit publishes.
template <class Edit>
void PublishLabel(vcl::TPropertyTable<Edit>& p) {
    // Each property pairs a getter with a setter, so a value set through it goes through
    // SetCaption and the others, which move the label at once.
    p.Property("Caption", &Edit::Caption, &Edit::SetCaption);
    p.Property("LabelPosition", &Edit::LabelPosition, &Edit::SetLabelPosition);
    p.Property("LabelSpacing", &Edit::LabelSpacing, &Edit::SetLabelSpacing);
}

}  // namespace

// ---- TLabelledEdit -----------------------------------------------------------------------------

template <class Base>
TLabelledEdit<Base>::TLabelledEdit(vcl::TComponent* owner) : Base(owner) {
    // Owned by the edit, so it is freed with it; it gets no parent here but in ParentChanged,
    // through SyncAttachments, once the edit has one.
    label_ = new vcl::TLabel(this);
    label_->SetName("EditLabel");
    label_->SetCaption("");
    // The label's accelerator moves the focus to this edit.
    label_->SetFocusControl(this);
    // Free notification between edit and label is what lets Notification see the label's opRemove
    // and clear label_.
    this->FreeNotification(label_);
}

template <class Base>
std::string TLabelledEdit<Base>::Caption() const {
    return label_ ? label_->Caption() : std::string();
}

template <class Base>
void TLabelledEdit<Base>::SetCaption(const std::string& caption) {
    if (!label_) return;
    label_->SetCaption(caption);
    PlaceLabel();
}

template <class Base>
void TLabelledEdit<Base>::SetLabelPosition(TLabelPosition position) {
    // The position is stored even while the label is gone; PlaceLabel then returns early.
    labelPosition_ = position;
    PlaceLabel();
}

template <class Base>
void TLabelledEdit<Base>::SetLabelSpacing(int spacing) {
    // Zero is accepted and puts the label flush against the edit.
    if (spacing < 0) return;
    labelSpacing_ = spacing;
    PlaceLabel();
}

template <class Base>
void TLabelledEdit<Base>::SetBounds(int left, int top, int width, int height) {
    // The base moves the edit first, so PlaceAttachments reads the new Left, Top, Width and
    // Height.
    Base::SetBounds(left, top, width, height);
    PlaceAttachments();
}

template <class Base>
void TLabelledEdit<Base>::PlaceAttachments() {
    PlaceLabel();
}

// The label keeps its size and goes to the chosen side, LabelSpacing away.
template <class Base>
void TLabelledEdit<Base>::PlaceLabel() {
    if (!label_) return;
    // The vertical centre used by the left and right sides: Top 100, edit height 21 and label
    // height 13 give 100 + (21 - 13) / 2 = 104. Integer division rounds an odd difference down.
    const int sideTop = this->Top() + (this->Height() - label_->Height()) / 2;
    // Above and below keep the label's left edge level with the edit's.
    int left = this->Left();
    int top = sideTop;
    switch (labelPosition_) {
    // Top 100, label height 13 and spacing 4 give top 83, so the label's bottom lies 4 pixels
    // above the edit.
    case lpAbove: top = this->Top() - label_->Height() - labelSpacing_; break;
    case lpBelow: top = this->Top() + this->Height() + labelSpacing_; break;
    // Left 120, label width 50 and spacing 4 give left 66, so the label ends 4 pixels before the
    // edit.
    case lpLeft: left = this->Left() - label_->Width() - labelSpacing_; break;
    case lpRight: left = this->Left() + this->Width() + labelSpacing_; break;
    }
    // Only the origin moves; the label keeps its width and height.
    label_->SetBounds(left, top, label_->Width(), label_->Height());
}

template <class Base>
void TLabelledEdit<Base>::FollowEdit(vcl::TControl* attached) {
    if (!attached) return;
    // The attached control becomes a child of the edit's parent, not of the edit, so it can lie
    // outside the edit's bounds.
    attached->SetParent(this->Parent());
    attached->SetEnabled(this->Enabled());
    attached->SetVisible(this->Visible());
}

template <class Base>
void TLabelledEdit<Base>::SyncAttachments() {
    FollowEdit(label_);
}

template <class Base>
void TLabelledEdit<Base>::ParentChanged() {
    // The parent comes first and placement second: PlaceLabel writes coordinates in the parent's
    // client space, which only hold once the label is on that parent.
    Base::ParentChanged();
    SyncAttachments();
    PlaceAttachments();
}

template <class Base>
void TLabelledEdit<Base>::EnabledChanged() {
    Base::EnabledChanged();
    SyncAttachments();
}

template <class Base>
void TLabelledEdit<Base>::VisibleChanged() {
    Base::VisibleChanged();
    SyncAttachments();
}

template <class Base>
void TLabelledEdit<Base>::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    // The pointer is cleared before the base handles the removal; every accessor and setter tests
    // label_ for nullptr afterwards.
    if (operation == vcl::opRemove && component == label_) label_ = nullptr;
    Base::Notification(component, operation);
}

// These explicit instantiations are what the header's extern template declarations rely on; any
// other Base needs its own line here.
template class TLabelledEdit<vcl::TEdit>;
template class TLabelledEdit<vcl::TDBEdit>;

// ---- TVxEdit and TVxDBEdit ------------------------------------------------------------------------

const vcl::TClassInfo& TVxEdit::StaticClass() {
    // The function-local static builds the class info once, on first use, with the three label
    // properties over TEdit's.
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TVxEdit>(
        "TVxEdit", &vcl::TEdit::StaticClass(), [](vcl::TPropertyTable<TVxEdit>& p) { PublishLabel(p); });
    return info;
}

const vcl::TClassInfo& TVxDBEdit::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TVxDBEdit>(
        "TVxDBEdit", &vcl::TDBEdit::StaticClass(), [](vcl::TPropertyTable<TVxDBEdit>& p) { PublishLabel(p); });
    return info;
}

// ---- TVxBtnDBEdit ---------------------------------------------------------------------------------

const vcl::TClassInfo& TVxBtnDBEdit::StaticClass() {
    // The parent class info is TVxDBEdit's rather than TDBEdit's, and only the button's properties
    // are listed here.
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TVxBtnDBEdit>(
        "TVxBtnDBEdit", &TVxDBEdit::StaticClass(), [](vcl::TPropertyTable<TVxBtnDBEdit>& p) {
            p.Property("ButtonHint", &TVxBtnDBEdit::ButtonHint, &TVxBtnDBEdit::SetButtonHint);
            p.Property("ButtonSpacing", &TVxBtnDBEdit::ButtonSpacing, &TVxBtnDBEdit::SetButtonSpacing);
            p.Property("GlyphIndex", &TVxBtnDBEdit::GlyphIndex, &TVxBtnDBEdit::SetGlyphIndex);
            // OnDialog is published as an event field, with no getter or setter.
            p.Property("OnDialog", &TVxBtnDBEdit::OnDialog);
        });
    return info;
}

TVxBtnDBEdit::TVxBtnDBEdit(vcl::TComponent* owner) : TVxDBEdit(owner) {
    // The button is created with glyphIndex_'s default, so it shows glyph 8 until SetGlyphIndex is
    // called.
    button_ = new TGSpeedButton(this);
    button_->SetName("F2Button");
    button_->SetFlat(true);
    button_->SetGlyphIndex(glyphIndex_);
    button_->OnClick = vcl::TNotifyEvent(this, &TVxBtnDBEdit::ButtonClick);
    FreeNotification(button_);
    // Placed at once from the edit's current bounds; later moves come through SetBounds and
    // PlaceAttachments. The button gets its parent only when ParentChanged runs SyncAttachments.
    PlaceButton();
}

void TVxBtnDBEdit::SetButtonSpacing(int spacing) {
    // Unlike SetLabelSpacing, this takes negative values, which move the button over the edit's
    // right part.
    buttonSpacing_ = spacing;
    PlaceButton();
}

void TVxBtnDBEdit::SetGlyphIndex(int index) {
    // With the button gone, the stored index is left unchanged as well, so GlyphIndex keeps the
    // last value that was applied.
    if (!button_) return;
    button_->SetGlyphIndex(index);
    glyphIndex_ = index;
}

std::string TVxBtnDBEdit::ButtonHint() const {
    return button_ ? button_->Hint() : std::string();
}

void TVxBtnDBEdit::SetButtonHint(const std::string& hint) {
    if (button_) button_->SetHint(hint);
}

void TVxBtnDBEdit::PlaceAttachments() {
    // The label is placed first and the button second; both read only the edit's bounds, so the
    // order does not change the result.
    TVxDBEdit::PlaceAttachments();
    PlaceButton();
}

void TVxBtnDBEdit::SyncAttachments() {
    TVxDBEdit::SyncAttachments();
    FollowEdit(button_);
}

// Right of the edit, ButtonSpacing away, square and as high as the edit.
void TVxBtnDBEdit::PlaceButton() {
    if (!button_) return;
    // An edit at Left 120 with Width 100, Height 21 and spacing 2 gives a 21 by 21 button at left
    // 222, top level with the edit.
    button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TVxBtnDBEdit::ButtonClick(vcl::TObject*) {
    // A set OnDialog replaces the default lookup entirely.
    if (OnDialog) {
        OnDialog(this);
        return;
    }
    // Focus is asked for first because the lookup is sent only for the focused edit; when focus
    // cannot move, nothing is sent.
    if (CanFocus()) SetFocus();
    if (Focused()) SendLookupMessage(this);
}

void TVxBtnDBEdit::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    // The pointer is cleared before the base sees the removal, so F2Button and the setters find
    // nullptr afterwards.
    if (operation == vcl::opRemove && component == button_) button_ = nullptr;
    TVxDBEdit::Notification(component, operation);
}
