#pragma once
// The code-page converter every base form owns (component VxConverter). It
// reads the installation's code pages once, at construction, and converts
// texts between GB (936) and Big5 (950) in the direction they require: form
// and language texts for display (ResToUI), database texts for display
// (DBToUI) and entered texts back (UIToRes, UIToDB). Fonts are switched to
// "SimSun" with the character set of the display code page.
//
// The conversion of text itself belongs to the suite's translator library;
// this build does not bind it, so no translator is loaded and every text
// passes unchanged, as on an installation that needs no conversion.

#include "language/LanguageController.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <string>

class TCodeConverter : public vcl::TComponent {
public:
    // Reads the workstation configuration (the design type of a new converter).
    explicit TCodeConverter(vcl::TComponent* owner);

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

    // Direction 1 converts Big5 to GB, 2 GB to Big5, any other nothing. Arrays
    // convert element by element; without a translator the value stays.
    rtl::Variant ConvertValue(int direction, const rtl::Variant& value) const;
    rtl::Variant DBToUI(const rtl::Variant& value) const { return ConvertValue(dbConvertMode_, value); }
    rtl::Variant ResToUI(const rtl::Variant& value) const { return ConvertValue(uiConvertMode_, value); }
    // The reverse directions; a failure gives the value back unchanged.
    rtl::Variant UIToDB(const rtl::Variant& value) const;
    rtl::Variant UIToRes(const rtl::Variant& value) const;
    std::string Big5ToGB(const std::string& text) const;
    std::string GBToBig5(const std::string& text) const;

    // Modes 0, 1 and 4: "SimSun" with GB2312_CHARSET; 2 and 3: "SimSun" with
    // CHINESEBIG5_CHARSET; any other mode leaves the font.
    static void ApplyModeFont(int mode, vcl::TFont& font);

    // Converts every text of the form for display. Only a loaded translator
    // converts, so without one the form stays as designed.
    void ConvertForm(vcl::TCustomForm& form) const;

    // A modal message dialog captioned like the owning form; an empty text
    // shows nothing and gives mrNone.
    vcl::TModalResult ShowConvertedDialog(const std::string& text, vcl::TMsgDlgType type,
                                          vcl::TMsgDlgButtons buttons) const;

private:
    static int Reversed(int direction);

    TDesignType designType_ = dtClient;
    std::string systemCodePage_ = "936";
    std::string uiCodePage_ = "936";
    std::string dbCodePage_ = "936";
    std::uint8_t uiConvertMode_ = 0;
    std::uint8_t dbConvertMode_ = 0;
};
