#pragma once
// Labelled edits: an edit (TVxEdit), a data-aware edit (TVxDBEdit) and a
// data-aware edit with a lookup button (TVxBtnDBEdit). Each owns a label
// "EditLabel" that stays on one side of it: it moves with the edit, lies on
// the edit's parent and shares its Enabled and Visible state.

#include "controls/GSpdBtn.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <string>

enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
template <> const vcl::TTypeInfo& vcl::TTypeInfoOf<TLabelPosition>::Get();

// The label half of a labelled edit, over the edit class Base.
template <class Base>
class TLabelledEdit : public Base {
public:
    explicit TLabelledEdit(vcl::TComponent* owner);

    // The label; nullptr once someone else freed it.
    vcl::TLabel* EditLabel() const { return label_; }
    // The label's caption (the edit's own text stays Text()). Empty, and
    // writes ignored, once the label is gone.
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition position);
    // Pixels between label and edit; negative values are ignored.
    int LabelSpacing() const { return labelSpacing_; }
    void SetLabelSpacing(int spacing);

    void SetBounds(int left, int top, int width, int height) override;

protected:
    // Places what is attached to the edit beside it.
    virtual void PlaceAttachments();
    // Gives what is attached to the edit the edit's parent, Enabled and Visible.
    virtual void SyncAttachments();
    void FollowEdit(vcl::TControl* attached);

    void ParentChanged() override;
    void EnabledChanged() override;
    void VisibleChanged() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void PlaceLabel();

    vcl::TLabel* label_ = nullptr;
    TLabelPosition labelPosition_ = lpLeft;
    int labelSpacing_ = 4;
};

extern template class TLabelledEdit<vcl::TEdit>;
extern template class TLabelledEdit<vcl::TDBEdit>;

class TVxEdit : public TLabelledEdit<vcl::TEdit> {
public:
    using TLabelledEdit::TLabelledEdit;
    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
};

class TVxDBEdit : public TLabelledEdit<vcl::TDBEdit> {
public:
    using TLabelledEdit::TLabelledEdit;
    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
};

// A labelled data-aware edit with a lookup button "F2Button" right of it. A
// click on the button raises OnDialog when set; otherwise it focuses the edit
// and asks the owning form for the edit's lookup.
class TVxBtnDBEdit : public TVxDBEdit {
public:
    explicit TVxBtnDBEdit(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The button; nullptr once someone else freed it.
    TGSpeedButton* F2Button() const { return button_; }
    // Pixels between edit and button.
    int ButtonSpacing() const { return buttonSpacing_; }
    void SetButtonSpacing(int spacing);
    // The button's glyph number (ignored once the button is gone).
    int GlyphIndex() const { return glyphIndex_; }
    void SetGlyphIndex(int index);
    std::string ButtonHint() const;
    void SetButtonHint(const std::string& hint);

    vcl::TNotifyEvent OnDialog;

protected:
    void PlaceAttachments() override;
    void SyncAttachments() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void PlaceButton();
    void ButtonClick(vcl::TObject* sender);

    TGSpeedButton* button_ = nullptr;
    int buttonSpacing_ = 2;
    int glyphIndex_ = 8;
};
