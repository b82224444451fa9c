#pragma once
// Colours, fonts, pens, brushes, bitmaps and the canvas that draws on them.
// A bitmap is an array of 24-bit pixels (or black-and-white ones). Text
// metrics come from the UI driver: headless they follow a fixed rule, so
// layouts can be tested to the pixel; a real-window driver measures with the
// real font. Drawn text is recorded as text runs on the canvas.

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// ---- Colours ------------------------------------------------------------------

// A colour: 0x00BBGGRR for an RGB value, or 0x80000000 plus the index of a
// system colour, or clNone / clDefault.
enum TColor : std::int32_t {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clLtGray = 0xC0C0C0,
    clDkGray = 0x808080,
    clWhite = 0xFFFFFF,
    clMoneyGreen = 0xC0DCC0,
    clSkyBlue = 0xF0CAA6,
    clCream = 0xF0FBFF,
    clMedGray = 0xA4A0A0,

    clScrollBar = static_cast<std::int32_t>(0x80000000),
    clBackground = static_cast<std::int32_t>(0x80000001),
    clActiveCaption = static_cast<std::int32_t>(0x80000002),
    clInactiveCaption = static_cast<std::int32_t>(0x80000003),
    clMenu = static_cast<std::int32_t>(0x80000004),
    clWindow = static_cast<std::int32_t>(0x80000005),
    clWindowFrame = static_cast<std::int32_t>(0x80000006),
    clMenuText = static_cast<std::int32_t>(0x80000007),
    clWindowText = static_cast<std::int32_t>(0x80000008),
    clCaptionText = static_cast<std::int32_t>(0x80000009),
    clActiveBorder = static_cast<std::int32_t>(0x8000000A),
    clInactiveBorder = static_cast<std::int32_t>(0x8000000B),
    clAppWorkSpace = static_cast<std::int32_t>(0x8000000C),
    clHighlight = static_cast<std::int32_t>(0x8000000D),
    clHighlightText = static_cast<std::int32_t>(0x8000000E),
    clBtnFace = static_cast<std::int32_t>(0x8000000F),
    clBtnShadow = static_cast<std::int32_t>(0x80000010),
    clGrayText = static_cast<std::int32_t>(0x80000011),
    clBtnText = static_cast<std::int32_t>(0x80000012),
    clInactiveCaptionText = static_cast<std::int32_t>(0x80000013),
    clBtnHighlight = static_cast<std::int32_t>(0x80000014),
    cl3DDkShadow = static_cast<std::int32_t>(0x80000015),
    cl3DLight = static_cast<std::int32_t>(0x80000016),
    clInfoText = static_cast<std::int32_t>(0x80000017),
    clInfoBk = static_cast<std::int32_t>(0x80000018),

    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};
template <> const TTypeInfo& TTypeInfoOf<TColor>::Get();

constexpr TColor RGB(int red, int green, int blue) {
    return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(TColor color) { return color & 0xFF; }
constexpr int GetGValue(TColor color) { return (color >> 8) & 0xFF; }
constexpr int GetBValue(TColor color) { return (color >> 16) & 0xFF; }

// The RGB value of a colour; system colours resolve through a fixed headless
// palette (button face silver, highlight white, shadow grey, window text black...).
TColor ColorToRGB(TColor color);
// "clRed", or "$00BBGGRR" for a colour without identifier.
std::string ColorToString(TColor color);
// An identifier or a number ("$00AFFFFF", "0xAFFFFF", decimal); raises
// rtl::EConvertError for anything else.
TColor StringToColor(std::string_view text);
bool ColorToIdent(TColor color, std::string& ident);
bool IdentToColor(std::string_view ident, TColor& color);

// ---- Character sets ---------------------------------------------------------------

enum TFontCharset : std::uint8_t {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    JOHAB_CHARSET = 130,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255,
};
template <> const TTypeInfo& TTypeInfoOf<TFontCharset>::Get();

bool CharsetToIdent(TFontCharset charset, std::string& ident);
bool IdentToCharset(std::string_view ident, TFontCharset& charset);

// ---- Fonts, pens and brushes ---------------------------------------------------------

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
template <> const TTypeInfo& TTypeInfoOf<TFontStyle>::Get();
template <> const TTypeInfo& TTypeInfoOf<TFontStyles>::Get();

enum TFontPitch { fpDefault, fpVariable, fpFixed };
template <> const TTypeInfo& TTypeInfoOf<TFontPitch>::Get();

// The base of fonts, pens and brushes: a persistent object that announces
// every change through OnChange.
class TGraphicsObject : public TPersistent {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TNotifyEvent OnChange;

protected:
    void Changed();
};

// Screen resolution of the headless model; font sizes in points convert to
// pixel heights at this resolution.
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
public:
    TFont();

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);
    // Negative: the character height in pixels; positive: the cell height.
    int Height() const { return height_; }
    void SetHeight(int height);
    // The size in points, from and to Height at ScreenPixelsPerInch.
    int Size() const;
    void SetSize(int points);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);

    // The height of a line of text in pixels (the absolute value of Height).
    int PixelHeight() const { return height_ < 0 ? -height_ : height_; }

    void Assign(const TPersistent* source) override;
    bool SameAs(const TFont& other) const;

