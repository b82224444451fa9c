/*
 * Implements a whole-number edit on top of TCustomEdit, keeping the value only in the edit text.
 * Reading parses that text, and writing clamps the value through CheckValue before it becomes
 * text. Arrow keys and clicks both go through Step. Typed characters are filtered before the base
 * edit sees them. DoExit pulls a value that lies outside the limits back inside.
 */
#include "platform/vcl/Spin.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <limits>

namespace vcl {

namespace {

constexpr int ArrowWidth = 15;

}  // namespace

const TClassInfo& TSpinEdit::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TSpinEdit>(
        "TSpinEdit", &TCustomEdit::StaticClass(), [](TPropertyTable<TSpinEdit>& p) {
            p.Property("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled);
            p.Property("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement);
            p.Property("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue);
            p.Property("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue);
            p.Property("Value", &TSpinEdit::Value, &TSpinEdit::SetValue);
        });
    return info;
}

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner) {
    // The starting text matches the default limits of 0 and 0, which are equal and so impose no
    // limits; Value therefore reads 0.
    SetText("0");
}

int TSpinEdit::Value() const {
    int value = 0;
    // Text that does not parse, empty or blank text included, reads as MinValue itself rather than
    // the smaller limit.
    return rtl::TryStrToInt(rtl::Trim(Text()), value) ? value : minValue_;
}

void TSpinEdit::SetValue(int value) {
    SetText(rtl::IntToStr(CheckValue(value)));
}

int TSpinEdit::CheckValue(int value) const {
    // Equal limits mean no limits. Otherwise the smaller limit is the floor, so MinValue 10 and
    // MaxValue 5 clamp 12 to 10 and 3 to 5.
    if (maxValue_ == minValue_) return value;
    return std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
}

void TSpinEdit::Step(int delta) {
    if (ReadOnly()) return;
    // The sum is widened so that stepping past the int range saturates instead of overflowing; for
    // example, 2147483647 + 1 stays 2147483647.
    const long long stepped = static_cast<long long>(Value()) + delta;
    const int value = static_cast<int>(std::clamp<long long>(stepped, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
    const std::string before = Text();
    SetValue(value);
    // Stepping at a limit leaves the text unchanged, so Modified is not set in that case.
    if (Text() != before) SetModified(true);
}

void TSpinEdit::UpClick() {
    Step(increment_);
}

void TSpinEdit::DownClick() {
    Step(-increment_);
}

void TSpinEdit::HandleEditKey(WORD key, TShiftState shift) {
    if (key == VK_UP) UpClick();
    else if (key == VK_DOWN) DownClick();
    else TCustomEdit::HandleEditKey(key, shift);
}

void TSpinEdit::HandleEditChar(char32_t key) {
    // Control characters such as backspace always pass, so deleting still works with EditorEnabled
    // off.
    const bool control = key < 0x20;
    const bool numeric = (key >= U'0' && key <= U'9') || key == U'+' || key == U'-';
    if (control || (numeric && editorEnabled_)) TCustomEdit::HandleEditChar(key);
}

void TSpinEdit::DoExit() {
    const int value = Value();
    // MinValue is always inside the limits, so unparsable text passes this check and is left as
    // typed.
    if (CheckValue(value) != value) SetValue(value);
    TCustomEdit::DoExit();
}

void TSpinEdit::Paint(TCanvas& canvas) {
    TCustomEdit::Paint(canvas);
    const TRect client = ClientRect();
    const TRect arrows{client.Right - ArrowWidth, 1, client.Right - 1, client.Bottom - 1};
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(arrows);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.MoveTo(arrows.Left, client.Height() / 2);
    canvas.LineTo(arrows.Right, client.Height() / 2);
}

}  // namespace vcl
