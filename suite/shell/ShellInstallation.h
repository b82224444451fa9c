#pragma once
// What the shell knows of the installation it serves: where the server
// packages are, the product code, and the language of the session's texts.
// (Where the databases are is read from the server configuration at each
// use, see ShellDatabase.h.)

#include <string>
#include <string_view>
#include <vector>

namespace shell {

enum class TLanguage { SimplifiedChinese, TraditionalChinese, English };

// "CHS", "CHT" or "ENG" (ignoring case).
bool TryParseLanguage(std::string_view name, TLanguage& language);
const char* LanguageName(TLanguage language);
// The language of a user-interface code page: "936" simplified Chinese, "950"
// traditional Chinese, anything else English.
TLanguage LanguageOfCodePage(std::string_view uiCodePage);

struct TShellInstallation {
    // The server package folders, searched in order for a server part's file.
    std::vector<std::string> ServerPackageFolders;
    int ProductId = 0;
    TLanguage Language = TLanguage::SimplifiedChinese;

    // The installation the registry (VX_REGISTRY) and its configuration files describe.
    static TShellInstallation FromConfiguration();
};

}  // namespace shell
