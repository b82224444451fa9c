/*
 * Sets up the base form of the module and builds the disabled images of button glyphs. The
 * constructor gives the form its look and creates the code-page converter and the language
 * controller, both owned by the form. On create, each owned component is prepared: its input
 * method is cleared, its font is changed under code page "437", and a single-image button gets a
 * disabled image. On show, the language packages of the class chain are read into the form.
 * Message texts and dialogs go through the converter and the language controller.
 */
#include "framework/VXForm.h"

#include "controls/VxrEdit.h"
#include "framework/Edition.h"
#include "platform/os/Path.h"
#include "platform/vcl/Buttons.h"
#include "support/LibRTTI.h"

#include <deque>

// ---- Disabled button images --------------------------------------------------------------

namespace {

// The sum of the three channels is compared with 384, three times 128. For example, (100,100,100)
// sums to 300 and is dark, while (200,200,0) sums to 400 and is light.
bool IsDark(vcl::TColor pixel) {
    return vcl::GetRValue(pixel) + vcl::GetGValue(pixel) + vcl::GetBValue(pixel) < 384;
}

// A pixel of the glyph is marked when it is dark, or when it is light and a
// neighbour (the pixel itself where the border cuts one off) is transparent.
bool IsMarked(const vcl::TBitmap& glyph, int x, int y, vcl::TColor transparent) {
    const vcl::TColor pixel = glyph.Pixel(x, y);
    // A transparent pixel is never marked, whatever its neighbours are.
    if (pixel == transparent) return false;
    if (IsDark(pixel)) return true;
    auto transparentAt = [&](int nx, int ny) {
        const vcl::TColor neighbour = glyph.Pixel(nx, ny);
        return (neighbour == vcl::clNone ? pixel : neighbour) == transparent;
    };
    return transparentAt(x, y - 1) || transparentAt(x, y + 1) || transparentAt(x - 1, y) || transparentAt(x + 1, y);
}

// The glyph widened to two frames: the glyph itself, then its disabled image.
std::unique_ptr<vcl::TBitmap> TwoFrames(const vcl::TBitmap& glyph, const vcl::TBitmap& disabled) {
    auto frames = std::make_unique<vcl::TBitmap>();
    frames->Assign(&glyph);
    frames->SetWidth(glyph.Width() * 2);
    vcl::TCanvas& canvas = frames->Canvas();
    // The whole doubled bitmap is filled with the glyph's transparent colour first, so the area
    // added by the widening is transparent wherever the two images do not cover it. Then the glyph
    // is drawn in the left frame and the disabled image at x = glyph width.
    canvas.Brush().SetColor(glyph.TransparentColor());
    canvas.FillRect({0, 0, frames->Width(), frames->Height()});
    canvas.Draw(0, 0, glyph);
    canvas.Draw(glyph.Width(), 0, disabled);
    return frames;
}

template <class TButtonWithGlyph>
bool AddDisabledFrame(TButtonWithGlyph& button) {
    const vcl::TBitmap* glyph = button.Glyph();
    // A button whose NumGlyphs is already 2 is left as it is, so a second call does not widen the
    // glyph again.
    if (!glyph || glyph->Empty() || button.NumGlyphs() != 1) return false;
    const auto disabled = MakeDisabledImage(*glyph, glyph->TransparentColor());
    const auto frames = TwoFrames(*glyph, *disabled);
    button.SetGlyph(frames.get());
    button.SetNumGlyphs(2);
    return true;
}

}  // namespace

