/*
 * Turns on owner drawing so that the page control calls DrawTab for each tab. DrawTab either hands
 * the whole tab to OnDrawTab or paints the default look.
 */
#include "controls/ExtPage.h"

#include "platform/vcl/StdCtrls.h"

const vcl::TClassInfo& TExtPageControl::StaticClass() {
    static const vcl::TClassInfo info("TExtPageControl", &vcl::TPageControl::StaticClass());
    return info;
}

TExtPageControl::TExtPageControl(vcl::TComponent* owner) : TPageControl(owner) {
    SetOwnerDraw(true);
}

// The tab index counts shown tabs only, so the caption is that of the page
// behind the tab, not of the page at that position.
void TExtPageControl::DrawTab(vcl::TCanvas& canvas, int tabIndex, const vcl::TRect& rect, bool active) {
    if (OnDrawTab) {
        OnDrawTab(this, canvas, tabIndex, rect, active);
        return;
    }
    vcl::TRect textRect = rect;
    canvas.Brush().SetStyle(vcl::bsSolid);
    if (active) {
        // The active fill leaves a 2-pixel margin inside rect unpainted.
        textRect = rect.Inflate(-2, -2);
        canvas.Brush().SetColor(vcl::clActiveCaption);
        canvas.FillRect(textRect);
        // The canvas font carries over from tab to tab, so bold is added or removed on every call.
        canvas.Font().SetStyle(canvas.Font().Style() + vcl::TFontStyles{vcl::fsBold});
        canvas.Font().SetColor(vcl::clCaptionText);
    } else {
        canvas.Brush().SetColor(vcl::clInactiveCaption);
        canvas.FillRect(rect);
        canvas.Font().SetStyle(canvas.Font().Style() - vcl::TFontStyles{vcl::fsBold});
        canvas.Font().SetColor(vcl::clInactiveCaptionText);
        // Inactive text is moved 2 pixels down.
        textRect.Top += 2;
    }
    // A clear brush keeps the caption from repainting over the fill.
    canvas.Brush().SetStyle(vcl::bsClear);
    canvas.DrawText(textRect, vcl::StripHotkey(TabCaption(tabIndex)),
                    {vcl::tfCenter, vcl::tfVerticalCenter, vcl::tfSingleLine});
}
