#pragma once
// TVxRadioButton: a radio button of the module's own. Checking it (a click or
// Checked := true) unchecks every other TVxRadioButton of the same parent,
// makes it the tab stop and raises OnClick; unchecking raises nothing. The
// caption is painted over the standard look, offset by the font size.

#include "platform/vcl/StdCtrls.h"

class TVxRadioButton : public vcl::TButtonControl {
public:
    explicit TVxRadioButton(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // taRightJustify: circle at the left, caption right of it.
    vcl::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(vcl::TAlignment alignment);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    // The user's click checks the button.
    void Click() override;
    // The caption's accelerator typed: focuses the button when it can take
    // the focus; true when the character is the accelerator.
    bool DialogChar(char32_t key);

    // Where the caption starts: its left offset for a font size in points.
    static int TextOffset(int fontSize);
    // The caption's rectangle in the client area.
    vcl::TRect TextRect() const;

protected:
    void Paint(vcl::TCanvas& canvas) override;
    void KeyPress(char32_t& key) override;
    void TextChanged() override { Invalidate(); }

private:
    void PaintCircle(vcl::TCanvas& canvas);
    void PaintCaption(vcl::TCanvas& canvas);

    vcl::TAlignment alignment_ = vcl::taRightJustify;
    bool checked_ = false;
};