std::unique_ptr<vcl::TBitmap> MakeDisabledImage(const vcl::TBitmap& glyph, vcl::TColor transparent) {
    // The colour is turned into plain RGB because IsMarked compares it with the RGB values read
    // from the glyph's pixels.
    const vcl::TColor transparentRGB = vcl::ColorToRGB(transparent);
    auto work = std::make_unique<vcl::TBitmap>(glyph.Width(), glyph.Height());
    vcl::TCanvas& canvas = work->Canvas();
    const vcl::TRect all{0, 0, work->Width(), work->Height()};
    // Every pixel that IsMarked does not mark keeps this fill, so the mask built from black at the
    // next step is set only at the marked pixels.
    canvas.Brush().SetColor(transparent);
    canvas.FillRect(all);
    for (int y = 0; y < glyph.Height(); ++y) {
        for (int x = 0; x < glyph.Width(); ++x) {
            if (IsMarked(glyph, x, y, transparentRGB)) work->SetPixel(x, y, vcl::clBlack);
        }
    }
    // The marked pixels become the mask's set (white) pixels, where the
    // raster operation below draws the brush.
    vcl::TBitmap mask;
    mask.Assign(work.get());
    mask.Mask(vcl::clBlack);

    // The work bitmap is refilled, so every unmarked pixel ends as button face.
    canvas.Brush().SetColor(vcl::clBtnFace);
    canvas.FillRect(all);
    canvas.SetTextColor(vcl::clBlack);
    canvas.SetBkColor(vcl::clWhite);
    // The highlight is drawn one pixel right and down first, and the shadow is then drawn
    // unshifted over it. Where the two overlap the shadow wins, so the highlight only shows along
    // the lower-right edges.
    canvas.Brush().SetColor(vcl::clBtnHighlight);
    canvas.BitBlt(1, 1, work->Width(), work->Height(), mask, 0, 0, vcl::ROP_DSPDxax);
    canvas.Brush().SetColor(vcl::clBtnShadow);
    canvas.BitBlt(0, 0, work->Width(), work->Height(), mask, 0, 0, vcl::ROP_DSPDxax);
    return work;
}

bool AddDisabledImage(vcl::TComponent* button) {
    // Only speed buttons and bitmap buttons are handled; any other component answers false.
    if (auto* speedButton = dynamic_cast<vcl::TSpeedButton*>(button)) return AddDisabledFrame(*speedButton);
    if (auto* bitButton = dynamic_cast<vcl::TBitBtn*>(button)) return AddDisabledFrame(*bitButton);
    return false;
}

// ---- TVXForm -------------------------------------------------------------------------------

const vcl::TClassInfo& TVXForm::StaticClass() {
    static const vcl::TClassInfo info("TVXForm", &vcl::TForm::StaticClass());
    return info;
}

TVXForm::TVXForm(vcl::TComponent* owner) : TForm(owner) {
    SetName("VXForm");
    SetCaption("VXForm");
    SetBounds(323, 219, 400, 191);
    SetColor(vcl::clBtnFace);
    Font()->SetCharset(vcl::DEFAULT_CHARSET);
    Font()->SetColor(vcl::clWindowText);
    Font()->SetHeight(-13);
    Font()->SetName("宋体");
    Font()->SetStyle({});
    SetKeyPreview(true);
    SetPosition(vcl::poScreenCenter);
    SetShowHint(true);
    OnCreate = vcl::TNotifyEvent(this, &TVXForm::FormCreate);
    OnShow = vcl::TNotifyEvent(this, &TVXForm::FormShow);

    // The controller starts inactive and is only switched on, per package, in OpenPackage.
    VxConverter = new TCodeConverter(this);
    VxConverter->SetName("VxConverter");
    VxConverter->SetDesignType(dtClient);
    LangController = new TVxLangController(this);
    LangController->SetName("LangController");
    LangController->SetActive(false);
}

void TVXForm::FormCreate(vcl::TObject*) {
    // LanguageOnShow defaults to false, so the packages are applied on show only because it is set
    // here.
    Converted = false;
    LanguageOnShow = true;
    for (int i = 0; i < ComponentCount(); ++i) PrepareComponent(Components(i));
}

