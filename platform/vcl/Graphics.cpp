/*
 * Implements colour conversion, fonts, pens and brushes, a pixel bitmap and a canvas that draws
 * onto that bitmap in software. A colour is either a plain 24-bit value or, with its top bit set,
 * an index into a fixed system palette; the identifier tables serve both the string conversions
 * and the type info used for streaming. Font, pen and brush setters call Changed, which fires
 * OnChange. TBitmap holds one 24-bit value per pixel. TCanvas routes every drawn pixel through
 * Plot, which applies the canvas origin and clip. Text is not rasterised: the canvas records each
 * string as a text run, measured through the UI driver.
 */
#include "platform/vcl/Graphics.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/UIDriver.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vcl {

// ---- Colours ----------------------------------------------------------------------

namespace {

// Maps colour values to their identifiers; ColorToIdent, IdentToColor and the TColor type info all
// read it, so a colour without an entry is written as hex instead of a name.
constexpr TIdentMapEntry ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// The headless system palette, by system colour index (the classic grey look).
constexpr std::array<std::int32_t, 25> SystemPalette = {
    0xC0C0C0,  // scroll bar
    0x808000,  // background
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application work space
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3D dark shadow
    0xC0C0C0,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
};

// Plays the same role for character sets as ColorIdents does for colours: charset conversions and
// the TFontCharset type info read it.
constexpr TIdentMapEntry CharsetIdents[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

// Pixel values as a bitmap stores them; a monochrome bitmap keeps only these two, and new or grown
// areas start out White.
constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Black = 0x000000;

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    // The product is formed in 64 bits, so a * b cannot overflow int even when the quotient fits.
    const long long product = static_cast<long long>(a) * b;
    // Half the divisor is added in the direction of the product's sign before the truncating
    // division: MulDiv(3, 1, 2) is (3 + 1) / 2 = 2 and MulDiv(-3, 1, 2) is (-3 - 1) / 2 = -2.
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// Resolves system colours first, so the result has the same form as the stored pixels and can be
// compared with White, Black or a pixel directly.
std::uint32_t RgbOf(TColor color) {
    return static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
}

}  // namespace

template <>
const TTypeInfo& TTypeInfoOf<TColor>::Get() {
    static const TTypeInfo info = TTypeInfo::Integer("TColor", ColorIdents);
    return info;
}

// A set top bit marks a system colour whose low byte indexes SystemPalette: 0x80000005 resolves to
// SystemPalette[5]. A plain colour such as 0x00123456 comes back unchanged.
TColor ColorToRGB(TColor color) {
    const auto bits = static_cast<std::uint32_t>(color);
    if (bits & 0x80000000u) {
        const std::uint32_t index = bits & 0xFF;
        // An index of 25 or more has no palette entry; it falls through, and the value's low 24
        // bits are returned as they are.
        if (index < SystemPalette.size()) return static_cast<TColor>(SystemPalette[index]);
    }
    return static_cast<TColor>(bits & 0xFFFFFF);
}

bool ColorToIdent(TColor color, std::string& ident) {
    return IntToIdent(color, ident, ColorIdents);
}

// The colour is written only when the identifier is found, so the caller's value survives a failed
// lookup.
bool IdentToColor(std::string_view ident, TColor& color) {
    int value = 0;
    if (!IdentToInt(ident, value, ColorIdents)) return false;
    color = static_cast<TColor>(value);
    return true;
}

// Named colours come back as their identifier; any other value becomes "$" followed by an 8-digit
// hex number.
std::string ColorToString(TColor color) {
    std::string ident;
    if (ColorToIdent(color, ident)) return ident;
    return "$" + rtl::IntToHex(static_cast<std::int32_t>(color), 8);
}

// Surrounding spaces are trimmed, an identifier is tried before a number, and only text that is
// neither raises EConvertError, whose message quotes the text as it was passed in, untrimmed.
TColor StringToColor(std::string_view text) {
    TColor color = clNone;
    if (IdentToColor(rtl::Trim(text), color)) return color;
    int value = 0;
    if (!rtl::TryStrToInt(rtl::Trim(text), value))
        throw rtl::EConvertError("'" + std::string(text) + "' is not a valid colour");
    return static_cast<TColor>(value);
}

// ---- Character sets ----------------------------------------------------------------

template <>
const TTypeInfo& TTypeInfoOf<TFontCharset>::Get() {
    // TFontCharset is streamed as an integer whose named values come from CharsetIdents.
    static const TTypeInfo info = TTypeInfo::Integer("TFontCharset", CharsetIdents);
    return info;
}

bool CharsetToIdent(TFontCharset charset, std::string& ident) {
    return IntToIdent(charset, ident, CharsetIdents);
}

// As with IdentToColor, the charset is written only on success.
bool IdentToCharset(std::string_view ident, TFontCharset& charset) {
    int value = 0;
    if (!IdentToInt(ident, value, CharsetIdents)) return false;
    charset = static_cast<TFontCharset>(value);
    return true;
}

// ---- Fonts, pens and brushes ------------------------------------------------------------

template <>
const TTypeInfo& TTypeInfoOf<TFontStyle>::Get() {
    // The names are given by position, so their order must follow the declaration order of the
    // enumeration.
    static const TTypeInfo info =
        TTypeInfo::Enumeration("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TFontStyles>::Get() {
    // The set's element names come from the TFontStyle type info, so both stay in step.
    static const TTypeInfo info = TTypeInfo::Set("TFontStyles", TTypeInfoOf<TFontStyle>::Get());
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TFontPitch>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TPenStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TBrushStyle>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TBrushStyle",
        {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    return info;
}

const TClassInfo& TGraphicsObject::StaticClass() {
    static const TClassInfo info("TGraphicsObject", &TPersistent::StaticClass());
    return info;
}

// The one place graphics objects notify OnChange. The setters call it only after a value has
// really changed.
void TGraphicsObject::Changed() {
    OnChange(this);
}

const char* const DefaultFontName = "Tahoma";

// Each property pairs a getter with a setter, so values loaded by name pass through the setters
// and their change checks.
const TClassInfo& TFont::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TFont>(
        "TFont", &TGraphicsObject::StaticClass(), [](TPropertyTable<TFont>& p) {
            p.Property("Charset", &TFont::Charset, &TFont::SetCharset);
            p.Property("Color", &TFont::Color, &TFont::SetColor);
            p.Property("Height", &TFont::Height, &TFont::SetHeight);
            p.Property("Name", &TFont::Name, &TFont::SetName);
            p.Property("Pitch", &TFont::Pitch, &TFont::SetPitch);
            p.Property("Size", &TFont::Size, &TFont::SetSize);
            p.Property("Style", &TFont::Style, &TFont::SetStyle);
        });
    return info;
}

TFont::TFont() : name_(DefaultFontName), height_(DefaultFontHeight) {}

// An empty name is ignored, so a font created with DefaultFontName never ends up without a name.
void TFont::SetName(const std::string& name) {
    if (name == name_ || name.empty()) return;
    name_ = name;
    Changed();
}

// Height is in pixels; Size treats a negative height as the character height, so positive heights
// give negative sizes.
void TFont::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

// With ScreenPixelsPerInch at 96, a height of -11 gives -MulDiv(-11, 72, 96) = 8 points. The
// rounding is why sizes survive a round trip: SetSize(9) stores -12, and -12 reads back as 9.
int TFont::Size() const {
    return -MulDiv(height_, 72, ScreenPixelsPerInch);
}

// Goes through SetHeight so the equality check and the single Changed happen there.
void TFont::SetSize(int points) {
    SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72));
}

