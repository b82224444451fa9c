#include "framework/BaseGeneU.h"

#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "support/LibStrs.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <map>

// ---- Program identity ------------------------------------------------------------------

bool IsLibraryFileName(std::string_view fileName) {
    const std::string extension = os::ExtractFileExt(fileName);
    return rtl::SameText(extension, ".dll") || rtl::SameText(extension, ".so");
}

std::string ProgramIdOfFile(std::string_view fileName) {
    const std::string name = os::ExtractFileName(fileName);
    const int suffix = static_cast<int>(os::ExtractFileExt(name).size()) + (IsLibraryFileName(name) ? 1 : 2);
    const int length = std::max(static_cast<int>(name.size()) - suffix, 6);
    return rtl::UpperCase(rtl::Copy(name, 1, length));
}

// ---- Message codes -----------------------------------------------------------------------

TMessageCode ParseMessageCode(std::string_view code) {
    std::string rest(code);
    TMessageCode message;
    message.Type = vx::CutFirstField(rest, ";");
    message.Number = vx::CutFirstField(rest, ";");
    message.Shown = rtl::StrToIntDef(message.Number, 0) > 0;
    while (!rest.empty() && message.Arguments.size() < kMessageArgumentCount)
        message.Arguments.push_back(vx::CutFirstField(rest, ";"));
    if (message.Arguments.empty()) message.Arguments.emplace_back();
    if (!message.Shown && !message.Number.empty()) message.Number.erase(0, 1);
    return message;
}

std::string FillMessageText(const std::string& text, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts(arguments);
    texts.resize(std::max<std::size_t>(texts.size(), kMessageArgumentCount));
    const std::vector<rtl::FormatArg> list(texts.begin(), texts.end());
    try {
        return rtl::FormatList(text, list);
    } catch (const rtl::EConvertError&) {
        std::string unfilled = text + "\r";
        for (const std::string& argument : arguments) unfilled += argument + ";";
        return unfilled;
    }
}

vcl::TMsgDlgType MessageBoxKind(std::string_view type) {
    if (type == "C" || type == "D" || type == "W") return vcl::mtWarning;
    if (type == "E") return vcl::mtError;
    if (type == "I") return vcl::mtInformation;
    if (type == "Q") return vcl::mtConfirmation;
    return vcl::mtCustom;
}

vcl::TMsgDlgButtons MessageCodeButtons(std::string_view type) {
    if (type == "C" || type == "Q" || type == "W") return vcl::mbOKCancel;
    if (type == "D") return vcl::mbYesNoCancel;
    return {vcl::mbOK};
}

std::string MessageButtonCaption(std::string_view buttonName) {
    static const std::map<std::string, std::string, std::less<>> captions{
        {"Yes", "是(&Y)"},         {"No", "否(&N)"},         {"OK", "确定"},
        {"Cancel", "取消"},        {"Abort", "中断(&A)"},    {"Retry", "重试(&R)"},
        {"Ignore", "忽略(&I)"},    {"All", "全部(&A)"},      {"NoToAll", "全否(&o)"},
        {"YesToAll", "全是(&A)"},  {"Help", "帮助(&H)"},
    };
    const auto found = captions.find(buttonName);
    return found == captions.end() ? std::string() : found->second;
}

// ---- Company settings ------------------------------------------------------------------------

std::string CategorySchemeDefault(std::string_view key, std::string_view uiCodePage) {
    struct TDefaults {
        const char* English;
        const char* Chinese;
    };
    // The English name of the fourth scheme repeats the third's.
    static const std::map<std::string, TDefaults> defaults{
        {"SYS007", {"Inv.Cate.1", "商品分类方式一"}},
        {"SYS008", {"Inv.Cate.2", "商品分类方式二"}},
        {"SYS009", {"Inv.Cate.3", "商品分类方式三"}},
        {"SYS010", {"Inv.Cate.3", "商品分类方式四"}},
    };
    const auto found = defaults.find(rtl::UpperCase(key));
    if (found == defaults.end()) return {};
    return uiCodePage == "437" ? found->second.English : found->second.Chinese;
}

// ---- Rights ---------------------------------------------------------------------------------------

namespace {

// A flag character of the rights flag string: true unless it is there and "N".
bool RightFlag(const std::string& flags, std::size_t position) {
    return flags.size() < position || flags[position - 1] != 'N';
}

}  // namespace

TRights UnpackRights(const rtl::Variant& record) {
    TRights rights;
    const std::string flags = vx::GetDelimitedField(rtl::VarToStr(record[1]), ",", 4);
    rights.LookupRightA = RightFlag(flags, 7);
    rights.LookupRightB = RightFlag(flags, 8);
    const rtl::Variant& items = record[5];
    const int count = items[0].AsInteger();
    rights.DataRestriction = rtl::VarToStr(record[4]) + "\3" + rtl::VarToStr(items[0]) + "\3";
    for (int i = 1; i <= count; ++i) rights.DataRestriction += rtl::VarToStr(items[i]) + "\3";
    return rights;
}

// ---- Locale -----------------------------------------------------------------------------------------

char LocaleDateSeparator() {
    const locale_t userLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (userLocale == static_cast<locale_t>(0)) return '/';
    const std::string dateFormat = nl_langinfo_l(D_FMT, userLocale);
    freelocale(userLocale);
    // The first character between two conversions ("%m/%d/%y") separates them.
    for (std::size_t i = 0; i < dateFormat.size(); ++i) {
        if (dateFormat[i] == '%') {
            ++i;
            continue;
        }
        if (!std::isalnum(static_cast<unsigned char>(dateFormat[i]))) return dateFormat[i];
    }
    return '/';
}
