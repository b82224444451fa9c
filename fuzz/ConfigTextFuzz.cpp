// Feeds arbitrary bytes to the parsers of configuration text: the registry
// file and INI files, raw and decoded from the code pages a workstation uses.
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/rtl/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    os::ParseRegistryText(bytes);

    auto ini = os::TIniFile::FromText(bytes);
    ini.ReadString("CodePage", "UICodePage", "936");
    ini.ReadInteger("Server Information", "ServerPort", 211);
    ini.ReadSectionValues("WorkDLLPath");

    for (int codePage : {rtl::CP_GBK, rtl::CP_BIG5, rtl::CP_WESTERN}) {
        std::string text = rtl::FromCodePage(bytes, codePage);
        rtl::ToCodePage(text, codePage);
    }
    return 0;
}
