#pragma once
// The spin edit: an edit for a whole number with up and down arrows.

#include "platform/vcl/StdCtrls.h"

namespace vcl {

// An edit for a whole number. Value reads the text (MinValue when it is not
// a number) and writes it clamped to MinValue..MaxValue (no limits while the
// two are equal). Up and Down, and the arrow buttons (UpClick, DownClick),
// step the value by Increment unless the edit is read-only. Only digits and
// signs can be typed (nothing with EditorEnabled off); leaving the edit
// brings a value outside the limits back inside.
class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    int Value() const;
    void SetValue(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int increment) { increment_ = increment; }
    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool enabled) { editorEnabled_ = enabled; }

    // The value within the limits.
    int CheckValue(int value) const;
    // A click on the up (down) arrow.
    void UpClick();
    void DownClick();

protected:
    void HandleEditKey(WORD key, TShiftState shift) override;
    void HandleEditChar(char32_t key) override;
    void DoExit() override;
    void Paint(TCanvas& canvas) override;

private:
    void Step(int delta);

    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    bool editorEnabled_ = true;
};

}  // namespace vcl
