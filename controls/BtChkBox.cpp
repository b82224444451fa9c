/*
 * Draws and drives a check box that paints itself. DefaultCheckGlyph paints the stock picture for
 * a state, and TBitCheckBox keeps one picture per state in faces_, indexed by the state. The
 * constructor fills all three faces, so the glyph that painting dereferences through Face(state)
 * is set from the start. User input (Click, the space bar through KeyPress, the caption's
 * accelerator through DialogChar) moves state_ along NextState, while setters only store the value
 * and call Invalidate. Paint then fills the background, draws the caption in TextRect, draws a
 * focus rectangle around it while focused, and draws the current state's picture at GlyphOrigin.
 */
#include "controls/BtChkBox.h"

#include <algorithm>
#include <cctype>

namespace {

// The size of the default picture: the 13-pixel box starts at x 2, and row 13 stays background.
constexpr int GlyphWidth = 19;
constexpr int GlyphHeight = 14;

// A tick of three-pixel strokes inside the box, from its left to its right.
constexpr vcl::TPoint TickTops[] = {{5, 5}, {6, 6}, {7, 7}, {8, 6}, {9, 5}, {10, 4}, {11, 3}};

// The pen colour is set on every call because the canvas pen keeps its last colour, and each edge
// of the box is drawn by its own call.
void Line(vcl::TCanvas& canvas, int x1, int y1, int x2, int y2, vcl::TColor color) {
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

}  // namespace

std::unique_ptr<vcl::TBitmap> DefaultCheckGlyph(vcl::TCheckBoxState state) {
    auto glyph = std::make_unique<vcl::TBitmap>(GlyphWidth, GlyphHeight);
    vcl::TCanvas& canvas = glyph->Canvas();
    // The whole 19 x 14 bitmap is filled with fuchsia before drawing, and at the end the bitmap is
    // marked transparent.
    canvas.Brush().SetColor(vcl::clFuchsia);
    canvas.FillRect({0, 0, GlyphWidth, GlyphHeight});
    // A sunken box of 13 x 13 pixels, white inside (silver when grayed).
    const vcl::TRect box{2, 0, 15, 13};
    // The outer ring is gray at the top and left and white at the right and bottom; the inner ring
    // is black at the top and left and silver at the right and bottom, which gives the sunken
    // look.
    Line(canvas, box.Left, box.Bottom - 1, box.Left, box.Top, vcl::clGray);
    Line(canvas, box.Left, box.Top, box.Right, box.Top, vcl::clGray);
    Line(canvas, box.Right - 1, box.Top + 1, box.Right - 1, box.Bottom, vcl::clWhite);
    Line(canvas, box.Left, box.Bottom - 1, box.Right - 1, box.Bottom - 1, vcl::clWhite);
    Line(canvas, box.Left + 1, box.Bottom - 2, box.Left + 1, box.Top + 1, vcl::clBlack);
    Line(canvas, box.Left + 1, box.Top + 1, box.Right - 1, box.Top + 1, vcl::clBlack);
    Line(canvas, box.Right - 2, box.Top + 2, box.Right - 2, box.Bottom - 1, vcl::clSilver);
    Line(canvas, box.Left + 1, box.Bottom - 2, box.Right - 2, box.Bottom - 2, vcl::clSilver);
    canvas.Brush().SetColor(state == vcl::cbGrayed ? vcl::clSilver : vcl::clWhite);
    // Inflate(-2, -2) leaves the 9 x 9 inside {4, 2, 13, 11} within both rings.
    canvas.FillRect(box.Inflate(-2, -2));
    // Checked draws a black tick and grayed draws a gray tick on the silver fill; unchecked leaves
    // the box empty.
    if (state != vcl::cbUnchecked) {
        const vcl::TColor tick = state == vcl::cbGrayed ? vcl::clGray : vcl::clBlack;
        for (const vcl::TPoint top : TickTops) {
            // Each point is the top of a three-pixel vertical stroke: {5, 5} fills (5,5), (5,6)
            // and (5,7); the lowest stroke reaches row 9 and the highest starts at row 3, all
            // inside the 9 x 9 fill.
            for (int dy = 0; dy < 3; ++dy) glyph->SetPixel(top.X, top.Y + dy, tick);
        }
    }
    glyph->SetTransparent(true);
    return glyph;
}

const vcl::TClassInfo& TBitCheckBox::StaticClass() {
    // Registers each published property by name with its getter and setter, with TCustomControl's
    // class info as parent; the table is built once, on the first call.
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TBitCheckBox>(
        "TBitCheckBox", &vcl::TCustomControl::StaticClass(), [](vcl::TPropertyTable<TBitCheckBox>& p) {
            p.Property("Alignment", &TBitCheckBox::Alignment, &TBitCheckBox::SetAlignment);
            p.Property("AllowGrayed", &TBitCheckBox::AllowGrayed, &TBitCheckBox::SetAllowGrayed);
            p.Property("Caption", &TBitCheckBox::Caption, &TBitCheckBox::SetCaption);
            p.Property("Checked", &TBitCheckBox::Checked, &TBitCheckBox::SetChecked);
            p.Property("CheckedGlyph", &TBitCheckBox::CheckedGlyph, &TBitCheckBox::SetCheckedGlyph);
            p.Property("CheckedNumGlyphs", &TBitCheckBox::CheckedNumGlyphs, &TBitCheckBox::SetCheckedNumGlyphs);
            p.Property("Ctl3D", &TBitCheckBox::Ctl3D, &TBitCheckBox::SetCtl3D);
            p.Property("GrayedGlyph", &TBitCheckBox::GrayedGlyph, &TBitCheckBox::SetGrayedGlyph);
            p.Property("GrayedNumGlyphs", &TBitCheckBox::GrayedNumGlyphs, &TBitCheckBox::SetGrayedNumGlyphs);
            p.Property("State", &TBitCheckBox::State, &TBitCheckBox::SetState);
            p.Property("UncheckedGlyph", &TBitCheckBox::UncheckedGlyph, &TBitCheckBox::SetUncheckedGlyph);
            p.Property("UncheckedNumGlyphs", &TBitCheckBox::UncheckedNumGlyphs,
                       &TBitCheckBox::SetUncheckedNumGlyphs);
        });
    return info;
}

TBitCheckBox::TBitCheckBox(vcl::TComponent* owner) : TCustomControl(owner) {
    // The default height of 17 places a 14-high picture one pixel down (see GlyphOrigin).
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    SetColor(vcl::clBtnFace);
    SetParentColor(true);
    // Passing nullptr installs the default picture for each state, so no face is without a glyph
    // before the first paint.
    for (const vcl::TCheckBoxState state : {vcl::cbUnchecked, vcl::cbChecked, vcl::cbGrayed}) SetGlyph(state, nullptr);
}

TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetAlignment(vcl::TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TBitCheckBox::SetState(vcl::TCheckBoxState state) {
    // The same state again causes no repaint.
    if (state == state_) return;
    state_ = state;
    Invalidate();
}

void TBitCheckBox::SetCtl3D(bool ctl3D) {
    ctl3D_ = ctl3D;
    Invalidate();
}

void TBitCheckBox::SetGlyph(vcl::TCheckBoxState state, const vcl::TBitmap* glyph) {
    TFace& face = faces_[state];
    if (glyph) {
        // The caller's bitmap is copied through Assign, and the caller keeps its own bitmap.
        face.glyph = std::make_unique<vcl::TBitmap>();
        face.glyph->Assign(glyph);
    } else {
        face.glyph = DefaultCheckGlyph(state);
    }
    const int width = face.glyph->Width();
    const int height = face.glyph->Height();
    // The frame count comes from the shape only when the width divides exactly: 38 x 14 gives 2,
    // and 57 x 14 gives 3, clamped to 2. A 19 x 14 picture (the default) or a zero height leaves
    // the count as it was.
    if (height > 0 && width % height == 0) face.frames = std::clamp(width / height, 1, 2);
    Invalidate();
}

void TBitCheckBox::SetNumGlyphs(vcl::TCheckBoxState state, int count) {
    // Any count is clamped: 0 gives 1 and 5 gives 2.
    faces_[state].frames = std::clamp(count, 1, 2);
    Invalidate();
}

vcl::TCheckBoxState TBitCheckBox::NextState() const {
    switch (state_) {
    // With AllowGrayed the cycle is unchecked, grayed, checked, then unchecked again; without it,
    // unchecked and checked alternate.
    case vcl::cbUnchecked: return allowGrayed_ ? vcl::cbGrayed : vcl::cbChecked;
    case vcl::cbChecked: return vcl::cbUnchecked;
    case vcl::cbGrayed: return vcl::cbChecked;
    }
    // This line is reached only for a state value outside the three cases.
    return vcl::cbUnchecked;
}

void TBitCheckBox::Click() {
    // The state changes before OnClick runs, so a handler already sees the new State.
    SetState(NextState());
    TCustomControl::Click();
}

bool TBitCheckBox::DialogChar(char32_t key) {
    const char32_t hotkey = vcl::GetHotkey(Caption());
    // ASCII keys are upper-cased before they are compared with the caption's accelerator; other
    // characters are compared unchanged.
    const char32_t typed = key < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(key))) : key;
    if (hotkey == 0 || typed != hotkey || !Enabled() || !CanFocus()) return false;
    SetFocus();
    // The state moves only if focus really arrived, but the character counts as handled either
    // way. SetState is called directly, so no OnClick is raised.
    if (Focused()) SetState(NextState());
    return true;
}