// Each setter returns early on an equal value, so listeners hear only real changes.
void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Changed();
}

// All six stored fields must match; the change check in Assign uses this.
bool TFont::SameAs(const TFont& other) const {
    return name_ == other.name_ && height_ == other.height_ && charset_ == other.charset_ &&
           color_ == other.color_ && style_ == other.style_ && pitch_ == other.pitch_;
}

// An equal font leaves everything alone. Otherwise the fields are copied directly instead of
// through the setters, so one Changed fires rather than up to six.
void TFont::Assign(const TPersistent* source) {
    const auto* font = dynamic_cast<const TFont*>(source);
    if (!font) {
        TPersistent::Assign(source);
        return;
    }
    if (SameAs(*font)) return;
    name_ = font->name_;
    height_ = font->height_;
    charset_ = font->charset_;
    color_ = font->color_;
    style_ = font->style_;
    pitch_ = font->pitch_;
    Changed();
}

const TClassInfo& TPen::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TPen>(
        "TPen", &TGraphicsObject::StaticClass(), [](TPropertyTable<TPen>& p) {
            p.Property("Color", &TPen::Color, &TPen::SetColor);
            p.Property("Style", &TPen::Style, &TPen::SetStyle);
            p.Property("Width", &TPen::Width, &TPen::SetWidth);
        });
    return info;
}

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

