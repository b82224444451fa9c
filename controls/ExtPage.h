#pragma once
// TExtPageControl: a page control that draws its tabs itself. OnDrawTab,
// when set, draws every tab; otherwise the active tab is filled in the
// active-caption colours with its caption bold, the others in the
// inactive-caption colours.

#include "platform/vcl/ComCtrls.h"

class TExtPageControl : public vcl::TPageControl {
public:
    explicit TExtPageControl(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    void DrawTab(vcl::TCanvas& canvas, int tabIndex, const vcl::TRect& rect, bool active) override;
};
