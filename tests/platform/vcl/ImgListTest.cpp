/*
 * Checks an image list that cuts bitmaps into pictures of its own width. It covers adding strips,
 * reading pictures and masks back, drawing pictures enabled and disabled, and refusing bitmaps of
 * the wrong size. Each test uses its own list with 16 x 16 pictures. MakeStrip gives each picture
 * a distinct fill colour and a white corner pixel that a mask can remove.
 */
#include "platform/vcl/ImgList.h"

#include "VclTestSupport.h"

using namespace vcl;

namespace {

// A strip of `count` 16 x 16 pictures: picture i is filled with colours[i]
// and has a white top-left pixel.
void MakeStrip(TBitmap& strip, const std::vector<TColor>& colours) {
    strip.SetSize(16 * static_cast<int>(colours.size()), 16);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        strip.Canvas().Brush().SetColor(colours[i]);
        strip.Canvas().FillRect(Bounds(16 * static_cast<int>(i), 0, 16, 16));
        strip.SetPixel(16 * static_cast<int>(i), 0, clWhite);
    }
}

class ImgListTest : public vcltest::VclTest {
protected:
    TImageList images{nullptr};
};

TEST_F(ImgListTest, AStripIsCutIntoPicturesOfTheListsWidth) {
    TBitmap strip;
    MakeStrip(strip, {clRed, clLime, clBlue});
    int changes = 0;
    images.OnChange = TNotifyEvent(&images, "count", [&changes](TObject*) { ++changes; });
    // Add returns the index of the first new picture. The strip's three pictures take indexes 0 to
    // 2, and AddMasked then puts its three at 3 to 5.
    EXPECT_EQ(images.Add(&strip, nullptr), 0);
    EXPECT_EQ(images.AddMasked(&strip, clWhite), 3);
    EXPECT_EQ(images.Count(), 6);
    TBitmap picture;
    ASSERT_TRUE(images.GetBitmap(1, &picture));
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Pixel(5, 5), clLime);
    // Index 6 is one past the last picture, so no bitmap is returned.
    EXPECT_FALSE(images.GetBitmap(6, &picture));
    // Move(2, 0) brings the blue picture to the front and Delete(5) drops the last one, so picture
    // 0 is blue.
    images.Move(2, 0);
    images.Delete(5);
    images.GetBitmap(0, &picture);
    EXPECT_EQ(picture.Pixel(5, 5), clBlue);
    // There are four changes, one each for Add, AddMasked, Move and Delete, not one per picture.
    EXPECT_EQ(changes, 4);
}

TEST_F(ImgListTest, MasksLeaveTransparentPixelsOut) {
    TBitmap strip;
    MakeStrip(strip, {clRed});
    images.AddMasked(&strip, clWhite);
    images.Add(&strip, nullptr);
    TBitmap surface(40, 20);
    surface.Canvas().Brush().SetColor(clYellow);
    surface.Canvas().FillRect({0, 0, 40, 20});
    // Picture 0 has a mask made from its white pixel and picture 1 has none. Both are drawn over a
    // yellow background.
    images.Draw(surface.Canvas(), 0, 0, 0);
    images.Draw(surface.Canvas(), 20, 0, 1);
    EXPECT_EQ(surface.Pixel(0, 0), clYellow) << "the masked white pixel";
    EXPECT_EQ(surface.Pixel(20, 0), clWhite) << "no mask draws every pixel";
    EXPECT_EQ(surface.Pixel(5, 5), clRed);
    images.Draw(surface.Canvas(), 0, 0, 0, false);
    EXPECT_EQ(surface.Pixel(5, 5), ColorToRGB(clBtnShadow)) << "a disabled picture is a grey silhouette";
    TBitmap mask;
    // The mask is white where the picture is transparent and black where it is drawn.
    ASSERT_TRUE(images.GetMask(0, &mask));
    EXPECT_EQ(mask.Pixel(0, 0), clWhite);
    EXPECT_EQ(mask.Pixel(1, 0), clBlack);
}

TEST_F(ImgListTest, PicturesMustFitTheListsSize) {
    TBitmap small(8, 8);
    TBitmap tall(16, 20);
    // A bitmap narrower than the list, or of another height, is refused with an exception.
    EXPECT_THROW(images.Add(&small, nullptr), EInvalidOperation);
    EXPECT_THROW(images.Add(&tall, nullptr), EInvalidOperation);
    TBitmap strip;
    MakeStrip(strip, {clRed});
    images.Add(&strip, nullptr);
    SetPropText(images, "Width", "24");
    EXPECT_EQ(images.Count(), 0) << "a new size empties the list";
    EXPECT_EQ(images.Width(), 24);
}

}  // namespace
