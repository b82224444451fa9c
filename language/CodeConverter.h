#pragma once
// The code-page converter every base form owns (component VxConverter). It
// reads the installation's code pages once, at construction, and converts
// texts between GB (936, simplified characters) and Big5 (950, traditional
// characters) in the direction they require: whole forms when they are first
// shown, form and language texts for display (ResToUI), database texts for
// display (DBToUI) and entered texts back (UIToRes, UIToDB). Fonts are switched
// to "SimSun" with the character set of the display code page.
//
// The text itself is converted by the suite's translator library, which the
// converter loads when the user interface needs conversion (UI mode not 0).

#include "language/LanguageController.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TSelectPanel;
class TTranslator;

namespace vcl {
class TCustomComboBox;
class TCustomListView;
class TCustomTreeView;
class TCellProperties;
class TCustomForm;
class TStringAlignGrid;
class TStringGrid;
class TTabSet;
}  // namespace vcl

class TCodeConverter : public vcl::TComponent {
public:
    // Reads the workstation configuration (the design type of a new converter)
    // and, when the user interface needs conversion, loads the translator;
    // the translator's load errors reach the creator.
    explicit TCodeConverter(vcl::TComponent* owner);
    ~TCodeConverter() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // A design type assigned after construction does not read the settings again.
    TDesignType DesignType() const { return designType_; }
    void SetDesignType(TDesignType designType) { designType_ = designType; }

    const std::string& SystemCodePage() const { return systemCodePage_; }
    const std::string& UICodePage() const { return uiCodePage_; }
    const std::string& DBCodePage() const { return dbCodePage_; }
    std::uint8_t UIConvertMode() const { return uiConvertMode_; }
    std::uint8_t DBConvertMode() const { return dbConvertMode_; }
    bool TranslatorLoaded() const { return translator_ != nullptr; }

    // Direction 1 converts Big5 to GB, 2 GB to Big5, any other nothing. Without
    // a translator, and for empty and null values, the value stays.
    // A single value becomes the converted text (directions 1 and 2 only).
    // A one-dimensional array: nested arrays are converted in turn, null
    // elements stay, every other element becomes a text (empty ones the empty
    // text, numbers their digits), converted in directions 1 and 2. A
    // two-dimensional array converts each element as a single value; arrays
    // of more dimensions stay. Texts keep their kind (ansi or wide); other
    // values become wide texts. The translator's failures pass on.
    rtl::Variant ConvertValue(int direction, const rtl::Variant& value) const;
    rtl::Variant DBToUI(const rtl::Variant& value) const { return ConvertValue(dbConvertMode_, value); }
    rtl::Variant ResToUI(const rtl::Variant& value) const { return ConvertValue(uiConvertMode_, value); }
    // The reverse directions; a failure gives the value back unchanged.
    rtl::Variant UIToDB(const rtl::Variant& value) const;
    rtl::Variant UIToRes(const rtl::Variant& value) const;
    // Direct conversions; the text unchanged when it is empty or no translator is loaded.
    std::string Big5ToGB(const std::string& text) const;
    std::string GBToBig5(const std::string& text) const;

    // Modes 0, 1 and 4: "SimSun" with GB2312_CHARSET; 2 and 3: "SimSun" with
    // CHINESEBIG5_CHARSET; any other mode leaves the font.
    static void ApplyModeFont(int mode, vcl::TFont& font);

    // Converts every text of the form for display in the UI mode's direction:
    // captions, hints, item and line lists, status panels, list views, tab
    // sets, select panels, combo boxes, tree views and grids, and switches fonts, combo and
    // list boxes and menus to the display code page. Only a loaded translator
    // converts. Each call converts again, so callers convert a form once.
    void ConvertForm(vcl::TCustomForm& form) const;

    // A modal message dialog captioned like the owning form; an empty text
    // shows nothing and gives mrNone.
    vcl::TModalResult ShowConvertedDialog(const std::string& text, vcl::TMsgDlgType type,
                                          vcl::TMsgDlgButtons buttons) const;

private:
    static int Reversed(int direction);
    std::string ConvertText(int direction, const std::string& text) const;
    rtl::Variant ConvertArray(int direction, const rtl::Variant& array) const;

    // The steps of a form's conversion, all in the UI mode's direction.
    std::string ToUI(const std::string& text) const { return ConvertText(uiConvertMode_, text); }
    void ConvertComponent(vcl::TComponent& component) const;
    void ConvertTextProperty(vcl::TObject& object, std::string_view name) const;
    void ConvertLines(vcl::TStrings& lines) const;
    void ConvertStringsProperty(vcl::TComponent& component, std::string_view name) const;
    void ApplyFontProperty(vcl::TComponent& component, std::string_view name) const;
    void SwitchStyleToOwnerDraw(vcl::TComponent& component) const;
    void ConvertStatusPanels(vcl::TComponent& component) const;
    void ConvertByKind(vcl::TComponent& component) const;
    void ConvertListView(vcl::TCustomListView& listView) const;
    void ConvertTabSet(vcl::TTabSet& tabSet) const;
    void ConvertSelectPanel(TSelectPanel& panel) const;
    std::unique_ptr<vcl::TStringList> ConvertedCopy(const vcl::TStrings& lines) const;
    void ConvertComboBox(vcl::TCustomComboBox& comboBox) const;
    void ConvertTreeView(vcl::TCustomTreeView& treeView) const;
    void ConvertAlignGrid(vcl::TStringAlignGrid& grid) const;
    void ConvertCellRecord(vcl::TCellProperties& record) const;
    void ConvertStringGrid(vcl::TStringGrid& grid) const;

    std::unique_ptr<TTranslator> translator_;
    TDesignType designType_ = dtClient;
    std::string systemCodePage_ = "936";
    std::string uiCodePage_ = "936";
    std::string dbCodePage_ = "936";
    std::uint8_t uiConvertMode_ = 0;
    std::uint8_t dbConvertMode_ = 0;
};
