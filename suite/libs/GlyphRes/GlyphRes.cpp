/*
 * Draws the module's toolbar pictures into bitmaps on request. Each picture is kept in a numbered
 * table as rows of characters, one per pixel, and LoadBmp paints those rows pixel by pixel through
 * ColorOf. A picture marked with a disabled frame gets a second frame of the same width painted to
 * its right through Greyed, so its bitmap is twice as wide. GetMaxBmpID gives the highest number
 * in the table; the numbers have gaps, so LoadBmp returns false for a missing number below it.
 */
#include "suite/libs/GlyphRes/GlyphRes.h"

#include <map>
#include <string_view>
#include <vector>

namespace {

// Pictures are written as rows of characters, one per pixel; "." is the
// transparent colour, the letters below are the others.
constexpr vcl::TColor TransparentColor = vcl::clFuchsia;

vcl::TColor ColorOf(char pixel) {
    switch (pixel) {
    case 'k': return vcl::clBlack;
    case 'w': return vcl::clWhite;
    case 'g': return vcl::clGray;
    case 's': return vcl::clSilver;
    case 'b': return vcl::clNavy;
    case 'l': return vcl::clBlue;
    case 'r': return vcl::clMaroon;
    case 'R': return vcl::clRed;
    case 'y': return vcl::clYellow;
    case 'o': return vcl::clOlive;
    case 'n': return vcl::clGreen;
    case 'c': return vcl::clTeal;
    // '.' and any letter not listed here fall to the transparent colour, so an unknown letter in a
    // picture shows as a hole rather than failing.
    default: return TransparentColor;
    }
}

using Rows = std::vector<std::string_view>;

// A frame as the next frame of a picture is drawn: the same shape in greys,
// for a button that shows its disabled look from the picture itself.
char Greyed(char pixel) {
    // Only white and transparent pixels keep their letter. Silver and yellow become silver, and
    // every other colour, black outlines and red crosses included, becomes grey; for example, 'R'
    // turns into 'g'.
    switch (pixel) {
    case '.': return '.';
    case 'w': return 'w';
    case 's': case 'y': return 's';
    default: return 'g';
    }
}

// When withDisabledFrame is false the picture has one frame; in this table only picture 4 sets it.
// Every row should be as wide as the first, because LoadBmp sizes the bitmap from rows.front()
// while Paint walks each row's own length.
struct Picture {
    Rows rows;
    bool withDisabledFrame = false;
};

// Picture numbers and what the module's forms use them for.
const std::map<int, Picture>& Pictures() {
    // Built as a function-local static on first use, so the table exists before any caller reads
    // it. std::map keeps the numbers sorted, which GetMaxBmpID relies on.
    static const std::map<int, Picture> pictures{
        // Clearing a list: a sheet with a red cross, and its grey frame.
        {4, {{"................",
              "..kkkkkkkkk.....",
              "..kwwwwwwwkk....",
              "..kwggggwwkwk...",
              "..kwwwwwwwkkkk..",
              "..kwgRggRgwwwk..",
              "..kwwwRRwwwwwk..",
              "..kwggRRgggwwk..",
              "..kwwRwwRwwwwk..",
              "..kwgggggggwwk..",
              "..kwwwwwwwwwwk..",
              "..kwgggggggwwk..",
              "..kwwwwwwwwwwk..",
              "..kkkkkkkkkkkk..",
              "................",
              "................"},
             true}},
        // The default lookup: a magnifying glass.
        {8, {{"................",
              "....kkkk........",
              "...kwwwwk.......",
              "..kwwllwwk......",
              "..kwlwwwwk......",
              "..kwwwwwwk......",
              "..kwwwwwwk......",
              "...kwwwwk.......",
              "....kkkkkk......",
              ".........kk.....",
              "..........kk....",
              "...........kk...",
              "............kk..",
              ".............k..",
              "................",
              "................"}}},
        // A date: a calendar sheet.
        {9, {{"................",
              "...k...k...k....",
              ".kkkkkkkkkkkkk..",
              ".kRRRRRRRRRRRk..",
              ".kRRRRRRRRRRRk..",
              ".kkkkkkkkkkkkk..",
              ".kwwwwwwwwwwwk..",
              ".kwkwkwkwkwkwk..",
              ".kwwwwwwwwwwwk..",
              ".kwkwkwkwkwkwk..",
              ".kwwwwwwwwwwwk..",
              ".kwkwkwkwbbbwk..",
              ".kwwwwwwwbbbwk..",
              ".kkkkkkkkkkkkk..",
              "................",
              "................"}}},
        // Previous record.
        {28, {{"................",
               "................",
               "................",
               "..........k.....",
               ".........kk.....",
               "........kbk.....",
               ".......kbbk.....",
               "......kbbbk.....",
               ".......kbbk.....",
               "........kbk.....",
               ".........kk.....",
               "..........k.....",
               "................",
               "................",
               "................",
               "................"}}},
        // Next record.
        {29, {{"................",
               "................",
               "................",
               ".....k..........",
               ".....kk.........",
               ".....kbk........",
               ".....kbbk.......",
               ".....kbbbk......",
               ".....kbbk.......",
               ".....kbk........",
               ".....kk.........",
               ".....k..........",
               "................",
               "................",
               "................",
               "................"}}},
        // First record.
        {30, {{"................",
               "................",
               "................",
               "...kk.....k.....",
               "...kk....kk.....",
               "...kk...kbk.....",
               "...kk..kbbk.....",
               "...kk.kbbbk.....",
               "...kk..kbbk.....",
               "...kk...kbk.....",
               "...kk....kk.....",
               "...kk.....k.....",
               "................",
               "................",
               "................",
               "................"}}},
        // Last record.
        {31, {{"................",
               "................",
               "................",
               ".....k.....kk...",
               ".....kk....kk...",
               ".....kbk...kk...",
               ".....kbbk..kk...",
               ".....kbbbk.kk...",
               ".....kbbk..kk...",
               ".....kbk...kk...",
               ".....kk....kk...",
               ".....k.....kk...",
               "................",
               "................",
               "................",
               "................"}}},
        // Users to be notified: two people.
        {39, {{"................",
               "...kkk..........",
               "..kyyyk...kkk...",
               "..kyyyk..kyyyk..",
               "..kyyyk..kyyyk..",
               "...kkk...kyyyk..",
               "..kbbbk...kkk...",
               ".kbbbbbk.knnnk..",
               ".kbbbbbkknnnnnk.",
               ".kbbbbbkknnnnnk.",
               ".kbbbbbkknnnnnk.",
               ".kkkkkkkknnnnnk.",
               "........kkkkkkk.",
               "................",
               "................",
               "................"}}},
        // The program form's lookup: a list with a magnifying glass.
        {44, {{"................",
               ".kkkkkkkkkk.....",
               ".kwwwwwwwwk.....",
               ".kwggggggwk.....",
               ".kwwwwwwwwk.....",
               ".kwggggkkkk.....",
               ".kwwwwkwwwwk....",
               ".kwgggkwllwk....",
               ".kwwwwkwwwwk....",
               ".kkkkkkkkkkkk...",
               "...........kkk..",
               "............kkk.",
               ".............kk.",
               "................",
               "................",
               "................"}}},
        // Removing the selected rows: rows with a red cross.
        {47, {{"................",
               ".kkkkkkkkkkkk...",
               ".kwwwwwwwwwwk...",
               ".kkkkkkkkkkkk...",
               ".kllllllllllk...",
               ".kkkkkkkkkkkk...",
               ".kwwwwwwwwwwk...",
               ".kkkkkkkkkRR..RR",
               "..........RRRRR.",
               "...........RRR..",
               "..........RRRRR.",
               ".........RR...RR",
               "................",
               "................",
               "................",
               "................"}}},
        // Bank accounts: a bank building.
        {74, {{"................",
               ".......kk.......",
               ".....kkyykk.....",
               "...kkyyyyyykk...",
               ".kkkkkkkkkkkkkk.",
               "..kwk.kwk.kwk...",
               "..kwk.kwk.kwk...",
               "..kwk.kwk.kwk...",
               "..kwk.kwk.kwk...",
               "..kwk.kwk.kwk...",
               ".kkkkkkkkkkkkkk.",
               "kggggggggggggggk",
               "kkkkkkkkkkkkkkkk",
               "................",
               "................",
               "................"}}},
    };
    // The same table object is returned on every call, so LoadBmp's two lookups compare iterators
    // of one map.
    return pictures;
}

// left is the frame's x offset: 0 for the picture, and the frame width for its greyed copy. A null
// recolour paints the letters as they are.
void Paint(vcl::TBitmap& bitmap, const Rows& rows, int left, char (*recolour)(char)) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            // The letter is recoloured before it is mapped to a colour, so the greyed frame reuses
            // the same palette through ColorOf.
            const char pixel = recolour ? recolour(rows[y][x]) : rows[y][x];
            bitmap.SetPixel(left + x, y, ColorOf(pixel));
        }
    }
}

}  // namespace