// Widths below 1 become 1 before the comparison, so SetWidth(0) on a pen of width 1 counts as no
// change.
void TPen::SetWidth(int width) {
    width = std::max(width, 1);
    if (width == width_) return;
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

// Unlike TFont::Assign, this notifies even when the source already matches.
void TPen::Assign(const TPersistent* source) {
    const auto* pen = dynamic_cast<const TPen*>(source);
    if (!pen) {
        TPersistent::Assign(source);
        return;
    }
    color_ = pen->color_;
    width_ = pen->width_;
    style_ = pen->style_;
    Changed();
}

const TClassInfo& TBrush::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TBrush>(
        "TBrush", &TGraphicsObject::StaticClass(), [](TPropertyTable<TBrush>& p) {
            p.Property("Color", &TBrush::Color, &TBrush::SetColor);
            p.Property("Style", &TBrush::Style, &TBrush::SetStyle);
        });
    return info;
}

// While the brush is clear, the early return is skipped: setting even the same colour makes the
// brush solid and fires Changed.
void TBrush::SetColor(TColor color) {
    if (color == color_ && style_ != bsClear) return;
    color_ = color;
    // Giving a clear brush a colour makes it solid.
    if (style_ == bsClear) style_ = bsSolid;
    Changed();
}

// Switching to bsClear keeps the colour, which SetColor can later bring back as a solid fill.
void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

// Copies the style directly, so a clear source yields a clear brush despite the rule in SetColor;
// Changed always fires.
void TBrush::Assign(const TPersistent* source) {
    const auto* brush = dynamic_cast<const TBrush*>(source);
    if (!brush) {
        TPersistent::Assign(source);
        return;
    }
    color_ = brush->color_;
    style_ = brush->style_;
    Changed();
}

// ---- Text metrics ------------------------------------------------------------------------

TSize TextExtent(const TFont& font, std::string_view text) {
    // Measurement belongs to the UI driver, so every layout built on these metrics depends on the
    // driver in use.
    return UIDriver().TextExtent(font, text);
}

// Measures empty text and uses its height, so the driver's extent for an empty string must carry
// the full line height.
int LineHeight(const TFont& font) {
    return TextExtent(font, {}).cy;
}

// ---- Bitmaps -------------------------------------------------------------------------------

const TClassInfo& TBitmap::StaticClass() {
    // TransparentColor is streamed through its setter, so loading a stored value also switches the
    // bitmap to the fixed transparency mode.
    static const TClassInfo info = TClassInfo::Define<TBitmap>(
        "TBitmap", &TPersistent::StaticClass(), [](TPropertyTable<TBitmap>& p) {
            p.Property("Height", &TBitmap::Height, &TBitmap::SetHeight);
            p.Property("Monochrome", &TBitmap::Monochrome, &TBitmap::SetMonochrome);
            p.Property("Transparent", &TBitmap::Transparent, &TBitmap::SetTransparent);
            p.Property("TransparentColor", &TBitmap::TransparentColor, &TBitmap::SetTransparentColor);
            p.Property("Width", &TBitmap::Width, &TBitmap::SetWidth);
        });
    return info;
}

TBitmap::TBitmap() = default;

// Goes through SetSize, so negative dimensions become 0.
TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

// Same-sized calls return before touching the pixels. Otherwise a new white buffer receives the
// overlap of old and new at the same coordinates: growing 2x2 to 3x3 keeps four pixels and adds
// five white ones, while shrinking crops the right and bottom.
void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    // The element count is computed in size_t, so width * height is not limited by int.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, White);
    for (int y = 0; y < std::min(height, height_); ++y) {
        for (int x = 0; x < std::min(width, width_); ++x) pixels[static_cast<std::size_t>(y) * width + x] = pixels_[IndexOf(x, y)];
    }
    // The dimensions are set after the swap, so they always describe the buffer in pixels_.
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
}

