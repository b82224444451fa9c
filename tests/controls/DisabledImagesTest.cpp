/*
 * Checks that a lookup button and the button inside a lookup edit, both created in a form's
 * constructor, carry a two-frame glyph, so they have a separate picture for the disabled state.
 */
#include "controls/F2Button.h"
#include "controls/VxrEdit.h"
#include "framework/VXForm.h"

#include "tests/framework/FrameworkTestSupport.h"

using namespace vcl;

namespace {

// A form with the module's glyph buttons: a lookup button and a lookup edit.
class TGlyphButtonForm : public TVXForm {
public:
    // Both controls are owned and parented by the form, so the test's owned pointer frees them
    // along with it.
    explicit TGlyphButtonForm(TComponent* owner) : TVXForm(owner) {
        lookupButton = new TF2Button(this);
        lookupButton->SetParent(this);
        lookupEdit = new TVxBtnDBEdit(this);
        lookupEdit->SetParent(this);
    }
    TF2Button* lookupButton;
    TVxBtnDBEdit* lookupEdit;
};

class DisabledImagesTest : public frameworktest::FrameworkTest {};

TEST_F(DisabledImagesTest, GlyphButtonsAndTheButtonOfALookupEditGainADisabledImage) {
    const TOwnedPtr<TGlyphButtonForm> form(CreateForm<TGlyphButtonForm>(nullptr));
    for (TSpeedButton* button : {static_cast<TSpeedButton*>(form->lookupButton),
                                 static_cast<TSpeedButton*>(form->lookupEdit->F2Button())}) {
        // Two frames side by side make the picture exactly twice as wide as it is high.
        EXPECT_EQ(button->NumGlyphs(), 2);
        EXPECT_EQ(button->Glyph()->Width(), 2 * button->Glyph()->Height());
    }
}

}  // namespace
