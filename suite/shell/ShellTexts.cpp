/*
 * Looks up each shell text in a fixed table that pairs every TShellText with its simplified
 * Chinese, traditional Chinese and English wording; ShellText scans the table and picks the column
 * of the language. Texts with %s are formats that callers fill with rtl::Format, in the order the
 * placeholders appear.
 */
#include "suite/shell/ShellTexts.h"

#include <array>

namespace shell {
namespace {

// One row per text; MissingMessage's "%s%s" joins the type letter and the number, so type E and
// number 12 read "Message E12 is not defined" in English.
struct TTranslations {
    TShellText Text;
    const char* SimplifiedChinese;
    const char* TraditionalChinese;
    const char* English;
};

// Entries are matched by their Text value, not by position, so their order does not matter as long
// as each text appears once; with two entries for one text the first wins.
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
    TTranslations{TShellText::ShellCaption, "桌面程序", "桌面程式", "Desktop"},
    TTranslations{TShellText::User, "用户", "使用者", "User"},
    TTranslations{TShellText::Password, "密码", "密碼", "Password"},
    TTranslations{TShellText::Database, "数据库", "資料庫", "Database"},
    TTranslations{TShellText::Company, "公司", "公司", "Company"},
    TTranslations{TShellText::SignIn, "登录", "登入", "Sign In"},
    TTranslations{TShellText::Close, "关闭", "關閉", "Close"},
    TTranslations{TShellText::Programs, "%s @ %s / %s", "%s @ %s / %s", "%s @ %s / %s"},
    TTranslations{TShellText::ProgramId, "程序", "程式", "Program"},
    TTranslations{TShellText::ProgramName, "名称", "名稱", "Name"},
    TTranslations{TShellText::Open, "打开", "開啟", "Open"},
    TTranslations{TShellText::SignInIncomplete, "请输入用户、密码、公司和数据库。", "請輸入使用者、密碼、公司和資料庫。",
                  "Enter the user, the password, the company and the database."},
    TTranslations{TShellText::SignInRefused, "登录被拒绝：%s", "登入被拒絕：%s", "Sign-in refused: %s"},
    TTranslations{TShellText::ProgramNotOpened, "程序 %s 无法打开：%s", "程式 %s 無法開啟：%s",
                  "The program %s cannot be opened: %s"},
    TTranslations{TShellText::NoModule, "找不到程序 %s 的模块", "找不到程式 %s 的模組", "No module for the program %s"},
};

}  // namespace

std::string ShellText(TShellText text, TLanguage language) {
    for (const TTranslations& entry : kTexts) {
        // A linear scan; with fewer than thirty entries it stays cheap even when run for every
        // caption.
        if (entry.Text != text) continue;
        switch (language) {
        case TLanguage::SimplifiedChinese: return entry.SimplifiedChinese;
        case TLanguage::TraditionalChinese: return entry.TraditionalChinese;
        case TLanguage::English: return entry.English;
        }
    }
    // A text with no entry, or a language outside the three cases, gives an empty string rather
    // than an error.
    return {};
}

}  // namespace shell
