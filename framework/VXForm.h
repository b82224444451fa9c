#pragma once
// TVXForm: the base class of every window of the module. It clears fixed
// input methods, gives fonts and button images that suit the user-interface
// language, applies the language packages of its class chain when shown, and
// looks up message texts by form class and key. It owns the form's code-page
// converter and language controller.

#include "language/CodeConverter.h"
#include "language/LanguageController.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>
#include <string>
#include <string_view>

// A new control of a form, named and placed on its parent.
template <class T>
T* PlaceControl(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name, int left, int top, int width,
                int height) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// A new label that sizes itself to its caption.
inline vcl::TLabel* PlaceLabel(vcl::TComponent* owner, vcl::TWinControl* parent, const char* name,
                               const char* caption, int left, int top) {
    auto* label = PlaceControl<vcl::TLabel>(owner, parent, name, left, top, 0, 0);
    label->SetAutoSize(true);
    label->SetCaption(caption);
    return label;
}

class TVXForm : public vcl::TForm {
public:
    explicit TVXForm(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    TCodeConverter* VxConverter;
    TVxLangController* LangController;
    // The form's own texts have been converted for display (once, by ConvertForm).
    bool Converted = false;
    // Apply the language packages whenever the form is shown.
    bool LanguageOnShow = false;

    // Applies the language packages of the target's class chain, the most
    // basic class first, up to the class library's form class (with
    // ancestors) or of the target's own class alone.
    virtual void ApplyLanguage(vcl::TComponent* target, bool withAncestors);
    // The same, with the walk stopping below TVXForm.
    virtual void ApplyOwnLanguage(vcl::TComponent* target, bool withAncestors);

    // OnCreate and OnShow of the form resource.
    void FormCreate(vcl::TObject* sender);
    void FormShow(vcl::TObject* sender);

    // Converts the form's texts for display, once.
    void ConvertForm();
    // The converter's message dialog.
    vcl::TModalResult ShowMessageBox(const std::string& text, vcl::TMsgDlgType type, vcl::TMsgDlgButtons buttons);
    // "936", "950" or "437".
    std::string GetSystemCodePage() const;
    std::string GetUICodePage() const;

    // The message text of the key in the language package of the class; the
    // default (converted for display when asked) when the package or the key
    // is missing.
    std::string GetText(const std::string& className, const std::string& key, bool convertDefault,
                        const std::string& defaultText) const;

private:
    void ApplyPackages(vcl::TComponent* target, bool withAncestors, const vcl::TClassInfo& stopClass);
    bool OpenPackage();
    void PrepareComponent(vcl::TComponent* component);
};

// The disabled look of a button glyph: its dark pixels, and its light pixels
// next to the transparent colour, embossed in the button highlight colour
// (one pixel right and down) and the button shadow colour on button face.
std::unique_ptr<vcl::TBitmap> MakeDisabledImage(const vcl::TBitmap& glyph, vcl::TColor transparent);

// Gives a bitmap or speed button with exactly one glyph image a second,
// disabled image beside it; true when the button was changed.
bool AddDisabledImage(vcl::TComponent* button);