// In monochrome only exact white stays white; 0xFEFFFF, for example, is stored as black.
std::uint32_t TBitmap::Store(TColor color) const {
    const std::uint32_t rgb = RgbOf(color);
    if (!monochrome_) return rgb;
    return rgb == White ? White : Black;
}

// Turning monochrome on converts the existing pixels and cannot be undone; turning it off leaves
// the black and white pixels as they are.
void TBitmap::SetMonochrome(bool monochrome) {
    if (monochrome == monochrome_) return;
    monochrome_ = monochrome;
    if (monochrome) {
        for (std::uint32_t& pixel : pixels_) pixel = pixel == White ? White : Black;
    }
}

// Stored values are plain RGB, so a pixel never comes back as a system colour; coordinates outside
// the bitmap give clNone.
TColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
    return static_cast<TColor>(pixels_[IndexOf(x, y)]);
}

// Writes outside the bitmap are dropped without error.
void TBitmap::SetPixel(int x, int y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[IndexOf(x, y)] = Store(color);
}

// Unless the colour is fixed, the bottom-left pixel decides it: a 4x3 bitmap uses Pixel(0, 2). An
// empty bitmap gives clDefault.
TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == tmFixed) return transparentColor_;
    if (Empty()) return clDefault;
    return Pixel(0, height_ - 1);
}

// Setting a colour also fixes the mode, so the bottom-left pixel no longer decides.
void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    transparentMode_ = tmFixed;
}

// Pixels equal to the resolved colour become white and all others black, and the bitmap becomes
// monochrome without going through SetMonochrome.
void TBitmap::Mask(TColor color) {
    const std::uint32_t rgb = RgbOf(color);
    for (std::uint32_t& pixel : pixels_) pixel = pixel == rgb ? White : Black;
    monochrome_ = true;
}

// Created on first use and owned by the bitmap; every call returns the same canvas, which draws
// onto this bitmap.
TCanvas& TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
    return *canvas_;
}

// Only size and pixel values are compared; monochrome and transparency settings are ignored.
bool TBitmap::SamePixels(const TBitmap& other) const {
    return width_ == other.width_ && height_ == other.height_ && pixels_ == other.pixels_;
}

// A null source empties the bitmap and assigning to itself does nothing. The fields are copied
// directly; the existing canvas stays and still draws on this bitmap.
void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        SetSize(0, 0);
        return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (!bitmap) {
        TPersistent::Assign(source);
        return;
    }
    if (bitmap == this) return;
    width_ = bitmap->width_;
    height_ = bitmap->height_;
    pixels_ = bitmap->pixels_;
    monochrome_ = bitmap->monochrome_;
    transparent_ = bitmap->transparent_;
    transparentMode_ = bitmap->transparentMode_;
    transparentColor_ = bitmap->transparentColor_;
}

// ---- Canvas -------------------------------------------------------------------------------

