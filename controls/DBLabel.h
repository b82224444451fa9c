#pragma once
// TDBLabel: a label bound to a control. It places itself on a chosen side of
// the control and, when the control shows a data field, takes the field's
// display label as caption.

#include "platform/vcl/StdCtrls.h"

#include <cstdint>

enum TPos { psTop, psLeft, psRight, psBottom };
template <> const vcl::TTypeInfo& vcl::TTypeInfoOf<TPos>::Get();

class TDBLabel : public vcl::TLabel {
public:
    explicit TDBLabel(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The label places itself beside FocusControl when properties are written.
    bool AutoAlign() const { return autoAlign_; }
    void SetAutoAlign(bool autoAlign);
    // The caption follows the display label of the control's data field.
    bool AutoCaption() const { return autoCaption_; }
    void SetAutoCaption(bool autoCaption);
    // Pixels between label and control (0..255).
    std::uint8_t Gap() const { return gap_; }
    void SetGap(std::uint8_t gap);
    // The side of the control the label sits on.
    TPos Pos() const { return pos_; }
    void SetPos(TPos pos);

    // Binding a control that another TDBLabel of the same surface already has
    // is refused with an error box; nullptr unbinds.
    void SetFocusControl(vcl::TWinControl* control) override;

    // Caption (with AutoCaption), then placement (with AutoAlign).
    void RefreshFromControl();

protected:
    // A label whose size changed (a new caption or font) keeps its place beside the control.
    void Resize() override;

private:
    bool MayBind(vcl::TWinControl* control) const;
    void TakeFieldCaption();
    void AlignToControl();

    bool autoAlign_ = true;
    bool autoCaption_ = true;
    std::uint8_t gap_ = 4;
    TPos pos_ = psLeft;
};
