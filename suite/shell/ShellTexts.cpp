#include "suite/shell/ShellTexts.h"

#include <array>

namespace shell {
namespace {

struct TTranslations {
    TShellText Text;
    const char* SimplifiedChinese;
    const char* TraditionalChinese;
    const char* English;
};

constexpr std::array kTexts{
    TTranslations{TShellText::Ok, "确定", "確定", "OK"},
    TTranslations{TShellText::Cancel, "取消", "取消", "Cancel"},
    TTranslations{TShellText::Find, "查找", "查找", "Find"},
    TTranslations{TShellText::DatePickerCaption, "日期快手", "日期快手", "Pick a Date"},
    TTranslations{TShellText::Date, "日期", "日期", "Date"},
    TTranslations{TShellText::PreviousMonth, "上月", "上月", "Previous"},
    TTranslations{TShellText::NextMonth, "下月", "下月", "Next"},
    TTranslations{TShellText::Today, "今天", "今天", "Today"},
    TTranslations{TShellText::WeekDays, "日 一 二 三 四 五 六", "日 一 二 三 四 五 六",
                  "Su Mo Tu We Th Fr Sa"},
    TTranslations{TShellText::PhraseCaption, "常用词组", "常用詞組", "Phrases"},
    TTranslations{TShellText::InvalidDate, "日期 [%s] 不正确，请重新输入！", "日期 [%s] 不正確，請重新輸入！",
                  "The date [%s] is not valid. Please enter it again."},
    TTranslations{TShellText::MissingMessage, "讯息 %s%s 没有定义", "訊息 %s%s 沒有定義",
                  "Message %s%s is not defined"},
};

}  // namespace

std::string ShellText(TShellText text, TLanguage language) {
    for (const TTranslations& entry : kTexts) {
        if (entry.Text != text) continue;
        switch (language) {
        case TLanguage::SimplifiedChinese: return entry.SimplifiedChinese;
        case TLanguage::TraditionalChinese: return entry.TraditionalChinese;
        case TLanguage::English: return entry.English;
        }
    }
    return {};
}

}  // namespace shell