namespace {

// A ternary raster operation on 24-bit colours: for every bit, the code's
// bit number (pattern * 4 + source * 2 + destination) of its operation index.
std::uint32_t Rop3(TCopyMode rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination) {
    // The operation index is bits 16 to 23 of the code. Index 0xCC sets bits 2, 3, 6 and 7,
    // exactly the combinations with the source bit, so the result is the source; index 0x66 gives
    // source XOR destination.
    const std::uint32_t index = (rop >> 16) & 0xFF;
    std::uint32_t result = 0;
    for (std::uint32_t combination = 0; combination < 8; ++combination) {
        if (!((index >> combination) & 1)) continue;
        // Each set bit of the index adds one term: the bitwise AND of the three inputs, each taken
        // as is or complemented, across all bits at once.
        const std::uint32_t p = (combination & 4) ? pattern : ~pattern;
        const std::uint32_t s = (combination & 2) ? source : ~source;
        const std::uint32_t d = (combination & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    // Complements set the upper byte as well, so it is masked off.
    return result & 0xFFFFFF;
}

// Whether a hatched brush covers the pixel.
bool HatchCovers(TBrushStyle style, int x, int y) {
    // The grid is tested in device coordinates, so hatches from separate fills line up: (3, 3) and
    // (11, 3) lie on the forward diagonal, (5, 3) on the backward one.
    const bool horizontal = y % 8 == 0;
    const bool vertical = x % 8 == 0;
    // Adding 8 before the second modulo keeps negative x - y on the grid, since % keeps the sign
    // of its left operand.
    const bool forward = ((x - y) % 8 + 8) % 8 == 0;
    const bool backward = (x + y) % 8 == 0;
    switch (style) {
    case bsHorizontal: return horizontal;
    case bsVertical: return vertical;
    case bsFDiagonal: return forward;
    case bsBDiagonal: return backward;
    case bsCross: return horizontal || vertical;
    case bsDiagCross: return forward || backward;
    case bsSolid: return true;
    case bsClear: return false;
    }
    return false;
}

// Whether a pen of the style draws the n-th pixel of a line.
bool PenCovers(TPenStyle style, int n) {
    // n counts pixels along the stroke: a dash is 6 on and 2 off; dash-dot adds a dot at 8 in a
    // period of 12; dash-dot-dot adds dots at 8 and 11 in a period of 14; psInsideFrame draws as
    // solid.
    switch (style) {
    case psDash: return n % 8 < 6;
    case psDot: return n % 2 == 0;
    case psDashDot: return n % 12 < 6 || n % 12 == 8;
    case psDashDotDot: return n % 14 < 6 || n % 14 == 8 || n % 14 == 11;
    case psClear: return false;
    case psSolid:
    case psInsideFrame: return true;
    }
    return true;
}

}  // namespace

const TClassInfo& TCanvas::StaticClass() {
    static const TClassInfo info("TCanvas", &TPersistent::StaticClass());
    return info;
}

// The canvas keeps a reference to its bitmap and starts with black text.
TCanvas::TCanvas(TBitmap& target) : target_(target) {
    font_.SetColor(clBlack);
}

TCanvas::~TCanvas() = default;

// Returns the origin as it was, so the caller can shift back by the same amount when done.
TPoint TCanvas::MoveOrigin(int dx, int dy) {
    const TPoint previous = origin_;
    origin_ = {origin_.X + dx, origin_.Y + dy};
    return previous;
}

// Returns logical coordinates: with origin (10, 5), no clip and a 100x50 bitmap, the result is
// (-10, -5, 90, 45).
TRect TCanvas::ClipRect() const {
    const TRect device = clipped_ ? clip_ : TRect{0, 0, target_.Width(), target_.Height()};
    return device.Offset(-origin_.X, -origin_.Y);
}

// The clip is stored in device coordinates and cut to the bitmap as it is now, so a later
// MoveOrigin changes where the clip lies in logical coordinates.
void TCanvas::SetClipRect(const TRect& rect) {
    clip_ = rect.Offset(origin_.X, origin_.Y).Intersect({0, 0, target_.Width(), target_.Height()});
    clipped_ = true;
}

void TCanvas::ResetClip() {
    clipped_ = false;
}

// The point is moved to device coordinates, then tested against the clip and the bitmap's bounds.
bool TCanvas::Inside(int x, int y) const {
    const TPoint device{x + origin_.X, y + origin_.Y};
    if (clipped_ && !clip_.Contains(device)) return false;
    return device.X >= 0 && device.Y >= 0 && device.X < target_.Width() && device.Y < target_.Height();
}

// Every drawing call ends here; points that fail Inside are dropped.
void TCanvas::Plot(int x, int y, TColor color) {
    if (Inside(x, y)) target_.SetPixel(x + origin_.X, y + origin_.Y, color);
}

// Reading ignores the clip; only points outside the bitmap give clNone.
TColor TCanvas::Pixel(int x, int y) const {
    return target_.Pixel(x + origin_.X, y + origin_.Y);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    Plot(x, y, color);
}

// The loop covers only the part inside the clip. A clear brush covers no pixel, so nothing is
// painted.
void TCanvas::FillClipped(const TRect& rect, TColor color) {
    const TRect area = rect.Intersect(ClipRect());
    for (int y = area.Top; y < area.Bottom; ++y) {
        for (int x = area.Left; x < area.Right; ++x) {
            if (HatchCovers(brush_.Style(), x + origin_.X, y + origin_.Y)) Plot(x, y, color);
        }
    }
}

void TCanvas::FillRect(const TRect& rect) {
    FillClipped(rect, brush_.Color());
}

// Draws a one-pixel frame in the brush colour, with no pen; the right and bottom edges are Right -
// 1 and Bottom - 1 because rectangles exclude those edges.
void TCanvas::FrameRect(const TRect& rect) {
    if (rect.IsEmpty()) return;
    for (int x = rect.Left; x < rect.Right; ++x) {
        Plot(x, rect.Top, brush_.Color());
        Plot(x, rect.Bottom - 1, brush_.Color());
    }
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        Plot(rect.Left, y, brush_.Color());
        Plot(rect.Right - 1, y, brush_.Color());
    }
}

void TCanvas::Rectangle(const TRect& rect) {
    if (rect.IsEmpty()) return;
    // A clear pen has no width here, so the brush fills the whole rectangle.
    const int pen = pen_.Style() == psClear ? 0 : pen_.Width();
    FillClipped(rect.Inflate(-pen, -pen), brush_.Color());
    int n = 0;
    // The pen is drawn as rings moving inward, up to half the smaller side: a 5x3 rectangle with
    // pen width 4 gets rings 0 and 1. n runs on across rings, so the dash pattern continues from
    // one ring to the next.
    for (int ring = 0; ring < pen && ring * 2 < std::min(rect.Width(), rect.Height()); ++ring) {
        const TRect r = rect.Inflate(-ring, -ring);
        for (int x = r.Left; x < r.Right; ++x, ++n) {
            if (!PenCovers(pen_.Style(), n)) continue;
            Plot(x, r.Top, pen_.Color());
            Plot(x, r.Bottom - 1, pen_.Color());
        }
        for (int y = r.Top; y < r.Bottom; ++y, ++n) {
            if (!PenCovers(pen_.Style(), n)) continue;
            Plot(r.Left, y, pen_.Color());
            Plot(r.Right - 1, y, pen_.Color());
        }
    }
}

// The outline is one pixel wide whatever the pen width; with a clear pen, edge pixels take the
// brush like the rest of the inside.
void TCanvas::Ellipse(const TRect& rect) {
    if (rect.IsEmpty()) return;
    // A pixel belongs to the ellipse when its centre lies inside; inside
    // pixels with a neighbour outside form the outline.
    const double cx = (rect.Left + rect.Right) / 2.0;
    const double cy = (rect.Top + rect.Bottom) / 2.0;
    const double rx = rect.Width() / 2.0;
    const double ry = rect.Height() / 2.0;
    auto inside = [&](int x, int y) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    const bool outline = pen_.Style() != psClear;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        for (int x = rect.Left; x < rect.Right; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && outline) Plot(x, y, pen_.Color());
            else if (brush_.Style() != bsClear && HatchCovers(brush_.Style(), x + origin_.X, y + origin_.Y))
                Plot(x, y, brush_.Color());
        }
    }
}