// No fixed input method, a font for an English user interface, and a
// disabled image for single-image buttons.
void TVXForm::PrepareComponent(vcl::TComponent* component) {
    if (vx::HasProperty(component, "ImeName")) vx::SetStringProperty(component, "ImeName", "");
    // Both the charset and the font name change only when the user-interface code page is "437"
    // and the component has a Font property.
    if (GetUICodePage() == "437" && vx::HasProperty(component, "Font")) {
        vx::SetPropertyByPath(component, "Font.Charset", vcl::GB2312_CHARSET);
        vx::SetPropertyByPath(component, "Font.Name", "Tahoma");
    }
    if constexpr (edition::kAddsDisabledImages) {
        AddDisabledImage(component);
        // The lookup edit's F2 button gets its disabled image here as well.
        if (auto* lookupEdit = dynamic_cast<TVxBtnDBEdit*>(component)) AddDisabledImage(lookupEdit->F2Button());
    }
}

void TVXForm::FormShow(vcl::TObject*) {
    if (LanguageOnShow) ApplyLanguage(this, true);
}

void TVXForm::ApplyLanguage(vcl::TComponent* target, bool withAncestors) {
    // Stopping at the form class keeps TVXForm's own package in the chain; ApplyOwnLanguage stops
    // at TVXForm and leaves it out.
    ApplyPackages(target, withAncestors, vcl::TForm::StaticClass());
}

void TVXForm::ApplyOwnLanguage(vcl::TComponent* target, bool withAncestors) {
    ApplyPackages(target, withAncestors, TVXForm::StaticClass());
}

// The packages of the class chain are applied from the most basic class to
// the target's own, so that a descendant's package overrides its ancestors'.
void TVXForm::ApplyPackages(vcl::TComponent* target, bool withAncestors, const vcl::TClassInfo& stopClass) {
    std::deque<std::string> classNames;
    // For a chain TfrmGeneCondition → TVXForm → TForm with TForm as the stop, the deque becomes
    // [TVXForm, TfrmGeneCondition]. Without ancestors only the target's own class is taken, and a
    // target whose class is the stop class itself gives no packages.
    for (const vcl::TClassInfo* c = &target->ClassType(); c && c != &stopClass; c = c->ClassParent()) {
        classNames.push_front(c->ClassName());
        if (!withAncestors) break;
    }
    for (const std::string& className : classNames) {
        LangController->SetLangPackageName(className);
        // A class without a package file is skipped silently; only a file that exists but fails to
        // open is reported.
        if (!os::FileExists(LangController->FileName())) continue;
        if (OpenPackage()) LangController->Reader().ReadComponent(target);
    }
}

// A package that does not load is reported with its file name and skipped,
// so the form still shows with the texts of the other packages.
bool TVXForm::OpenPackage() {
    try {
        // The inner catch adds the file name to the controller's message. Exceptions of any other
        // type pass out of this method.
        try {
            LangController->SetActive(true);
        } catch (const LanguageControllerError& error) {
            throw LanguageControllerError(LangController->FileName() + ": " + error.what());
        }
    } catch (const LanguageControllerError&) {
        vcl::Application->HandleException(this);
        return false;
    }
    return true;
}

void TVXForm::ConvertForm() {
    // Converting twice is prevented by this flag, which FormCreate resets to false.
    if (Converted) return;
    VxConverter->ConvertForm(*this);
    Converted = true;
}

vcl::TModalResult TVXForm::ShowMessageBox(const std::string& text, vcl::TMsgDlgType type,
                                          vcl::TMsgDlgButtons buttons) {
    return VxConverter->ShowConvertedDialog(text, type, buttons);
}

std::string TVXForm::GetSystemCodePage() const {
    return VxConverter->SystemCodePage();
}

std::string TVXForm::GetUICodePage() const {
    return VxConverter->UICodePage();
}

std::string TVXForm::GetText(const std::string& className, const std::string& key, bool convertDefault,
                             const std::string& defaultText) const {
    // The default is converted for display only when convertDefault is true. GetLangMessage is
    // given this text to answer when the package or the key is missing.
    const std::string text = convertDefault ? rtl::VarToStr(VxConverter->ResToUI(defaultText)) : defaultText;
    return GetLangMessage(LangController->DesignType(), className, key, text);
}
