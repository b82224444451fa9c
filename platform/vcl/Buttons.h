#pragma once
// Buttons with pictures: the bitmap button (a push button with a glyph and
// standard kinds such as OK and Cancel) and the speed button (a flat tool
// button that can stay down, alone or as one of a group).

#include "platform/vcl/StdCtrls.h"

#include <memory>

namespace vcl {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
template <> const TTypeInfo& TTypeInfoOf<TButtonLayout>::Get();
// The look a button's picture is drawn in; each has its frame in the glyph.
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
template <> const TTypeInfo& TTypeInfoOf<TButtonState>::Get();
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
template <> const TTypeInfo& TTypeInfoOf<TBitBtnKind>::Get();

// The picture of a button: a strip of NumGlyphs frames of equal width, for
// the states up, disabled, down and exclusive in that order. A state without
// its own frame is drawn with the first.
class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();

    TBitmap* Glyph() const { return glyph_.get(); }
    // Copies the picture; when its width is a multiple of its height (up to
    // four times), that multiple becomes the number of frames.
    void SetGlyph(const TBitmap* glyph);
    int NumGlyphs() const { return numGlyphs_; }
    // Clamped to 1..4.
    void SetNumGlyphs(int count);

    // The frame of the state within the glyph.
    TRect FrameRect(TButtonState state) const;
    // The glyph and caption placed in the rectangle by the layout; Margin -1
    // centres them, Spacing is the gap between picture and caption.
    void Draw(TCanvas& canvas, const TRect& rect, const std::string& caption, TButtonLayout layout, int margin,
              int spacing, TButtonState state) const;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
};

// A push button with a picture. A Kind other than bkCustom gives the button
// the caption, modal result, and default or cancel role of that kind; once
// one of these is changed the kind reads as bkCustom. bkClose closes the
// form instead of raising OnClick.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TBitmap* Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(TBitmap* glyph);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int count);
    TBitBtnKind Kind() const;
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout) { layout_ = layout; Invalidate(); }
    int Margin() const { return margin_; }
    void SetMargin(int margin) { margin_ = std::max(-1, margin); Invalidate(); }
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing) { spacing_ = spacing; Invalidate(); }

    void Click() override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TButtonGlyph glyph_;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
};

// A button drawn on its parent, without focus. With GroupIndex 0 it only
// clicks; with a GroupIndex it stays down when clicked, and the other speed
// buttons of its parent with that GroupIndex come up; with AllowAllUp (shared
// by the group) a click on the button that is down brings it up again.
class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TBitmap* Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(TBitmap* glyph);
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int count);
    bool Flat() const { return flat_; }
    void SetFlat(bool flat) { flat_ = flat; Invalidate(); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow);
    // Always up with GroupIndex 0; a button may come up by code only with AllowAllUp.
    bool Down() const { return down_; }
    void SetDown(bool down);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout layout) { layout_ = layout; Invalidate(); }
    int Margin() const { return margin_; }
    void SetMargin(int margin) { margin_ = std::max(-1, margin); Invalidate(); }
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing) { spacing_ = spacing; Invalidate(); }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; Invalidate(); }

    // The look the button has now.
    TButtonState State() const;

    // The user's click: toggles within the group, then OnClick.
    void Click() override;

protected:
    void Paint(TCanvas& canvas) override;

private:
    std::vector<TSpeedButton*> GroupMembers() const;

    TButtonGlyph glyph_;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool transparent_ = true;
};

}  // namespace vcl
