/*
 * Draws pictures for both kinds of glyph button and registers their enumerations and published
 * properties. TButtonGlyph keeps its own copy of the picture and a frame count. Draw picks the
 * frame for the state, lays the picture and caption out along the layout's axis and paints them.
 * TBitBtn maps a kind to a caption, modal result and default or cancel role through the Kinds
 * table, and reads back bkCustom once those roles drift. TSpeedButton keeps the down state and
 * AllowAllUp consistent across the speed buttons that share its parent and nonzero GroupIndex.
 */
#include "platform/vcl/Buttons.h"

#include <algorithm>

namespace vcl {

namespace {

// One row of Kinds: SetKind copies it into the button, and Kind compares the button against it.
struct KindInfo {
    const char* caption;
    TModalResult result;
    bool isDefault;
    bool isCancel;
};

// By TBitBtnKind, bkCustom first.
constexpr KindInfo Kinds[] = {
    {"", mrNone, false, false},         {"OK", mrOk, true, false},           {"Cancel", mrCancel, false, true},
    {"&Help", mrNone, false, false},    {"&Yes", mrYes, true, false},        {"&No", mrNo, false, true},
    {"&Close", mrNone, false, false},   {"Abort", mrAbort, false, false},    {"&Retry", mrRetry, false, false},
    {"&Ignore", mrIgnore, false, false}, {"&All", mrAll, false, false},
};

}  // namespace

// The names are in the same order as the enumerators, so each name's position is the enum value.
template <>
const TTypeInfo& TTypeInfoOf<TButtonLayout>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TButtonState>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TButtonState", {"bsUp", "bsDisabled", "bsDown", "bsExclusive"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TBitBtnKind>::Get() {
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TBitBtnKind", {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose",
                                               "bkAbort", "bkRetry", "bkIgnore", "bkAll"});
    return info;
}

// ---- TButtonGlyph -----------------------------------------------------------------------------

TButtonGlyph::TButtonGlyph() : glyph_(std::make_unique<TBitmap>()) {}

TButtonGlyph::~TButtonGlyph() = default;

void TButtonGlyph::SetGlyph(const TBitmap* glyph) {
    if (glyph) glyph_->Assign(glyph);
    else glyph_->SetSize(0, 0);
    const int width = glyph_->Width();
    const int height = glyph_->Height();
    // The frame count follows the picture only when it splits into 1 to 4 square frames. A 64x16
    // bitmap gives 4; a 50x16 bitmap (not a multiple) or an 80x16 bitmap (5) leaves numGlyphs_
    // unchanged, and so does an empty picture.
    if (width > 0 && height > 0 && width % height == 0 && width / height <= 4) numGlyphs_ = width / height;
}

void TButtonGlyph::SetNumGlyphs(int count) {
    numGlyphs_ = std::clamp(count, 1, 4);
}

TRect TButtonGlyph::FrameRect(TButtonState state) const {
    // Frames are equal slices of the width; a 64-wide strip with 4 frames has 16-wide frames. A
    // state past the last frame falls back to frame 0, so bsDown (2) with NumGlyphs 2 draws frame
    // 0.
    const int frameWidth = glyph_->Width() / numGlyphs_;
    const int frame = static_cast<int>(state) < numGlyphs_ ? static_cast<int>(state) : 0;
    return Bounds(frame * frameWidth, 0, frameWidth, glyph_->Height());
}

