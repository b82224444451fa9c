// The base form: disabled button images, fonts for an English user
// interface, language packages along the class chain and message texts by key.

#include "framework/VXForm.h"

#include "FrameworkTestSupport.h"

#include "platform/vcl/Buttons.h"
#include "platform/vcl/StdCtrls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vcl;
using frameworktest::FrameworkTest;
using ::testing::ElementsAre;

// Rows of pixels as letters with a legend, and back.
std::unique_ptr<TBitmap> FromRows(const std::vector<std::string>& rows, const std::map<char, TColor>& legend) {
    // Width comes from the first row and height from the row count; a letter absent from the
    // legend makes at() throw.
    auto bitmap = std::make_unique<TBitmap>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap->Height(); ++y) {
        for (int x = 0; x < bitmap->Width(); ++x) bitmap->SetPixel(x, y, legend.at(rows[y][x]));
    }
    return bitmap;
}

// Reads from left for width columns, or to the right edge when width is negative, writing the
// legend letter whose colour's RGB matches the pixel and ? where none does; when two legend
// colours match, the later key wins.
std::vector<std::string> ToRows(const TBitmap& bitmap, const std::map<char, TColor>& legend, int left = 0,
                                int width = -1) {
    std::vector<std::string> rows;
    const int right = width < 0 ? bitmap.Width() : left + width;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = left; x < right; ++x) {
            char letter = '?';
            for (const auto& [key, color] : legend) {
                if (ColorToRGB(color) == bitmap.Pixel(x, y)) letter = key;
            }
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// clOlive is the transparent colour of the test glyphs.
const std::map<char, TColor> kGlyphColors{{'O', clOlive}, {'K', clBlack}, {'W', clWhite}, {'G', clGray}};
// The colours a disabled image is drawn in: face for the background, shadow and highlight for the
// embossed marks.
const std::map<char, TColor> kDisabledColors{{'F', clBtnFace}, {'S', clBtnShadow}, {'H', clBtnHighlight}};

// The glyph is olive where transparent (its bottom-left pixel).
const std::vector<std::string> kGlyph{"OOOOO",  //
                                      "OKKGO",  //
                                      "OKWKO",  //
                                      "OKKKO",  //
                                      "OOOOO"};

TEST(DisabledImageTest, DarkPixelsAndLightOutlinePixelsAreEmbossed) {
    const struct {
        std::vector<std::string> glyph;
        std::vector<std::string> disabled;
    } cases[] = {
        // Dark pixels are marked; the white one inside is not (no transparent neighbour).
        {kGlyph, {"FFFFF", "FSSSF", "FSHSH", "FSSSH", "FFHHH"}},
        // Light pixels count only next to the transparent colour; at the
        // border the pixel itself stands for the missing neighbour.
        {{"WWO", "WWO", "OOO"}, {"FSF", "SSH", "FHH"}},
        {{"OOO", "OWO", "OOO"}, {"FFF", "FSF", "FFH"}},
    };
    for (const auto& c : cases) {
        const auto glyph = FromRows(c.glyph, kGlyphColors);
        // clOlive is passed as the transparent colour; reading back with the disabled legend turns
        // any pixel in another colour into ?.
        EXPECT_EQ(ToRows(*MakeDisabledImage(*glyph, clOlive), kDisabledColors), c.disabled);
    }
}

// A form with buttons of one and of two images, and one without any.
class TButtonForm : public TVXForm {
public:
    // The buttons are built here so the form's handling of glyphs can be checked right after
    // CreateForm.
    explicit TButtonForm(TComponent* owner) : TVXForm(owner) {
        SetName("ButtonForm");
        const auto glyph = FromRows(kGlyph, kGlyphColors);
        speedButton = Make<TSpeedButton>("speedButton");
        speedButton->SetGlyph(glyph.get());
        bitButton = Make<TBitBtn>("bitButton");
        bitButton->SetGlyph(glyph.get());
        twoImages = Make<TSpeedButton>("twoImages");
        // The 5×5 glyph widened to 10 pixels and declared as two images, so the form must keep it
        // as it is.
        TBitmap wide;
        wide.Assign(glyph.get());
        wide.SetWidth(10);
        twoImages->SetGlyph(&wide);
        twoImages->SetNumGlyphs(2);
        // noGlyph gets no glyph and label is no button, so the form should leave both alone.
        noGlyph = Make<TBitBtn>("noGlyph");
        label = Make<TLabel>("label");
    }

    // Class info chained to TVXForm's, so the packages of both classes are looked up by class
    // name.
    static const TClassInfo& StaticClass() {
        static const TClassInfo info("TButtonForm", &TVXForm::StaticClass());
        return info;
    }
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TSpeedButton* speedButton;
    TBitBtn* bitButton;
    TSpeedButton* twoImages;
    TBitBtn* noGlyph;
    TLabel* label;

private:
    template <class T>
    T* Make(const char* name) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        return control;
    }
};