private:
    std::string name_;
    int height_;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    TFontStyles style_;
    TFontPitch pitch_ = fpDefault;
};

// The face and height new fonts start with.
extern const char* const DefaultFontName;
constexpr int DefaultFontHeight = -11;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
template <> const TTypeInfo& TTypeInfoOf<TPenStyle>::Get();

class TPen : public TGraphicsObject {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    void Assign(const TPersistent* source) override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
template <> const TTypeInfo& TTypeInfoOf<TBrushStyle>::Get();

class TBrush : public TGraphicsObject {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    void Assign(const TPersistent* source) override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// ---- Text metrics -------------------------------------------------------------------

struct TSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

// The size of one line of text in the font, as the UI driver in use measures
// it (see TUIDriver::TextExtent).
TSize TextExtent(const TFont& font, std::string_view text);
// The height of a line of text in the font, as the UI driver measures it.
int LineHeight(const TFont& font);

// ---- Bitmaps -------------------------------------------------------------------------

enum TPixelFormat { pf1bit, pf24bit };
enum TTransparentMode { tmAuto, tmFixed };

class TCanvas;

// A bitmap of 24-bit pixels, or of black-and-white pixels when monochrome.
// New pixels are white. A monochrome bitmap keeps white pixels white and
// stores every other colour as black.
class TBitmap : public TPersistent {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Resizing keeps the pixels that stay inside; new ones are white.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    bool Empty() const { return width_ == 0 || height_ == 0; }

    TPixelFormat PixelFormat() const { return monochrome_ ? pf1bit : pf24bit; }
    void SetPixelFormat(TPixelFormat format) { SetMonochrome(format == pf1bit); }
    bool Monochrome() const { return monochrome_; }
    void SetMonochrome(bool monochrome);

    // Pixels outside the bitmap read as clNone and ignore writes.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // Drawn with the transparent colour left out (see TCanvas::Draw).
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent) { transparent_ = transparent; }
    // tmAuto: the bottom-left pixel; tmFixed: the colour set (setting it switches to tmFixed).
    TColor TransparentColor() const;
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

    // Turns the bitmap into a monochrome mask: white where the pixel has the
    // colour, black everywhere else.
    void Mask(TColor color);

    TCanvas& Canvas();
    void Assign(const TPersistent* source) override;
    bool SamePixels(const TBitmap& other) const;

private:
    std::size_t IndexOf(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    std::uint32_t Store(TColor color) const;

    int width_ = 0;
    int height_ = 0;
    bool monochrome_ = false;
    bool transparent_ = false;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clDefault;
    std::vector<std::uint32_t> pixels_;
    std::unique_ptr<TCanvas> canvas_;
};

// ---- Canvas ---------------------------------------------------------------------------

// Raster operations (ternary codes of destination, source and pattern = brush).
using TCopyMode = std::uint32_t;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmWhiteness = 0x00FF0062;
// Where the source is white the brush is drawn, elsewhere the destination
// stays: with a mask whose set pixels are white, this embosses the mask's
// shape in the brush colour (disabled button images).
constexpr TCopyMode ROP_DSPDxax = 0x00E20746;

enum TTextFormats { tfCenter, tfRight, tfVerticalCenter, tfBottom, tfSingleLine };
using TTextFormat = TSet<TTextFormats>;

// One piece of text drawn on a canvas, as the headless canvas records it.
struct TTextRun {
    int X = 0;
    int Y = 0;
    std::string Text;
    TColor Color = clBlack;
    std::string FontName;
    int FontHeight = 0;
    TFontStyles Style;
    TRect Clip;
    // The control that drew it (its name, or its class name when it has none).
    std::string Control;
};

// Draws on a bitmap. Coordinates are relative to the origin (MoveOrigin) and
// every drawing is clipped to the clip rectangle and the bitmap.
class TCanvas : public TPersistent {
public:
    explicit TCanvas(TBitmap& target);
    ~TCanvas() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TFont& Font() { return font_; }
    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    // The colours a monochrome source takes when copied onto colour pixels:
    // black becomes the text colour, white the background colour.
    TColor TextColor() const { return textColor_; }
    void SetTextColor(TColor color) { textColor_ = color; }
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor color) { bkColor_ = color; }

