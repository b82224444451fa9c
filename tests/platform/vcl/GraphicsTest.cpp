// Colours, fonts, text metrics, bitmaps and the canvas.

#include "VclTestSupport.h"

#include "platform/vcl/Graphics.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>

using namespace vcl;
using namespace vcltest;

namespace {

TEST(ColorTest, IdentifiersAndNumbersConvertBothWays) {
    EXPECT_EQ(ColorToString(clRed), "clRed");
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    // Named colours print by their identifier; any other value prints as $ and eight hex digits.
    EXPECT_EQ(ColorToString(static_cast<TColor>(0x123456)), "$00123456");
    // Identifiers are matched without regard to case. A $ prefix is read as hex; plain digits are
    // decimal, and 255 equals clRed. Unknown names raise EConvertError.
    EXPECT_EQ(StringToColor("clbtnhighlight"), clBtnHighlight);
    EXPECT_EQ(StringToColor("$00AFFFFF"), static_cast<TColor>(0xAFFFFF));
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_THROW(StringToColor("clPink"), rtl::EConvertError);
    // System colours such as clBtnFace resolve to fixed RGB values; plain colours pass through
    // unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), clSilver);
    EXPECT_EQ(ColorToRGB(clBtnShadow), clGray);
    EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clRed), clRed);
    // Red goes in the low byte, so 0x12, 0x34, 0x56 pack as 0x563412.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), static_cast<TColor>(0x563412));
}

TEST(FontTest, SizeAndHeightConvertAt96PixelsPerInch) {
    // Size is Height * 72 / 96 rounded, with the sign flipped: -11 gives 8.25 and so 8, and -13
    // gives 9.75 and so 10. A positive height gives a negative size.
    const std::pair<int, int> heightsAndSizes[] = {{-11, 8}, {-12, 9}, {-13, 10}, {-16, 12}, {13, -10}};
    TFont font;
    for (const auto& [height, size] : heightsAndSizes) {
        font.SetHeight(height);
        EXPECT_EQ(font.Size(), size) << height;
    }
    font.SetSize(9);
    // Going the other way, 9 * 96 / 72 = 12, stored as a negative height.
    EXPECT_EQ(font.Height(), -12);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
}

TEST(FontTest, ChangesAreAnnouncedOnlyWhenSomethingChanges) {
    TFont font;
    int changes = 0;
    font.OnChange = TNotifyEvent(&font, "count", [&](TObject*) { ++changes; });
    // Setting the same name, and then the same charset a second time, raise nothing. Only the
    // first charset change counts.
    font.SetName(font.Name());
    font.SetCharset(GB2312_CHARSET);
    font.SetCharset(GB2312_CHARSET);
    TFont copy;
    // Assigning into copy raises nothing on font, since only font has the handler. Assigning the
    // identical copy back changes nothing.
    copy.Assign(&font);
    font.Assign(&copy);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(copy.SameAs(font));
}

struct MetricCase {
    int height;
    TFontStyles style;
    const char* text;
    int width;
};

TEST(TextMetricsTest, WidthsFollowTheHeadlessRule) {
    // At height -13 each ASCII character is 7 wide and each CJK or fullwidth character 13, so "a中"
    // is 7 + 13 = 20. The tab adds nothing, bold "ab" gives 8 each, and at -12 the widths are 6
    // and 12.
    const MetricCase cases[] = {
        {-13, {}, "", 0},         {-13, {}, "abc", 21},      {-13, {}, "中文", 26},
        {-13, {}, "a中", 20},     {-13, {}, "ＡＢ", 26},     {-13, {}, "a\tb", 14},
        {-13, {fsBold}, "ab", 16}, {-12, {}, "a中", 18},      {15, {}, "a", 8},
        {-13, {}, "\xE4\xB8", 14},  // a broken sequence counts per byte
    };
    for (const MetricCase& c : cases) {
        SCOPED_TRACE(c.text);
        TFont font;
        font.SetHeight(c.height);
        font.SetStyle(c.style);
        // The extent's height is the font's pixel height for every case, including the empty
        // string.
        EXPECT_EQ(TextExtent(font, c.text), (TSize{c.width, font.PixelHeight()}));
    }
}