class VXFormTest : public FrameworkTest {};

// By the time CreateForm returns, each single-image button's glyph is 10 pixels wide: columns 0–4
// the original, columns 5–9 the disabled image DisabledImageTest expects for kGlyph.
TEST_F(VXFormTest, SingleImageButtonsGainTheirDisabledImageBesideTheirOwn) {
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    const std::vector<std::string> disabled{"FFFFF", "FSSSF", "FSHSH", "FSSSH", "FFHHH"};
    for (TBitmap* glyph : {form->speedButton->Glyph(), form->bitButton->Glyph()}) {
        ASSERT_EQ(glyph->Width(), 10);
        EXPECT_EQ(ToRows(*glyph, kGlyphColors, 0, 5), kGlyph);
        EXPECT_EQ(ToRows(*glyph, kDisabledColors, 5, 5), disabled);
    }
    EXPECT_EQ(form->speedButton->NumGlyphs(), 2);
    EXPECT_EQ(form->bitButton->NumGlyphs(), 2);

    // A button with two images keeps them; one without a glyph stays without.
    EXPECT_EQ(form->twoImages->NumGlyphs(), 2);
    EXPECT_EQ(ToRows(*form->twoImages->Glyph(), kGlyphColors, 0, 5), kGlyph);
    // The widened half of twoImages still reads as white, untouched by the form.
    EXPECT_EQ(ToRows(*form->twoImages->Glyph(), kGlyphColors, 5, 5),
              std::vector<std::string>(5, "WWWWW"));
    EXPECT_TRUE(form->noGlyph->Glyph()->Empty());
    EXPECT_EQ(form->noGlyph->NumGlyphs(), 1);
}

// Only code page 437 counts as English: its controls get Tahoma with the GB2312 set, while 936 and
// 950 keep 宋体 with the default set.
TEST_F(VXFormTest, AnEnglishUserInterfaceGetsTahomaWithTheGbCharacterSet) {
    const struct {
        const char* uiCodePage;
        bool english;
    } cases[] = {{"437", true}, {"936", false}, {"950", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uiCodePage);
        // Written before the form is created, since the form reads its code page then.
        WriteClientIni("127.0.0.1", c.uiCodePage);
        const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
        EXPECT_EQ(form->GetUICodePage(), c.uiCodePage);
        for (TControl* control : std::vector<TControl*>{form->label, form->speedButton, form->bitButton}) {
            EXPECT_EQ(control->Font()->Name(), c.english ? "Tahoma" : "宋体") << control->Name();
            EXPECT_EQ(control->Font()->Charset(), c.english ? GB2312_CHARSET : DEFAULT_CHARSET) << control->Name();
        }
        EXPECT_EQ(form->Font()->Name(), "宋体");  // the form's own font is left
    }
}

TEST_F(VXFormTest, EachClassOfTheChainAppliesItsPackageWhenShownTheOwnClassLast) {
    // The base package gives the label a caption and hint, the derived one a caption and font; the
    // derived one is applied after, so its caption wins while the hint survives.
    WritePackage("CHS", "TVXForm", R"(<TVXForm Caption="基础窗体"><label Caption="基础标签" Hint="提示"/></TVXForm>)");
    // The label element sits inside an unrelated element and still applies, so elements are found
    // by name below the root.
    WritePackage("CHS", "TButtonForm",
                 R"(<TButtonForm Caption="按钮窗体"><x><label Caption="按钮标签" Font.Name="SimHei"/></x></TButtonForm>)");
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    form->Show();
    EXPECT_EQ(form->Caption(), "按钮窗体");
    EXPECT_EQ(form->label->Caption(), "按钮标签");
    EXPECT_EQ(form->label->Hint(), "提示");
    EXPECT_EQ(form->label->Font()->Name(), "SimHei");
    // The controller ends on the package of the form's own class, the last applied.
    EXPECT_EQ(form->LangController->LangPackageName(), "TButtonForm");

    // Applied again on every show.
    form->label->SetCaption("changed");
    form->Hide();
    form->Show();
    EXPECT_EQ(form->label->Caption(), "按钮标签");
}

