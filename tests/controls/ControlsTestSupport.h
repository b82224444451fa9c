#pragma once
// A form that records the lookup messages its controls send, and a fixture
// that can swap the glyph library for a test.

#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "tests/platform/vcl/VclTestSupport.h"

#include <vector>

namespace controlstest {

class TLookupForm : public vcl::TForm {
public:
    explicit TLookupForm(vcl::TComponent* owner) : TForm(owner) { SetBounds(0, 0, 500, 300); }

    // The controls whose lookup was asked for, in order.
    std::vector<vcl::TControl*> Lookups;

protected:
    void WndProc(vcl::TMessage& message) override {
        if (message.Msg == WM_F2LOOKUP && message.WParam == 0) {
            Lookups.push_back(vcl::LParamToControl(message.LParam));
            return;
        }
        TForm::WndProc(message);
    }
};

class ControlsTest : public vcltest::VclTest {
protected:
    void TearDown() override {
        SetGlyphLibrary({});
        VclTest::TearDown();
    }
    // A shown form the test owns.
    vcl::TOwnedPtr<TLookupForm> ShownForm() {
        vcl::TOwnedPtr<TLookupForm> form(vcl::CreateForm<TLookupForm>(nullptr));
        form->Show();
        return form;
    }
    // Message dialogs shown so far, by text.
    std::vector<std::string> ShownMessages() {
        std::vector<std::string> texts;
        for (const vcl::TShownDialog& shown : driver().Shown()) {
            if (shown.Kind == vcl::skMessageDialog) texts.push_back(shown.Text);
        }
        return texts;
    }
};

}  // namespace controlstest
