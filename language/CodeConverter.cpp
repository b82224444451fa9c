#include "language/CodeConverter.h"

#include "platform/vcl/Forms.h"
#include "support/CoravelINI.h"


const vcl::TClassInfo& TCodeConverter::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TCodeConverter>(
        "TCodeConverter", &vcl::TComponent::StaticClass(), [](vcl::TPropertyTable<TCodeConverter>& p) {
            p.Property("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType);
        });
    return info;
}

TCodeConverter::TCodeConverter(vcl::TComponent* owner) : TComponent(owner) {
    const vx::TCoravelIniC ini;
    systemCodePage_ = ini.SystemCodePage;
    uiCodePage_ = ini.UICodePage;
    dbCodePage_ = ini.DBCodePage;
    uiConvertMode_ = ini.UIConvertMode;
    dbConvertMode_ = ini.DBConvertMode;
}

rtl::Variant TCodeConverter::ConvertValue(int direction, const rtl::Variant& value) const {
    // Only the translator converts text; without one every value stays as it is.
    return value;
}

int TCodeConverter::Reversed(int direction) {
    if (direction == 1) return 2;
    if (direction == 2) return 1;
    return 0;
}

rtl::Variant TCodeConverter::UIToDB(const rtl::Variant& value) const {
    try {
        return ConvertValue(Reversed(dbConvertMode_), value);
    } catch (const std::exception&) {
        return value;
    }
}

rtl::Variant TCodeConverter::UIToRes(const rtl::Variant& value) const {
    try {
        return ConvertValue(Reversed(uiConvertMode_), value);
    } catch (const std::exception&) {
        return value;
    }
}

std::string TCodeConverter::Big5ToGB(const std::string& text) const {
    return rtl::VarToStr(ConvertValue(1, text));
}

std::string TCodeConverter::GBToBig5(const std::string& text) const {
    return rtl::VarToStr(ConvertValue(2, text));
}

void TCodeConverter::ApplyModeFont(int mode, vcl::TFont& font) {
    switch (mode) {
    case 0:
    case 1:
    case 4:
        font.SetName("SimSun");
        font.SetCharset(vcl::GB2312_CHARSET);
        break;
    case 2:
    case 3:
        font.SetName("SimSun");
        font.SetCharset(vcl::CHINESEBIG5_CHARSET);
        break;
    default: break;
    }
}

void TCodeConverter::ConvertForm(vcl::TCustomForm& form) const {
    // Every step of the form's conversion passes its texts through the
    // translator; without one there is nothing to convert.
}

vcl::TModalResult TCodeConverter::ShowConvertedDialog(const std::string& text, vcl::TMsgDlgType type,
                                                      vcl::TMsgDlgButtons buttons) const {
    if (text.empty()) return vcl::mrNone;
    const bool gbWorkstation = uiCodePage_ == "936" || systemCodePage_ == "936";
    const vcl::TOwnedPtr<vcl::TMessageForm> dialog(
        vcl::CreateMessageDialog(gbWorkstation ? text + "      " : text, type, buttons));
    if (auto* form = dynamic_cast<vcl::TCustomForm*>(Owner())) {
        if (form->WindowState() == vcl::wsMinimized) form->SetWindowState(vcl::wsNormal);
        dialog->SetCaption(form->Caption());
    }
    ApplyModeFont(uiConvertMode_, *dialog->Font());
    return dialog->ShowModal();
}
