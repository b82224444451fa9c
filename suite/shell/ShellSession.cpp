#include "suite/shell/ShellSession.h"

#include "platform/os/DynLib.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "suite/shell/CounterService.h"
#include "suite/shell/LookupService.h"
#include "suite/shell/ServiceArguments.h"
#include "suite/shell/ShellDatabase.h"
#include "suite/data/SqlScripts.h"
#include "suite/shell/ShellTexts.h"
#include "suite/shell/ValidatorService.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>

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

// The message rows of the catalogue the installation ships, built once into a
// database in memory from the script that fills the company databases'.
rtl::Variant ShippedMessage(const ado::TParameterValues& key) {
    static std::mutex mutex;
    static std::unique_ptr<ado::TVxADOConnection> catalogue;
    const std::lock_guard lock(mutex);
    if (!catalogue) {
        auto built = std::make_unique<ado::TVxADOConnection>(
            ado::MakeConnectionString({":memory:", "", ado::TOpenMode::ReadWriteCreate}));
        built->ExecSQL(suite::sql::kCompanySchema);
        built->ExecSQL(suite::sql::kCompanyMessages);
        catalogue = std::move(built);
    }
    return ado::SelectRows(*catalogue, kMessageSql, key);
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

// The company's catalogue; when the company database cannot be read (another
// program holds it locked, say), the catalogue the installation ships, so
// that the message saying so can still be shown.
std::string TShellSession::MessageText(const std::string& type, const std::string& number) const {
    if (OnMessageRequested) OnMessageRequested(type, number);
    const ado::TParameterValues key{{"MSGTYPE", rtl::UpperCase(rtl::Trim(type))}, {"MSGNUMBER", rtl::Trim(number)}};
    rtl::Variant found;
    try {
        TShellDatabase database(TDatabaseKind::Company, context_->Session.DatabaseName);
        found = ado::SelectRows(database.Connection(), kMessageSql, key);
    } catch (const ado::EDatabaseError&) {
        found = ShippedMessage(key);
    }
    const TLanguage language = context_->Installation.Language;
    if (found.Length() == 0) return rtl::Format(ShellText(TShellText::MissingMessage, language), type, number);
    return rtl::VarToStr(found[0][static_cast<int>(MessageColumn(language))]);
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