TEST_F(VXFormTest, PackagesComeFromTheFolderOfTheUserInterfaceLanguage) {
    // Code page 437 selects the ENG folder, so the CHS package is ignored.
    WriteClientIni("127.0.0.1", "437");
    WritePackage("CHS", "TButtonForm", R"(<TButtonForm Caption="中文"/>)");
    WritePackage("ENG", "TButtonForm", R"(<TButtonForm Caption="English"/>)");
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    form->Show();
    EXPECT_EQ(form->Caption(), "English");
}

TEST_F(VXFormTest, ABrokenPackageIsReportedWithItsFileAndSkippedAndTheFormStillShows) {
    WritePackage("CHS", "TVXForm", R"(<TVXForm><label Caption="基础标签"/></TVXForm>)");
    // Cut off inside an attribute, so this package cannot be parsed.
    WritePackage("CHS", "TButtonForm", "<TButtonForm Caption=");
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    form->Show();
    EXPECT_TRUE(form->Showing());
    // The base package was still applied.
    EXPECT_EQ(form->label->Caption(), "基础标签");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, mtError);
    // The error names the file of the broken package.
    EXPECT_THAT(Shown()[0].Text, ::testing::HasSubstr("TButtonForm.Lng: "));
}

TEST_F(VXFormTest, ExcludedComponentsKeepTheirTextsButTheirOwnedOnesAreRead) {
    WritePackage("CHS", "TButtonForm", R"(<TButtonForm><label Caption="x"/><bitButton Caption="y"/></TButtonForm>)");
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    form->label->SetCaption("kept");
    TStringList excluded;
    // Surrounding spaces and upper case still match the label's name, so the comparison trims and
    // ignores case.
    excluded.Add("  LABEL ");
    form->LangController->SetExcludeControls(&excluded);
    form->Show();
    EXPECT_EQ(form->label->Caption(), "kept");
    // bitButton is not excluded and takes its caption from the package.
    EXPECT_EQ(form->bitButton->Caption(), "y");
}

TEST_F(VXFormTest, GetTextFallsBackToTheDefaultForAMissingPackageElementOrAttribute) {
    // sDeleteProj has a Msg attribute; sNoMsg has only Text, so its lookup falls back like a
    // missing key.
    WritePackage("CHS", "TfrmBaseGene", R"(<TfrmBaseGene><sDeleteProj Msg="删除吗？"/><sNoMsg Text="x"/></TfrmBaseGene>)");
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    const struct {
        const char* className;
        const char* key;
        const char* text;
    } cases[] = {
        {"TfrmBaseGene", "sDeleteProj", "删除吗？"},
        {"TfrmBaseGene", "sOption", "默认"},
        {"TfrmBaseGene", "sNoMsg", "默认"},
        {"TfrmNoPackage", "sDeleteProj", "默认"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.key);
        // Each case reads Msg from the package or returns the default 默认 passed in.
        EXPECT_EQ(form->GetText(c.className, c.key, true, "默认"), c.text);
    }
}

TEST_F(VXFormTest, ConvertFormMarksTheFormConvertedOnce) {
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    EXPECT_FALSE(form->Converted);
    // A second call leaves the flag set and raises nothing.
    form->ConvertForm();
    form->ConvertForm();
    EXPECT_TRUE(form->Converted);
}

TEST_F(VXFormTest, ConverterMessageBoxesCarryTheFormCaptionAndPadGbTexts) {
    const TOwnedPtr<TButtonForm> form(CreateForm<TButtonForm>(nullptr));
    form->SetCaption("银行存款月结");
    Driver().QueueAnswer(mrYes);
    // The queued mrYes answers this dialog.
    EXPECT_EQ(form->ShowMessageBox("确实要删除此方案吗？", mtConfirmation, {mbYes, mbNo}), mrYes);
    // Empty text shows no dialog and returns mrNone, so only one dialog is recorded.
    EXPECT_EQ(form->ShowMessageBox("", mtError, {mbOK}), mrNone);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Caption, "银行存款月结");
    // The text comes back with six spaces after it.
    EXPECT_EQ(Shown()[0].Text, "确实要删除此方案吗？      ");
    EXPECT_EQ(Shown()[0].DialogType, mtConfirmation);
}

}  // namespace
