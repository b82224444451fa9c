// Self-drawn controls: the graphic and custom control bases and their canvas.

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"

#include "VclTestSupport.h"

using namespace vcl;
using vcltest::Make;

namespace {

// Draws a swatch through Canvas() and notes which canvas that was.
class TSwatch : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Set from inside Paint to whatever Canvas() returned there, so the test can compare it with
    // the surface it painted on. It stays null until the first paint.
    TCanvas* paintedOn = nullptr;

protected:
    // Ignores the canvas it is given and draws through Canvas() instead. The pixels land on the
    // surface only if Canvas() is redirected to the painter's canvas during painting.
    void Paint(TCanvas& canvas) override {
        paintedOn = Canvas();
        Canvas()->Brush().SetColor(clRed);
        Canvas()->FillRect(ClientRect());
    }
};

// The form is reset in TearDown before the base TearDown, so it is freed while the VCL test
// environment still exists.
class SelfDrawnControlTest : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form.reset(CreateForm<TForm>(nullptr));
    }
    void TearDown() override {
        form.reset();
        VclTest::TearDown();
    }
    TOwnedPtr<TForm> form;
};

TEST_F(SelfDrawnControlTest, ControlsDeriveFromTheBaseOfTheirKindAndKeepTheirProperties) {
    struct Case {
        TControl* control;
        bool graphic;
        const char* property;
        const char* value;
    };
    // Each case names a control built with the form as owner and parent, whether it is graphic or
    // windowed, and one published property with a text value that must read back unchanged.
    const Case cases[] = {
        {Make<TLabel>(form.get(), form.get(), "lblName"), true, "Caption", "Name:"},
        {Make<TSpeedButton>(form.get(), form.get(), "sbFind"), true, "Flat", "True"},
        {Make<TToolButton>(form.get(), form.get(), "tbCheck"), true, "Style", "tbsCheck"},
        {Make<TSplitter>(form.get(), form.get(), "spl"), true, "MinSize", "40"},
        {Make<TPanel>(form.get(), form.get(), "pnl"), false, "BevelOuter", "bvLowered"},
        {Make<TGroupBox>(form.get(), form.get(), "grp"), false, "Caption", "Options"},
        {Make<TStringGrid>(form.get(), form.get(), "grd"), false, "RowCount", "7"},
        {Make<TTabSet>(form.get(), form.get(), "tabs"), false, "TabIndex", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->ClassName());
        // The two kinds exclude each other: a graphic control derives from neither TCustomControl
        // nor TWinControl, and a windowed one derives from both.
        EXPECT_EQ(c.control->InheritsFrom("TGraphicControl"), c.graphic);
        EXPECT_EQ(c.control->InheritsFrom("TCustomControl"), !c.graphic);
        EXPECT_EQ(c.control->InheritsFrom("TWinControl"), !c.graphic);
        SetPropText(*c.control, c.property, c.value);
        EXPECT_EQ(GetPropText(*c.control, c.property), c.value);
        // Hint belongs to TControl, so it should work through either base.
        SetPropText(*c.control, "Hint", "tip");
        EXPECT_EQ(c.control->Hint(), "tip") << "the properties of TControl are still reached";
    }
}

TEST_F(SelfDrawnControlTest, TheCanvasIsThePaintersWhilePaintingAndMeasuresInTheFontOtherwise) {
    auto* swatch = Make<TSwatch>(form.get(), form.get(), "swatch");
    swatch->SetBounds(0, 0, 10, 10);
    // The 10x10 control is painted at offset 5,5 on a 20x20 bitmap, so it covers pixels 5 to 14.
    // Pixel 4,4 lies just outside and keeps the bitmap's white.
    TBitmap surface(20, 20);
    swatch->PaintTo(surface.Canvas(), 5, 5);
    EXPECT_EQ(swatch->paintedOn, &surface.Canvas());
    EXPECT_EQ(surface.Canvas().Pixel(5, 5), clRed) << "drawn through Canvas() at the control's place";
    EXPECT_EQ(surface.Canvas().Pixel(4, 4), clWhite);

    // Outside Paint, Canvas() is a separate canvas that is still usable for measuring text.
    TCanvas* measuring = swatch->Canvas();
    EXPECT_NE(measuring, &surface.Canvas());
    swatch->Font()->SetSize(20);
    // After the size is set to 20, the width of "abc" must match the control's own font and differ
    // from a default TFont.
    EXPECT_EQ(swatch->Canvas()->TextWidth("abc"), TextExtent(*swatch->Font(), "abc").cx);
    EXPECT_NE(swatch->Canvas()->TextWidth("abc"), TextExtent(TFont(), "abc").cx) << "the control's font, not a default";
}

}  // namespace