void TButtonGlyph::Draw(TCanvas& canvas, const TRect& rect, const std::string& caption, TButtonLayout layout,
                        int margin, int spacing, TButtonState state) const {
    // With no glyph the frame is empty, and with either part missing the gap drops out too, so a
    // lone picture or a lone caption is placed by itself.
    const TRect frame = glyph_->Empty() ? TRect{} : FrameRect(state);
    const std::string shown = StripHotkey(caption);
    const TSize text = shown.empty() ? TSize{} : canvas.TextExtent(shown);
    const int gap = frame.IsEmpty() || shown.empty() ? 0 : spacing;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    // total is the content's length along the layout axis. For a left layout with a 16-wide frame,
    // gap 4 and 40-wide text, it is 60.
    const int total = horizontal ? frame.Width() + gap + text.cx : frame.Height() + gap + text.cy;
    const int extent = horizontal ? rect.Width() : rect.Height();
    // A Margin of -1 centres the content: in an 80-wide rectangle, (80-60)/2 puts the start at 10.
    // Any other Margin starts the content that many pixels from the leading edge.
    const int start = margin < 0 ? (extent - total) / 2 : margin;
    const bool glyphFirst = layout == blGlyphLeft || layout == blGlyphTop;
    // When the glyph comes after the text it starts past the text and the gap: 10 + 40 + 4 = 54,
    // while the text starts at 10.
    const int glyphAt = glyphFirst ? start : start + (horizontal ? text.cx : text.cy) + gap;
    const int textAt = glyphFirst ? start + (horizontal ? frame.Width() : frame.Height()) + gap : start;
    // Across the layout axis, the picture and the caption are each centred on their own.
    TPoint glyphPoint = horizontal ? TPoint{rect.Left + glyphAt, rect.Top + (rect.Height() - frame.Height()) / 2}
                                   : TPoint{rect.Left + (rect.Width() - frame.Width()) / 2, rect.Top + glyphAt};
    TPoint textPoint = horizontal ? TPoint{rect.Left + textAt, rect.Top + (rect.Height() - text.cy) / 2}
                                  : TPoint{rect.Left + (rect.Width() - text.cx) / 2, rect.Top + textAt};
    // Pressed looks shift both the picture and the caption one pixel right and down.
    if (state == bsDown || state == bsExclusive) {
        glyphPoint = {glyphPoint.X + 1, glyphPoint.Y + 1};
        textPoint = {textPoint.X + 1, textPoint.Y + 1};
    }
    if (!frame.IsEmpty()) {
        // Only the state's frame is copied into a bitmap of its own, so the glyph's transparent
        // colour applies when it is drawn.
        TBitmap picture(frame.Width(), frame.Height());
        picture.Canvas().CopyRect({0, 0, frame.Width(), frame.Height()}, *glyph_, frame);
        picture.SetTransparent(true);
        picture.SetTransparentColor(glyph_->TransparentColor());
        canvas.Draw(glyphPoint.X, glyphPoint.Y, picture);
    }
    if (shown.empty()) return;
    // The clear brush leaves the button face behind the text. Disabled text is grey whatever font
    // colour the caller set.
    canvas.Brush().SetStyle(bsClear);
    if (state == bsDisabled) canvas.Font().SetColor(clGrayText);
    canvas.TextOut(textPoint.X, textPoint.Y, shown);
}

// ---- TBitBtn -------------------------------------------------------------------------------------

const TClassInfo& TBitBtn::StaticClass() {
    // Registers the published properties with their getters and setters under TButton's class
    // info.
    static const TClassInfo info = TClassInfo::Define<TBitBtn>(
        "TBitBtn", &TButton::StaticClass(), [](TPropertyTable<TBitBtn>& p) {
            p.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
            p.Property("Kind", &TBitBtn::Kind, &TBitBtn::SetKind);
            p.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout);
            p.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin);
            p.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs);
            p.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing);
        });
    return info;
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(TBitmap* glyph) {
    glyph_.SetGlyph(glyph);
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int count) {
    glyph_.SetNumGlyphs(count);
    Invalidate();
}

TBitBtnKind TBitBtn::Kind() const {
    // A set kind reads as bkCustom as soon as Default, Cancel or ModalResult differs from its
    // Kinds row; the caption is not compared.
    if (kind_ == bkCustom) return bkCustom;
    const KindInfo& info = Kinds[kind_];
    const bool changed =
        info.isDefault != Default() || info.isCancel != Cancel() || info.result != ModalResult();
    return changed ? bkCustom : kind_;
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    // kind_ is stored even for bkCustom, which changes nothing else. Every other kind overwrites
    // the caption, modal result, default and cancel.
    kind_ = kind;
    if (kind == bkCustom) return;
    const KindInfo& info = Kinds[kind];
    SetCaption(info.caption);
    SetModalResult(info.result);
    SetDefault(info.isDefault);
    SetCancel(info.isCancel);
}