int GetMaxBmpID() {
    // The map is sorted by number, so its last entry holds the largest, 74 in this table. The
    // table is never empty, so rbegin always points at an entry.
    return Pictures().rbegin()->first;
}

bool LoadBmp(vcl::TBitmap* bitmap, int index) {
    const auto found = Pictures().find(index);
    // A null bitmap or an unknown number leaves the bitmap untouched and returns false.
    if (!bitmap || found == Pictures().end()) return false;
    const Picture& picture = found->second;
    // Width comes from the first row and height from the row count. Picture 4 is 16 by 16, so its
    // bitmap becomes 32 by 16, with the grey copy at x 16 to 31.
    const int frameWidth = static_cast<int>(picture.rows.front().size());
    const int height = static_cast<int>(picture.rows.size());
    // The bitmap is switched to colour and sized before any pixel is painted, so the SetPixel
    // calls land in a bitmap of the final size and colour depth.
    bitmap->SetMonochrome(false);
    bitmap->SetSize(frameWidth * (picture.withDisabledFrame ? 2 : 1), height);
    Paint(*bitmap, picture.rows, 0, nullptr);
    if (picture.withDisabledFrame) Paint(*bitmap, picture.rows, frameWidth, &Greyed);
    // Transparency is turned on only after every pixel is painted. Each picture's bottom row is
    // all '.', so its corners carry the fuchsia transparent colour.
    bitmap->SetTransparentMode(vcl::tmAuto);
    bitmap->SetTransparent(true);
    return true;
}