    // Shifts the coordinate origin by (dx, dy) and returns the previous origin.
    TPoint MoveOrigin(int dx, int dy);
    void SetOrigin(TPoint origin) { origin_ = origin; }
    TPoint Origin() const { return origin_; }
    // The clip rectangle in canvas coordinates.
    TRect ClipRect() const;
    void SetClipRect(const TRect& rect);
    void ResetClip();

    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    // Filled with the brush (nothing with bsClear).
    void FillRect(const TRect& rect);
    // One-pixel frame in the brush colour.
    void FrameRect(const TRect& rect);
    // Outline with the pen, inside filled with the brush.
    void Rectangle(const TRect& rect);
    void Rectangle(int left, int top, int right, int bottom) { Rectangle(TRect{left, top, right, bottom}); }
    void Ellipse(const TRect& rect);
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    // A line with the pen up to, not including, (x, y).
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    // Inverts every other pixel of the rectangle's border (drawing it twice removes it).
    void DrawFocusRect(const TRect& rect);

    TSize TextExtent(std::string_view text) const { return vcl::TextExtent(font_, text); }
    int TextWidth(std::string_view text) const { return TextExtent(text).cx; }
    int TextHeight(std::string_view text) const { return TextExtent(text).cy; }
    // Text at (x, y): the background behind it is filled with the brush
    // unless the brush is clear; the run is recorded in TextRuns().
    void TextOut(int x, int y, std::string_view text);
    // The same, clipped to the rectangle.
    void TextRect(const TRect& rect, int x, int y, std::string_view text);
    // One line of text placed in the rectangle by the format (left and top
    // unless tfCenter / tfRight and tfVerticalCenter / tfBottom), clipped to it.
    void DrawText(const TRect& rect, std::string_view text, TTextFormat format);
    const std::vector<TTextRun>& TextRuns() const { return textRuns_; }
    void ClearTextRuns() { textRuns_.clear(); }
    // The control whose painting the canvas records now; text runs carry it.
    const std::string& ControlName() const { return controlName_; }
    void SetControlName(std::string name) { controlName_ = std::move(name); }

    // The bitmap at (x, y); a transparent bitmap leaves its transparent colour out.
    void Draw(int x, int y, const TBitmap& bitmap);
    // Copies a rectangle of the source into the destination rectangle of the
    // same size with CopyMode.
    void CopyRect(const TRect& destination, const TBitmap& source, const TRect& sourceRect);
    // Combines width x height pixels of the source at (sx, sy) with the
    // destination at (x, y) and the brush by a ternary raster operation.
    void BitBlt(int x, int y, int width, int height, const TBitmap& source, int sx, int sy, TCopyMode rop);

private:
    bool Inside(int x, int y) const;
    void Plot(int x, int y, TColor color);
    void FillClipped(const TRect& rect, TColor color);
    void RecordText(int x, int y, std::string_view text, const TRect& clip);

    TBitmap& target_;
    TFont font_;
    TBrush brush_;
    TPen pen_;
    TCopyMode copyMode_ = cmSrcCopy;
    TColor textColor_ = clBlack;
    TColor bkColor_ = clWhite;
    TPoint origin_;
    TPoint penPos_;
    bool clipped_ = false;
    TRect clip_;
    std::vector<TTextRun> textRuns_;
    std::string controlName_;
};

}  // namespace vcl
