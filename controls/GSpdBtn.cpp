/*
 * Chooses where numbered button pictures come from and loads them. A replaceable TGlyphLibrary,
 * built on first use from the glyph resource library, answers GetMaxBmpID and LoadBmp.
 * TGSpeedButton's SetGlyphIndex goes through LoadGlyph to turn a number into a glyph, a frame
 * count and a caption.
 */
#include "controls/GSpdBtn.h"

#include "platform/vcl/Dialogs.h"
#include "suite/libs/GlyphRes/GlyphRes.h"

#include <string>

namespace {

TGlyphLibrary GlyphResLibrary() {
    return {[] { return GetMaxBmpID(); }, [](vcl::TBitmap* bitmap, int index) { return LoadBmp(bitmap, index); }};
}

TGlyphLibrary& CurrentLibrary() {
    // A function-local static, built on the first call and shared by every button.
    static TGlyphLibrary library = GlyphResLibrary();
    return library;
}

}  // namespace

const TGlyphLibrary& GlyphLibrary() {
    return CurrentLibrary();
}

void SetGlyphLibrary(TGlyphLibrary library) {
    const bool complete = library.GetMaxBmpID && library.LoadBmp;
    // A source with either function empty is not stored; the glyph resource library is restored in
    // its place.
    CurrentLibrary() = complete ? std::move(library) : GlyphResLibrary();
}

// ---- TGSpeedButton ---------------------------------------------------------------------------

const vcl::TClassInfo& TGSpeedButton::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TGSpeedButton>(
        "TGSpeedButton", &vcl::TSpeedButton::StaticClass(), [](vcl::TPropertyTable<TGSpeedButton>& p) {
            p.Property("GlyphIndex", &TGSpeedButton::GlyphIndex, &TGSpeedButton::SetGlyphIndex);
            p.Property("HintIndex", &TGSpeedButton::HintIndex, &TGSpeedButton::SetHintIndex);
        });
    return info;
}

TGSpeedButton::TGSpeedButton(vcl::TComponent* owner) : TSpeedButton(owner) {}

void TGSpeedButton::SetGlyphIndex(int index) {
    if (index == glyphIndex_) return;
    glyphIndex_ = index;
    // The number shows as the caption until LoadGlyph succeeds, and a std::exception from loading
    // leaves it there.
    SetCaption(std::to_string(index));
    try {
        LoadGlyph(index);
    } catch (const std::exception&) {
        vcl::MessageDlg("读取 BMP 发生错误", vcl::mtError, {vcl::mbOK});
    }
}

// The caption keeps the number unless the picture arrives; the picture of
// an earlier number never stays behind.
void TGSpeedButton::LoadGlyph(int index) {
    const TGlyphLibrary& library = GlyphLibrary();
    vcl::TBitmap picture;
    // Short-circuit evaluation calls LoadBmp only for numbers 1 to GetMaxBmpID; 0 and out-of-range
    // numbers just clear the glyph.
    const bool loaded = index > 0 && index <= library.GetMaxBmpID() && library.LoadBmp(&picture, index);
    if (!loaded || picture.Empty()) {
        SetGlyph(nullptr);
        return;
    }
    SetGlyph(&picture);
    // There is one frame per height-wide square, so 64 x 16 gives 4 frames.
    SetNumGlyphs(picture.Width() / picture.Height());
    SetCaption("");
}
