/*
 * Implements a self-painted radio button and registers its Alignment, Caption and Checked
 * properties for form streaming. Every state change goes through SetChecked: Click, a typed space
 * and group code all reach it. Checking unchecks each TVxRadioButton sibling under the same
 * parent, makes this button the tab stop and raises the inherited click unless clicks are
 * disabled. Paint fills the client area, then draws the circle on the side Alignment picks and the
 * caption in the rectangle that TextOffset leaves for the font size.
 */
#include "controls/VxRadioButton.h"

#include <cctype>

namespace {

// Width and height of the circle in pixels; PaintCircle centres it vertically against the left or
// right edge.
constexpr int CircleSize = 13;

// One row of the offset table: font sizes up to maxSize use offset.
struct OffsetBand {
    int maxSize;
    int offset;
};

// Text offsets by font size in points, for sizes 1 to 80.
constexpr OffsetBand OffsetBands[] = {{8, 17},  {15, 19}, {17, 20}, {23, 21}, {29, 23}, {35, 25},
                                      {41, 27}, {43, 29}, {60, 31}, {80, 39}};
// Offset for font sizes below 1 or above the last band's 80.
constexpr int OtherOffset = 44;

}  // namespace

const vcl::TClassInfo& TVxRadioButton::StaticClass() {
    // A function-local static, so the class and its three named properties are defined once, on
    // the first call.
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TVxRadioButton>(
        "TVxRadioButton", &vcl::TButtonControl::StaticClass(), [](vcl::TPropertyTable<TVxRadioButton>& p) {
            p.Property("Alignment", &TVxRadioButton::Alignment, &TVxRadioButton::SetAlignment);
            p.Property("Caption", &TVxRadioButton::Caption, &TVxRadioButton::SetCaption);
            p.Property("Checked", &TVxRadioButton::Checked, &TVxRadioButton::SetChecked);
        });
    return info;
}

TVxRadioButton::TVxRadioButton(vcl::TComponent* owner) : TButtonControl(owner) {
    // Starts outside the tab order; SetChecked makes a button the tab stop only while it is
    // checked.
    SetTabStop(false);
    SetParentColor(true);
    SetBounds(0, 0, 113, 17);
}

void TVxRadioButton::SetAlignment(vcl::TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TVxRadioButton::SetChecked(bool checked) {
    // A repeated SetChecked(true) on a checked button returns here, so it raises no second click.
    if (checked == checked_) return;
    checked_ = checked;
    SetTabStop(checked);
    Invalidate();
    // Unchecking stops here: it neither touches siblings nor raises a click.
    if (!checked) return;
    if (Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            // The cast skips parent controls that are not TVxRadioButton.
            auto* sibling = dynamic_cast<TVxRadioButton*>(Parent()->Controls(i));
            if (sibling && sibling != this) sibling->SetChecked(false);
        }
    }
    // Calls the base class Click directly, because this class's Click only calls SetChecked;
    // setting ClicksDisabled lets a caller check the button without this notification.
    if (!ClicksDisabled()) TButtonControl::Click();
}

void TVxRadioButton::Click() {
    SetChecked(true);
}

bool TVxRadioButton::DialogChar(char32_t key) {
    const char32_t hotkey = vcl::GetHotkey(Caption());
    // ASCII keys are compared in upper case; other code points are compared as typed.
    const char32_t typed = key < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(key))) : key;
    if (hotkey == 0 || typed != hotkey || !CanFocus()) return false;
    SetFocus();
    return true;
}

void TVxRadioButton::KeyPress(char32_t& key) {
    TButtonControl::KeyPress(key);
    // The key is zeroed before Click so the space counts as handled.
    if (key != U' ') return;
    key = 0;
    Click();
}

// Scans the bands in ascending order and returns the first whose maxSize is at least the size:
// size 10 passes {8, 17} and gets 19, size 8 gets 17, and size 81 falls through to OtherOffset.
int TVxRadioButton::TextOffset(int fontSize) {
    if (fontSize < 1) return OtherOffset;
    for (const OffsetBand& band : OffsetBands) {
        if (fontSize <= band.maxSize) return band.offset;
    }
    return OtherOffset;
}

// The client area without the circle's side.
vcl::TRect TVxRadioButton::TextRect() const {
    vcl::TRect rect = ClientRect();
    const int offset = TextOffset(Font()->Size());
    // taRightJustify puts the circle at the left, so the text loses offset pixels there; otherwise
    // the right edge moves in.
    if (alignment_ == vcl::taRightJustify) rect.Left += offset;
    else rect.Right -= offset;
    return rect;
}

void TVxRadioButton::Paint(vcl::TCanvas& canvas) {
    canvas.FillRect(ClientRect());
    PaintCircle(canvas);
    PaintCaption(canvas);
}

void TVxRadioButton::PaintCircle(vcl::TCanvas& canvas) {
    // The circle sits at x 0 for taRightJustify and flush right otherwise, on the side that
    // TextRect leaves out.
    const int left = alignment_ == vcl::taRightJustify ? 0 : Width() - CircleSize;
    const vcl::TRect circle = vcl::Bounds(left, (Height() - CircleSize) / 2, CircleSize, CircleSize);
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(Enabled() ? vcl::clWindow : vcl::clBtnFace);
    canvas.Pen().SetColor(vcl::clBtnShadow);
    canvas.Ellipse(circle);
    if (!checked_) return;
    canvas.Brush().SetColor(vcl::TextColorOf(*this));
    canvas.Pen().SetColor(vcl::TextColorOf(*this));
    // The check mark is a dot in the text colour, 4 pixels inside the ring on each side, so 13
    // pixels becomes 5.
    canvas.Ellipse(circle.Inflate(-4, -4));
}

// The caption painted over the standard look: its surroundings cleared in
// the control's colour, then the text on one line, vertically centred.
void TVxRadioButton::PaintCaption(vcl::TCanvas& canvas) {
    const vcl::TRect textRect = TextRect();
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.Pen().SetColor(Color());
    // Grown by 4 pixels to clear past the text area; pen and brush share the control's colour, so
    // no border shows.
    canvas.Rectangle(textRect.Inflate(4, 4));
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.Font().Assign(Font());
    canvas.Font().SetColor(vcl::TextColorOf(*this));
    // Draws the caption without its accelerator marking.
    canvas.DrawText(textRect, vcl::StripHotkey(Caption()), {vcl::tfVerticalCenter, vcl::tfSingleLine});
}