void TBitCheckBox::KeyPress(char32_t& key) {
    // The base runs first so that an OnKeyPress handler can change or clear the key before it is
    // tested.
    TCustomControl::KeyPress(key);
    if (key != U' ') return;
    // Clearing the key marks the space as consumed before the click.
    key = 0;
    Click();
}

void TBitCheckBox::DoEnter() {
    TCustomControl::DoEnter();
    // Entering repaints because Paint draws the focus rectangle only while the box is focused.
    Invalidate();
}

void TBitCheckBox::DoExit() {
    TCustomControl::DoExit();
    // Leaving repaints as well, which removes the focus rectangle.
    Invalidate();
}

// ---- Drawing ---------------------------------------------------------------------------------

vcl::TRect TBitCheckBox::TextRect() const {
    // The caption box sits beside one frame of the picture: with taRightJustify it starts 4 pixels
    // right of the frame, otherwise at x 1. One '&' width is taken off because the accelerator
    // marker is not drawn. For example, a client of 97 x 17 and text 13 high give Top (17 - 13) /
    // 2 - 2 = 0 and Bottom 16, and the box is then clipped to the client.
    const TFace& face = Face(state_);
    const int frameWidth = face.glyph->Width() / face.frames;
    const std::string caption = Caption();
    const vcl::TSize text = vcl::TextExtent(*Font(), caption);
    const vcl::TRect client = ClientRect();
    vcl::TRect rect;
    rect.Left = alignment_ == vcl::taRightJustify ? frameWidth + 4 : 1;
    rect.Right = rect.Left + text.cx;
    if (caption.find('&') != std::string::npos) rect.Right -= vcl::TextExtent(*Font(), "&").cx;
    rect.Top = (client.Height() - text.cy) / 2 - 2;
    rect.Bottom = rect.Top + text.cy + 3;
    return rect.Intersect(client);
}