// Bresenham's line with an error term. The end point itself is not plotted: from (0, 0) to (3, 1)
// it plots (0, 0), (1, 0) and (2, 1), then stops. The pen position becomes the end point.
void TCanvas::LineTo(int x, int y) {
    int x0 = penPos_.X;
    int y0 = penPos_.Y;
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    for (int n = 0; x0 != x || y0 != y; ++n) {
        if (PenCovers(pen_.Style(), n)) {
            // Each covered step plots a square as wide as the pen, extending right and down from
            // the line pixel.
            for (int wy = 0; wy < pen_.Width(); ++wy) {
                for (int wx = 0; wx < pen_.Width(); ++wx) Plot(x0 + wx, y0 + wy, pen_.Color());
            }
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    penPos_ = {x, y};
}

// Inverts every second pixel of the outline, so drawing the same rectangle again restores it.
void TCanvas::DrawFocusRect(const TRect& rect) {
    auto invert = [&](int x, int y) {
        if (Inside(x, y)) Plot(x, y, static_cast<TColor>(~static_cast<std::uint32_t>(Pixel(x, y)) & 0xFFFFFF));
    };
    for (int x = rect.Left; x < rect.Right; x += 2) {
        invert(x, rect.Top);
        // A rectangle one row high would otherwise invert its row twice and change nothing; the
        // side checks do the same for one column.
        if (rect.Bottom - 1 > rect.Top) invert(x, rect.Bottom - 1);
    }
    // Starts at Top + 2 to keep the two-pixel step from the top edge and skip the corners already
    // inverted.
    for (int y = rect.Top + 2; y < rect.Bottom - 1; y += 2) {
        invert(rect.Left, y);
        if (rect.Right - 1 > rect.Left) invert(rect.Right - 1, y);
    }
}

// No glyphs are drawn. Unless the brush is clear, the text's extent is filled inside the clip; the
// run keeps device coordinates, the font colour resolved to RGB, and the clip. The pen position
// moves to the end of the text.
void TCanvas::RecordText(int x, int y, std::string_view text, const TRect& clip) {
    const TSize extent = TextExtent(text);
    if (brush_.Style() != bsClear) FillClipped(Bounds(x, y, extent.cx, extent.cy).Intersect(clip), brush_.Color());
    TTextRun run;
    run.X = x + origin_.X;
    run.Y = y + origin_.Y;
    run.Text = std::string(text);
    run.Color = ColorToRGB(font_.Color());
    run.FontName = font_.Name();
    run.FontHeight = font_.Height();
    run.Style = font_.Style();
    run.Clip = clip.Offset(origin_.X, origin_.Y);
    run.Control = controlName_;
    textRuns_.push_back(std::move(run));
    penPos_ = {x + extent.cx, y};
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    RecordText(x, y, text, ClipRect());
}

void TCanvas::TextRect(const TRect& rect, int x, int y, std::string_view text) {
    RecordText(x, y, text, rect.Intersect(ClipRect()));
}

// Centre takes precedence over right, and vertical centre over bottom; the text is not wrapped.
// Width 100 and text width 40 give x = Left + 30 when centred, or Right - 40 when right-aligned.
void TCanvas::DrawText(const TRect& rect, std::string_view text, TTextFormat format) {
    const TSize extent = TextExtent(text);
    int x = rect.Left;
    if (format.Contains(tfCenter)) x = rect.Left + (rect.Width() - extent.cx) / 2;
    else if (format.Contains(tfRight)) x = rect.Right - extent.cx;
    int y = rect.Top;
    if (format.Contains(tfVerticalCenter)) y = rect.Top + (rect.Height() - extent.cy) / 2;
    else if (format.Contains(tfBottom)) y = rect.Bottom - extent.cy;
    TextRect(rect, x, y, text);
}

// Copies pixel by pixel with no raster operation. Pixels are RGB, so they compare directly with
// the resolved transparent colour, the bottom-left pixel unless it is fixed.
void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    const bool transparent = bitmap.Transparent();
    const TColor transparentColor = ColorToRGB(bitmap.TransparentColor());
    for (int sy = 0; sy < bitmap.Height(); ++sy) {
        for (int sx = 0; sx < bitmap.Width(); ++sx) {
            const TColor pixel = bitmap.Pixel(sx, sy);
            if (transparent && pixel == transparentColor) continue;
            Plot(x + sx, y + sy, pixel);
        }
    }
}

// Does not stretch: it copies the overlap of both sizes, so a 100x50 destination with a 40x80
// source rectangle copies 40x50.
void TCanvas::CopyRect(const TRect& destination, const TBitmap& source, const TRect& sourceRect) {
    BitBlt(destination.Left, destination.Top, std::min(destination.Width(), sourceRect.Width()),
           std::min(destination.Height(), sourceRect.Height()), source, sourceRect.Left, sourceRect.Top, copyMode_);
}

// The pattern is the brush colour, whatever its style. A monochrome source on a colour target is
// expanded: white becomes bkColor_ and black textColor_. Pixels outside the source or the clip are
// skipped, and each destination pixel is read before it is written.
void TCanvas::BitBlt(int x, int y, int width, int height, const TBitmap& source, int sx, int sy, TCopyMode rop) {
    const std::uint32_t pattern = RgbOf(brush_.Color());
    const std::uint32_t text = RgbOf(textColor_);
    const std::uint32_t background = RgbOf(bkColor_);
    const bool expandMonochrome = source.Monochrome() && !target_.Monochrome();
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            if (sx + i < 0 || sy + j < 0 || sx + i >= source.Width() || sy + j >= source.Height()) continue;
            if (!Inside(x + i, y + j)) continue;
            auto s = static_cast<std::uint32_t>(source.Pixel(sx + i, sy + j));
            if (expandMonochrome) s = s == White ? background : text;
            const auto d = static_cast<std::uint32_t>(Pixel(x + i, y + j));
            Plot(x + i, y + j, static_cast<TColor>(Rop3(rop, pattern, s, d)));
        }
    }
}

}  // namespace vcl
