#pragma once
// TGSpeedButton: a speed button whose picture comes by number from the glyph
// library instead of being stored with the form.

#include "platform/vcl/Buttons.h"

#include <functional>

// Where numbered glyphs come from: the glyph library unless replaced.
struct TGlyphLibrary {
    // The highest picture number.
    std::function<int()> GetMaxBmpID;
    // Puts picture `index` into the bitmap; true on success.
    std::function<bool(vcl::TBitmap*, int)> LoadBmp;
};

// The glyph source in use.
const TGlyphLibrary& GlyphLibrary();
// Replaces the glyph source; a source with either function empty restores the glyph library.
void SetGlyphLibrary(TGlyphLibrary library);

class TGSpeedButton : public vcl::TSpeedButton {
public:
    explicit TGSpeedButton(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // The number of the picture in the glyph library; 0 means none. Writing
    // a new number loads that picture (see SetGlyphIndex).
    int GlyphIndex() const { return glyphIndex_; }
    // Stores the number and shows it as caption; a picture of the library
    // replaces the caption, a number out of range empties the picture, and a
    // failing load keeps the number as caption. An error while loading shows
    // the error box "读取 BMP 发生错误".
    void SetGlyphIndex(int index);
    // Kept with the button for the form's use.
    int HintIndex() const { return hintIndex_; }
    void SetHintIndex(int index) { hintIndex_ = index; }

private:
    void LoadGlyph(int index);

    int glyphIndex_ = 0;
    int hintIndex_ = 0;
};