vcl::TPoint TBitCheckBox::GlyphOrigin() const {
    const TFace& face = Face(state_);
    const int frameWidth = face.glyph->Width() / face.frames;
    const vcl::TRect client = ClientRect();
    // The picture goes at x 0 with taRightJustify and otherwise flush with the right edge, centred
    // vertically. For example, a client of 97 x 17 with one 19 x 14 frame under taLeftJustify
    // gives (78, 1).
    return {alignment_ == vcl::taRightJustify ? 0 : client.Width() - frameWidth,
            (client.Height() - face.glyph->Height()) / 2};
}

void TBitCheckBox::Paint(vcl::TCanvas& canvas) {
    const vcl::TRect client = ClientRect();
    // The whole client is filled solid first, because the caption is drawn over it with a clear
    // brush.
    canvas.Brush().SetStyle(vcl::bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(client);
    const vcl::TRect textRect = TextRect();
    PaintCaption(canvas, textRect);
    // The focus rectangle lies one pixel outside the caption box and is kept inside the client.
    if (Focused()) canvas.DrawFocusRect(textRect.Inflate(1, 1).Intersect(client));
    // The picture is drawn last, over anything the caption box overlaps.
    PaintGlyph(canvas);
}

void TBitCheckBox::PaintCaption(vcl::TCanvas& canvas, const vcl::TRect& textRect) {
    const std::string shown = vcl::StripHotkey(Caption());
    const vcl::TTextFormat format{vcl::tfVerticalCenter, vcl::tfSingleLine};
    // A clear brush lets the text leave the background fill visible.
    canvas.Brush().SetStyle(vcl::bsClear);
    // When disabled with Ctl3D, a highlight copy one pixel down and right is drawn first, and the
    // gray text drawn over it gives the embossed look.
    if (!Enabled() && ctl3D_) {
        canvas.Font().SetColor(vcl::clBtnHighlight);
        canvas.DrawText(textRect.Offset(1, 1), shown, format);
    }
    canvas.Font().SetColor(Enabled() ? Font()->Color() : vcl::clGrayText);
    canvas.DrawText(textRect, shown, format);
}

void TBitCheckBox::PaintGlyph(vcl::TCanvas& canvas) {
    const TFace& face = Face(state_);
    const int frameWidth = face.glyph->Width() / face.frames;
    // Frame 1 is used only for a disabled box whose picture has two frames; otherwise frame 0 is
    // used. For example, a disabled 38 x 14 picture with two frames copies x 19 to 37 into a 19 x
    // 14 picture.
    const int frame = !Enabled() && face.frames == 2 ? 1 : 0;
    vcl::TBitmap picture(frameWidth, face.glyph->Height());
    picture.Canvas().CopyRect({0, 0, frameWidth, face.glyph->Height()}, *face.glyph,
                              vcl::Bounds(frame * frameWidth, 0, frameWidth, face.glyph->Height()));
    picture.SetTransparent(true);
    // The copied frame keeps the source picture's transparent colour.
    picture.SetTransparentColor(face.glyph->TransparentColor());
    const vcl::TPoint origin = GlyphOrigin();
    canvas.Draw(origin.X, origin.Y, picture);
}
