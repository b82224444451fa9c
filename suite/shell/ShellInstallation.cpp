/*
 * Maps language codes and code pages to TLanguage and gathers the shell's installation settings.
 * The language comes from the client configuration's UI code page, the package folders from the
 * server configuration, and the product code from the registry.
 */
#include "suite/shell/ShellInstallation.h"

#include "platform/os/Registry.h"
#include "platform/rtl/StrUtils.h"
#include "support/CoravelINI.h"

namespace shell {
namespace {

constexpr const char* kCoravelKey = "\\Software\\VXR\\Coravel";

// The product code the registry names ("ProductID" of the installation's key); 0 when none.
int RegistryProductId() {
    os::TRegistry registry;
    registry.RootKey = os::HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(kCoravelKey)) return 0;
    // A missing key gives 0, and so does a value that does not parse as an integer after trimming.
    return rtl::StrToIntDef(rtl::Trim(registry.ReadString("ProductID")), 0);
}

}  // namespace

bool TryParseLanguage(std::string_view name, TLanguage& language) {
    if (rtl::SameText(name, "CHS")) language = TLanguage::SimplifiedChinese;
    else if (rtl::SameText(name, "CHT")) language = TLanguage::TraditionalChinese;
    else if (rtl::SameText(name, "ENG")) language = TLanguage::English;
    else return false;
    return true;
}

const char* LanguageName(TLanguage language) {
    switch (language) {
    case TLanguage::SimplifiedChinese: return "CHS";
    case TLanguage::TraditionalChinese: return "CHT";
    // English leaves the switch and shares the fallback "ENG" with any value outside the enum.
    case TLanguage::English: break;
    }
    return "ENG";
}

TLanguage LanguageOfCodePage(std::string_view uiCodePage) {
    if (uiCodePage == "936") return TLanguage::SimplifiedChinese;
    if (uiCodePage == "950") return TLanguage::TraditionalChinese;
    return TLanguage::English;
}

TShellInstallation TShellInstallation::FromConfiguration() {
    const vx::TCoravelIniC client;
    const vx::TCoravelIniS server;
    TShellInstallation installation;
    installation.Language = LanguageOfCodePage(client.UICodePage);
    installation.ServerPackageFolders = server.WorkDLLPaths;
    installation.ProductId = RegistryProductId();
    return installation;
}

}  // namespace shell