void TBitBtn::Click() {
    // The form is closed, and TButton::Click skipped, only while Kind still reads bkClose and a
    // parent form exists; otherwise the click runs as usual.
    if (Kind() == bkClose) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.FillRect(client);
    // The frame is black on the default button and shadow-coloured otherwise.
    canvas.Brush().SetColor(Default() ? clBlack : clBtnShadow);
    canvas.FrameRect(client);
    canvas.Font().SetColor(Font()->Color());
    // The bitmap button draws only its up or disabled frame here, never a down frame.
    glyph_.Draw(canvas, client.Inflate(-2, -2), Caption(), layout_, margin_, spacing_, Enabled() ? bsUp : bsDisabled);
}

// ---- TSpeedButton ---------------------------------------------------------------------------------

const TClassInfo& TSpeedButton::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TSpeedButton>(
        "TSpeedButton", &TGraphicControl::StaticClass(), [](TPropertyTable<TSpeedButton>& p) {
            p.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp);
            p.Property("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
            p.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown);
            p.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat);
            p.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
            p.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex);
            p.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout);
            p.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin);
            p.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs);
            p.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing);
            p.Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent);
        });
    return info;
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    // Default size is 23x22.
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetGlyph(TBitmap* glyph) {
    glyph_.SetGlyph(glyph);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int count) {
    glyph_.SetNumGlyphs(count);
    Invalidate();
}

// The result holds the other speed buttons on the same parent with the same GroupIndex. An
// unparented or ungrouped button gets an empty list.
std::vector<TSpeedButton*> TSpeedButton::GroupMembers() const {
    std::vector<TSpeedButton*> members;
    if (!Parent() || groupIndex_ == 0) return members;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* button = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        if (button && button != this && button->groupIndex_ == groupIndex_) members.push_back(button);
    }
    return members;
}

void TSpeedButton::SetGroupIndex(int index) {
    if (index == groupIndex_) return;
    groupIndex_ = index;
    // Leaving the group (index 0) forces the button up.
    if (groupIndex_ == 0) {
        down_ = false;
    } else {
        // The group's AllowAllUp and its one button down carry over.
        for (TSpeedButton* member : GroupMembers()) {
            // AllowAllUp is copied from each member in turn; all members share it, so any one of
            // them gives the group's value.
            allowAllUp_ = member->allowAllUp_;
            // If this button arrives down, every member that was down goes up, so at most one
            // button of the group stays down.
            if (!down_ || !member->down_) continue;
            member->down_ = false;
            member->Invalidate();
        }
    }
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool allow) {
    allowAllUp_ = allow;
    // The setting is pushed to every member so the whole group keeps one AllowAllUp.
    for (TSpeedButton* member : GroupMembers()) member->allowAllUp_ = allow;
}

void TSpeedButton::SetDown(bool down) {
    // An ungrouped button is forced up.
    if (groupIndex_ == 0) down = false;
    if (down == down_) return;
    // Without AllowAllUp, a down button is not put up by this call; it comes up only when another
    // member goes down.
    if (!down && !allowAllUp_) return;
    down_ = down;
    // Going down puts up whichever member was down before.
    if (down_) {
        for (TSpeedButton* member : GroupMembers()) {
            if (!member->down_) continue;
            member->down_ = false;
            member->Invalidate();
        }
    }
    Invalidate();
}

TButtonState TSpeedButton::State() const {
    if (!Enabled()) return bsDisabled;
    // A down speed button draws its exclusive frame, not the bsDown frame.
    if (down_) return bsExclusive;
    return bsUp;
}

void TSpeedButton::Click() {
    // In a group, a click toggles through SetDown, so without AllowAllUp a click on the down
    // button leaves it down. OnClick fires either way.
    if (groupIndex_ != 0) SetDown(!down_);
    TGraphicControl::Click();
}

void TSpeedButton::Paint(TCanvas& canvas) {
    const TRect client = ClientRect();
    // A transparent button fills its background only when down. A flat one draws its frame only
    // when down, in the shadow colour.
    if (!transparent_ || down_) canvas.FillRect(client);
    if (!flat_ || down_) {
        canvas.Brush().SetColor(down_ ? clBtnShadow : clBtnHighlight);
        canvas.FrameRect(client);
    }
    canvas.Font().SetColor(Font()->Color());
    glyph_.Draw(canvas, client.Inflate(-1, -1), Caption(), layout_, margin_, spacing_, State());
}

}  // namespace vcl
