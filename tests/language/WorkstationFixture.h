#pragma once
// A workstation of a given kind for the conversion tests: its system code
// page, and the user-interface and database code pages of its configuration.

#include "platform/rtl/CodePage.h"

#include <string>

namespace languagetest {

template <class Base>
class WorkstationTest : public Base {
protected:
    // An empty code page leaves the configuration's default.
    void SetWorkstation(int systemCodePage, const std::string& uiCodePage, const std::string& dbCodePage) {
        rtl::SetSystemCodePage(systemCodePage);
        std::string text = "[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n[CodePage]\n";
        if (!uiCodePage.empty()) text += "UICodePage=" + uiCodePage + "\n";
        if (!dbCodePage.empty()) text += "DBCodePage=" + dbCodePage + "\n";
        this->WriteFile("client/CoravelC.ini", text);
    }
};

}  // namespace languagetest
