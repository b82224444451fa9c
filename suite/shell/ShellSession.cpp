#include "suite/shell/ShellSession.h"

#include "platform/os/DynLib.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "suite/shell/CounterService.h"
#include "suite/shell/LookupService.h"
#include "suite/shell/ServiceArguments.h"
#include "suite/shell/ShellDatabase.h"
#include "suite/shell/ShellTexts.h"
#include "suite/shell/ValidatorService.h"

#include <chrono>
#include <filesystem>

namespace shell {
namespace {

constexpr const char* kMessageSql =
    "SELECT MS003, MS004, MS005 FROM VXMESSAGE WHERE MS001 = :MSGTYPE AND MS002 = :MSGNUMBER";

// The catalogue column of a language among MS003 (simplified Chinese), MS004, MS005.
std::size_t MessageColumn(TLanguage language) {
    switch (language) {
    case TLanguage::SimplifiedChinese: return 0;
    case TLanguage::TraditionalChinese: return 1;
    case TLanguage::English: break;
    }
    return 2;
}

// The file's last modification as local "yyyy-mm-dd hh:nn:ss".
std::string ModificationStamp(const std::string& file) {
    const auto written = std::filesystem::last_write_time(file);
    const auto instant = std::chrono::file_clock::to_sys(written);
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::LocalDateTime(instant));
}

// The one text argument of a call that passes [text] (or the text alone).
std::string SingleText(const rtl::Variant& argument) {
    return rtl::VarToStr(argument.IsArray() ? ArrayElement(argument, 0) : argument);
}

}  // namespace

TShellSession::TShellSession(TShellContextPtr context)
    : rtl::DispatchObject("VxShell.Session"),
      context_(std::move(context)),
      counter_(rtl::AutoObjectPtr(std::make_shared<TCounterService>(context_))),
      validator_(rtl::AutoObjectPtr(std::make_shared<TValidatorService>(context_))),
      lookup_(rtl::AutoObjectPtr(std::make_shared<TLookupService>(context_))) {
    DefineProperty("Com_Counter", [this] { return counter_; });
    DefineProperty("Com_Validator", [this] { return validator_; });
    DefineProperty("Com_F2Window", [this] { return lookup_; });
    DefineProperty("ProductID", [this] { return rtl::Variant(context_->Installation.ProductId); });
    DefineMethod("GetMessage", 2, [this](Args& args) {
        return rtl::Variant(MessageText(rtl::VarToStr(args[0]), rtl::VarToStr(args[1])));
    });
    DefineMethod("CallHelp", 1, [this](Args& args) {
        CallHelp(args[0]);
        return rtl::Variant();
    });
    DefineMethod("GetFileList", 1,
                 [this](Args& args) { return rtl::Variant(DescribeServerFile(SingleText(args[0]))); });
}

std::string TShellSession::MessageText(const std::string& type, const std::string& number) const {
    if (OnMessageRequested) OnMessageRequested(type, number);
    TShellDatabase database(TDatabaseKind::Company, context_->Session.DatabaseName);
    const TQueryResult found =
        database.Query(kMessageSql, {{"MSGTYPE", rtl::UpperCase(rtl::Trim(type))}, {"MSGNUMBER", rtl::Trim(number)}});
    const TLanguage language = context_->Installation.Language;
    if (found.Rows.empty()) return rtl::Format(ShellText(TShellText::MissingMessage, language), type, number);
    return rtl::VarToStr(found.Rows.front()[MessageColumn(language)]);
}

void TShellSession::CallHelp(const rtl::Variant& request) {
    if (!request.IsArray() || request.DimCount() != 1 || request.Length() < 2)
        throw rtl::Exception("CallHelp takes one array [subsystem, help id]");
    THelpRequest help{rtl::VarToStr(ArrayElement(request, 0)), rtl::VarToStr(ArrayElement(request, 1))};
    helpRequests_.push_back(help);
    if (OnHelpRequested) OnHelpRequested(help);
}

std::string TShellSession::DescribeServerFile(const std::string& fileName) const {
    const std::string name = os::ExtractFileName(rtl::Trim(fileName));
    if (name.empty()) return {};
    // A package folder may hold only the file's archive ("<name>.zip"), from
    // which workstations fetch it; the archive then stands for the file.
    for (const std::string& folder : context_->Installation.ServerPackageFolders) {
        std::string file = os::FindLibraryFile(os::IncludeTrailingSeparator(folder) + name);
        if (file.empty()) file = os::FindFileNoCase(os::IncludeTrailingSeparator(folder) + name + ".zip");
        if (!file.empty()) return "<Modify>" + ModificationStamp(file) + "</Modify><Path>" + file + "</Path>";
    }
    return {};
}

}  // namespace shell