// ---- Bitmaps and the canvas --------------------------------------------------------------

// Rows of pixels as letters, e.g. {"FSH", "..."} with a legend.
std::unique_ptr<TBitmap> FromRows(const std::vector<std::string>& rows, const std::map<char, TColor>& legend) {
    // The width is taken from the first row. legend.at throws on a letter missing from the legend.
    auto bitmap = std::make_unique<TBitmap>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap->Height(); ++y) {
        for (int x = 0; x < bitmap->Width(); ++x) bitmap->SetPixel(x, y, legend.at(rows[y][x]));
    }
    return bitmap;
}

std::vector<std::string> ToRows(const TBitmap& bitmap, const std::map<char, TColor>& legend) {
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            // A pixel matching no legend colour shows as '?'. Colours are compared after
            // ColorToRGB, so system colours such as clBtnFace match their pixels.
            char letter = '?';
            for (const auto& [key, color] : legend) {
                // If two legend entries share a colour, the later key in map order wins.
                if (ColorToRGB(color) == bitmap.Pixel(x, y)) letter = key;
            }
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// The disabled look of a glyph: dark pixels, and light ones next to the
// transparent colour, embossed in highlight (offset by one) and shadow.
std::unique_ptr<TBitmap> DisabledImage(const TBitmap& glyph, TColor transparent) {
    auto result = std::make_unique<TBitmap>(glyph.Width(), glyph.Height());
    TBitmap& work = *result;
    // Starts from a copy filled with the transparent colour, so only marked pixels will differ
    // from it.
    work.Canvas().Brush().SetColor(transparent);
    work.Canvas().FillRect({0, 0, work.Width(), work.Height()});
    const TColor see = ColorToRGB(transparent);
    auto at = [&](int x, int y) {
        // Out-of-range reads return clNone. transparentAt then treats them as the pixel itself, so
        // the glyph's own edge does not count as an outline.
        if (x < 0 || y < 0 || x >= glyph.Width() || y >= glyph.Height()) return TColor(clNone);
        return glyph.Pixel(x, y);
    };
    for (int y = 0; y < glyph.Height(); ++y) {
        for (int x = 0; x < glyph.Width(); ++x) {
            const TColor pixel = glyph.Pixel(x, y);
            if (pixel == see) continue;
            // Dark means the channel sum is below 384. Gray (128 per channel, sum 384) is not dark
            // and is marked only if it touches the transparent colour.
            const bool dark = GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 384;
            auto transparentAt = [&](int nx, int ny) {
                const TColor neighbour = at(nx, ny);
                return (neighbour == clNone ? pixel : neighbour) == see;
            };
            const bool outline = transparentAt(x, y - 1) || transparentAt(x, y + 1) || transparentAt(x - 1, y) ||
                                 transparentAt(x + 1, y);
            if (dark || outline) work.SetPixel(x, y, clBlack);
        }
    }
    TBitmap mask;
    // The mask is taken before work is repainted below, and black marks become its set pixels.
    mask.Assign(&work);
    mask.Mask(clBlack);  // the marked pixels are the mask's set (white) pixels
    TCanvas& canvas = work.Canvas();
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect({0, 0, work.Width(), work.Height()});
    canvas.SetTextColor(clBlack);
    canvas.SetBkColor(clWhite);
    canvas.Brush().SetColor(clBtnHighlight);
    // Highlight is drawn first, shifted down and right by one; shadow is drawn after at the marks'
    // own place, so shadow wins wherever both fall.
    canvas.BitBlt(1, 1, work.Width(), work.Height(), mask, 0, 0, ROP_DSPDxax);
    canvas.Brush().SetColor(clBtnShadow);
    canvas.BitBlt(0, 0, work.Width(), work.Height(), mask, 0, 0, ROP_DSPDxax);
    return result;
}

TEST(BitmapTest, TheDisabledImageEmbossesMarkedPixels) {
    const std::map<char, TColor> glyphLegend{{'O', clOlive}, {'K', clBlack}, {'W', clWhite}, {'G', clGray}};
    const auto glyph = FromRows({"OOOOO",
                                    "OKKGO",
                                    "OKWKO",
                                    "OKKKO",
                                    "OOOOO"},
                                   glyphLegend);
    const auto disabled = DisabledImage(*glyph, clOlive);
    const std::map<char, TColor> look{{'F', clBtnFace}, {'S', clBtnShadow}, {'H', clBtnHighlight}};
    // Every inner pixel except the white centre is marked: black as dark, gray as touching olive.
    // The centre stays unmarked and takes the highlight cast from (1,1), as does (4,2) from (3,1).
    EXPECT_THAT(ToRows(*disabled, look), ::testing::ElementsAre("FFFFF",
                                                               "FSSSF",
                                                               "FSHSH",
                                                               "FSSSH",
                                                               "FFHHH"));

    // Two frames side by side: the glyph, then its disabled look.
    TBitmap twoFrames;
    twoFrames.Assign(glyph.get());
    // Doubling the width leaves room for the disabled frame at x = 5.
    twoFrames.SetWidth(glyph->Width() * 2);
    twoFrames.Canvas().Brush().SetColor(clOlive);
    twoFrames.Canvas().FillRect({0, 0, twoFrames.Width(), twoFrames.Height()});
    twoFrames.Canvas().Draw(0, 0, *glyph);
    twoFrames.Canvas().Draw(glyph->Width(), 0, *disabled);
    EXPECT_EQ(twoFrames.Pixel(1, 1), clBlack);
    // Pixel (7,2) is the disabled frame's (2,2), the highlighted centre.
    EXPECT_EQ(twoFrames.Pixel(5 + 2, 2), ColorToRGB(clBtnHighlight));
}

TEST(BitmapTest, MasksAndMonochromeKeepOnlyBlackAndWhite) {
    const std::map<char, TColor> legend{{'R', clRed}, {'W', clWhite}, {'B', clBlack}, {'Y', clYellow}};
    auto masked = FromRows({"RWBY"}, legend);
    // Mask turns the given colour white and every other colour black, and makes the bitmap
    // monochrome.
    masked->Mask(clRed);
    EXPECT_TRUE(masked->Monochrome());
    EXPECT_THAT(ToRows(*masked, legend), ::testing::ElementsAre("WBBB"));
    auto mono = FromRows({"RWBY"}, legend);
    mono->SetPixelFormat(pf1bit);
    // Converting to 1 bit keeps only white as white here; red and yellow both become black.
    EXPECT_THAT(ToRows(*mono, legend), ::testing::ElementsAre("BWBB"));
    mono->SetPixel(0, 0, clWhite);
    // On a monochrome bitmap, writes are reduced the same way, so yellow is stored as black.
    mono->SetPixel(1, 0, clYellow);
    EXPECT_THAT(ToRows(*mono, legend), ::testing::ElementsAre("WBBB"));
}

TEST(BitmapTest, ResizingKeepsPixelsAndOutsideReadsAsNone) {
    TBitmap bitmap(2, 2);
    bitmap.SetPixel(1, 1, clRed);
    // Growing keeps old pixels, new pixels are white, and reads outside the bitmap give clNone.
    bitmap.SetSize(3, 3);
    EXPECT_EQ(bitmap.Pixel(1, 1), clRed);
    EXPECT_EQ(bitmap.Pixel(2, 2), clWhite);
    EXPECT_EQ(bitmap.Pixel(3, 0), clNone);
    bitmap.SetPixel(-1, 0, clRed);  // ignored
    // Shrinking keeps column 0, which is still white.
    bitmap.SetWidth(1);
    EXPECT_EQ(bitmap.Width(), 1);
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
}

TEST(BitmapTest, TransparentBitmapsLeaveTheirTransparentColourOut) {
    const std::map<char, TColor> legend{{'O', clOlive}, {'R', clRed}, {'W', clWhite}};
    auto glyph = FromRows({"RO",
                           "OR"},
                          legend);
    EXPECT_EQ(glyph->TransparentMode(), tmAuto);
    // In tmAuto the transparent colour is the bottom-left pixel, here (0,1).
    EXPECT_EQ(glyph->TransparentColor(), clOlive) << "the bottom-left pixel";
    glyph->SetTransparent(true);
    TBitmap target(2, 2);
    // The olive pixels are left out, so the white target shows through.
    target.Canvas().Draw(0, 0, *glyph);
    EXPECT_THAT(ToRows(target, legend), ::testing::ElementsAre("RW", "WR"));
    // Setting a colour switches to tmFixed. Now red is left out, and the olive pixels are drawn
    // over the target.
    glyph->SetTransparentColor(clRed);
    EXPECT_EQ(glyph->TransparentMode(), tmFixed);
    target.Canvas().Draw(0, 0, *glyph);
    EXPECT_THAT(ToRows(target, legend), ::testing::ElementsAre("RO", "OR"));
}

TEST(CanvasTest, RasterOperationsCombineSourceDestinationAndBrush) {
    const std::map<char, TColor> legend{{'B', clBlack}, {'W', clWhite}, {'R', clRed}, {'U', clBlue}, {'Y', clYellow}};
    auto mono = FromRows({"BW"}, legend);
    mono->SetMonochrome(true);
    auto target = FromRows({"YYY"}, legend);
    TCanvas& canvas = target->Canvas();
    canvas.SetTextColor(clRed);
    canvas.SetBkColor(clBlue);
    // From a monochrome source, black takes the text colour (red) and white the background colour
    // (blue).
    canvas.BitBlt(1, 0, 2, 1, *mono, 0, 0, cmSrcCopy);
    EXPECT_THAT(ToRows(*target, legend), ::testing::ElementsAre("YRU")) << "black takes the text colour";
    // Only the two columns the one-by-two source covers turn white; the third keeps its blue.
    canvas.BitBlt(0, 0, 3, 1, *mono, 0, 0, cmWhiteness);
    EXPECT_THAT(ToRows(*target, legend), ::testing::ElementsAre("WWU"));
    canvas.Brush().SetColor(clRed);
    // cmPatCopy paints the brush colour and ignores the source.
    canvas.BitBlt(0, 0, 1, 1, *mono, 0, 0, cmPatCopy);
    EXPECT_THAT(ToRows(*target, legend), ::testing::ElementsAre("RWU"));
}

TEST(CanvasTest, DrawingIsClippedAndOffsetByTheOrigin) {
    TBitmap target(6, 4);
    TCanvas& canvas = target.Canvas();
    // The origin moves drawing right 2 and down 1. The clip rect is in those moved coordinates, so
    // it covers device columns 2 to 4 and rows 1 to 2.
    canvas.MoveOrigin(2, 1);
    canvas.SetClipRect({0, 0, 3, 2});
    canvas.Brush().SetColor(clRed);
    canvas.FillRect({-5, -5, 10, 10});
    const std::map<char, TColor> legend{{'W', clWhite}, {'R', clRed}};
    EXPECT_THAT(ToRows(target, legend), ::testing::ElementsAre("WWWWWW", "WWRRRW", "WWRRRW", "WWWWWW"));
    // ClipRect reports the clip in logical coordinates, not device ones.
    EXPECT_EQ(canvas.ClipRect(), (TRect{0, 0, 3, 2}));
}

TEST(CanvasTest, RectanglesHaveAPenOutlineAndABrushInside) {
    TBitmap target(4, 4);
    TCanvas& canvas = target.Canvas();
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetColor(clRed);
    // Outline comes from the pen and the inside from the brush.
    canvas.Rectangle(0, 0, 4, 4);
    canvas.Brush().SetColor(clBlue);
    // FrameRect draws a one-pixel frame in the brush colour; on a 2 x 2 rect that frame covers
    // every pixel.
    canvas.FrameRect({1, 1, 3, 3});
    const std::map<char, TColor> legend{{'K', clBlack}, {'R', clRed}, {'U', clBlue}};
    EXPECT_THAT(ToRows(target, legend), ::testing::ElementsAre("KKKK", "KUUK", "KUUK", "KKKK"));
    canvas.Pen().SetColor(clRed);
    canvas.MoveTo(0, 0);
    canvas.LineTo(3, 3);
    EXPECT_EQ(target.Pixel(2, 2), clRed);
    // LineTo stops before its end point, and the pen position moves to it.
    EXPECT_EQ(target.Pixel(3, 3), clBlack) << "the end point is not drawn";
    EXPECT_EQ(canvas.PenPos(), (TPoint{3, 3}));
}

TEST(CanvasTest, TextIsMeasuredPlacedAndRecorded) {
    TBitmap target(100, 40);
    TCanvas& canvas = target.Canvas();
    canvas.Font().SetHeight(-13);
    canvas.Font().SetColor(clBtnText);
    canvas.Brush().SetColor(clYellow);
    // "ab" is 14 wide and 13 high at -13, so the yellow background covers x 2 to 15 and y 3 to 15,
    // and (16,3) stays white.
    canvas.TextOut(2, 3, "ab");
    EXPECT_EQ(target.Pixel(2, 3), clYellow);
    EXPECT_EQ(target.Pixel(15, 15), clYellow);
    EXPECT_EQ(target.Pixel(16, 3), clWhite);
    // With a clear brush the later text paints no background.
    canvas.Brush().SetStyle(bsClear);
    canvas.DrawText({0, 20, 100, 40}, "中文", {tfCenter, tfVerticalCenter});
    canvas.TextRect({0, 0, 10, 10}, 5, 0, "clipped");
    ASSERT_EQ(canvas.TextRuns().size(), 3u);
    const TTextRun& centred = canvas.TextRuns()[1];
    // Centring 26 pixels in 100 gives x = 37; 13 pixels in the 20-pixel band from 20 give 23.5,
    // recorded as 23.
    EXPECT_EQ(centred.X, 37);
    EXPECT_EQ(centred.Y, 23);
    EXPECT_EQ(centred.Text, "中文");
    // clBtnText is recorded as resolved to clBlack.
    EXPECT_EQ(centred.Color, clBlack);
    EXPECT_EQ(centred.FontHeight, -13);
    EXPECT_EQ(canvas.TextRuns()[2].Clip, (TRect{0, 0, 10, 10}));
    EXPECT_EQ(canvas.TextWidth("中文"), 26);
    // Width is summed per character (13 each for "中文"); height is the font's pixel height.
    EXPECT_EQ(canvas.TextHeight("x"), 13);
}

TEST(CanvasTest, ControlsPaintThemselvesAndTheirChildrenInPlace) {
    TOwnedPtr<TTestPanel> outer(new TTestPanel(nullptr));
    outer->SetBounds(0, 0, 6, 4);
    outer->SetColor(clRed);
    // Owned by outer, so freeing outer frees it too.
    auto* inner = new TTestPanel(outer.get());
    inner->SetParent(outer.get());
    inner->SetBounds(2, 1, 5, 2);
    inner->SetColor(clBlue);
    TBitmap target(8, 5);
    // Painting at (1,1) shifts the whole tree. The inner panel at (2,1) sized 5 x 2 is cut at
    // outer's right edge, leaving 4 blue columns at target x 3 to 6.
    outer->PaintTo(target.Canvas(), 1, 1);
    const std::map<char, TColor> legend{{'W', clWhite}, {'R', clRed}, {'U', clBlue}};
    EXPECT_THAT(ToRows(target, legend),
                ::testing::ElementsAre("WWWWWWWW", "WRRRRRRW", "WRRUUUUW", "WRRUUUUW", "WRRRRRRW"));
}

}  // namespace
