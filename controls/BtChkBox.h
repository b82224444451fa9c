#pragma once
// TBitCheckBox: a check box drawn entirely by itself from three pictures, one
// per state. Writing Checked or State raises no OnClick; only the user's
// click (mouse or space bar) does.

#include "platform/vcl/StdCtrls.h"

#include <memory>

class TBitCheckBox : public vcl::TCustomControl {
public:
    explicit TBitCheckBox(vcl::TComponent* owner);
    ~TBitCheckBox() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // taRightJustify: picture at the left, caption right of it;
    // taLeftJustify: caption at the left, picture at the right edge.
    vcl::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(vcl::TAlignment alignment);
    // The user's cycle passes through grayed.
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool allow) { allowGrayed_ = allow; }
    bool Checked() const { return state_ == vcl::cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? vcl::cbChecked : vcl::cbUnchecked); }
    vcl::TCheckBoxState State() const { return state_; }
    void SetState(vcl::TCheckBoxState state);

    // The picture of each state. Writing copies the given picture, or reloads
    // the default one given nullptr; a picture whose width is a multiple of
    // its height gets that many frames (1 or 2).
    vcl::TBitmap* CheckedGlyph() const { return Face(vcl::cbChecked).glyph.get(); }
    void SetCheckedGlyph(vcl::TBitmap* glyph) { SetGlyph(vcl::cbChecked, glyph); }
    vcl::TBitmap* GrayedGlyph() const { return Face(vcl::cbGrayed).glyph.get(); }
    void SetGrayedGlyph(vcl::TBitmap* glyph) { SetGlyph(vcl::cbGrayed, glyph); }
    vcl::TBitmap* UncheckedGlyph() const { return Face(vcl::cbUnchecked).glyph.get(); }
    void SetUncheckedGlyph(vcl::TBitmap* glyph) { SetGlyph(vcl::cbUnchecked, glyph); }
    // Frames of each picture: frame 0 while enabled, frame 1 (when present)
    // while disabled; clamped to 1..2.
    int CheckedNumGlyphs() const { return Face(vcl::cbChecked).frames; }
    void SetCheckedNumGlyphs(int count) { SetNumGlyphs(vcl::cbChecked, count); }
    int GrayedNumGlyphs() const { return Face(vcl::cbGrayed).frames; }
    void SetGrayedNumGlyphs(int count) { SetNumGlyphs(vcl::cbGrayed, count); }
    int UncheckedNumGlyphs() const { return Face(vcl::cbUnchecked).frames; }
    void SetUncheckedNumGlyphs(int count) { SetNumGlyphs(vcl::cbUnchecked, count); }

    // The 3D look: a disabled caption gets an embossed highlight copy.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool ctl3D);

    // The state the user's cycle gives after the current one.
    vcl::TCheckBoxState NextState() const;
    // The user's click: the next state, then OnClick.
    void Click() override;
    // The caption's accelerator typed: focuses the box when it can take the
    // focus and, once focused, moves the state on without OnClick. True when
    // the character is the accelerator and the box took it.
    bool DialogChar(char32_t key);

    // Where the caption and the picture go in the client area.
    vcl::TRect TextRect() const;
    vcl::TPoint GlyphOrigin() const;

protected:
    void Paint(vcl::TCanvas& canvas) override;
    void KeyPress(char32_t& key) override;
    void TextChanged() override { Invalidate(); }
    void DoEnter() override;
    void DoExit() override;

private:
    struct TFace {
        std::unique_ptr<vcl::TBitmap> glyph;
        int frames = 1;
    };
    const TFace& Face(vcl::TCheckBoxState state) const { return faces_[state]; }
    void SetGlyph(vcl::TCheckBoxState state, const vcl::TBitmap* glyph);
    void SetNumGlyphs(vcl::TCheckBoxState state, int count);
    void PaintCaption(vcl::TCanvas& canvas, const vcl::TRect& textRect);
    void PaintGlyph(vcl::TCanvas& canvas);

    vcl::TAlignment alignment_ = vcl::taRightJustify;
    bool allowGrayed_ = false;
    vcl::TCheckBoxState state_ = vcl::cbUnchecked;
    bool ctl3D_ = true;
    TFace faces_[3];
};

// The default picture of a state ("UNCHECKED", "CHECKED", "GRAYED"): 19 x 14, one frame.
std::unique_ptr<vcl::TBitmap> DefaultCheckGlyph(vcl::TCheckBoxState state);
