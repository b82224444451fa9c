#pragma once
// The binding of the suite's translator library "Vxlanguage.dll", which
// converts Chinese text between the GB script (simplified) and the Big5 script
// (traditional). A translator loads the library when it is made, finds its two
// conversion exports, and unloads the library when it goes.

#include "platform/os/DynLib.h"
#include "suite/libs/Vxlanguage/Vxlanguage.h"

#include <string>
#include <string_view>

inline constexpr std::string_view kTranslatorLibrary = "Vxlanguage.dll";

class TTranslator {
public:
    // Loads the library (by default the suite's, found by the library search
    // order) and its exports. Raises rtl::Exception "Load Library <name> Error!"
    // when the library cannot be loaded and "Get Library Procedure Address
    // Error!" when an export is missing; the library is unloaded again then.
    explicit TTranslator(std::string_view libraryName = kTranslatorLibrary);
    ~TTranslator() { UnloadTranslator(); }
    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;

    // Simplified to traditional characters; the text unchanged when the export
    // is not bound. A text the library refuses raises rtl::Exception with its reason.
    std::string GBToBig5(std::string_view text) const;
    // Traditional to simplified characters, likewise.
    std::string Big5ToGB(std::string_view text) const;

    // Loads the library and binds the exports; nothing happens while it is loaded.
    void LoadTranslator();
    // Forgets the exports and unloads the library when it was loaded.
    void UnloadTranslator();

private:
    static std::string Convert(TVxConvertText convert, std::string_view text);

    std::string libraryName_;
    os::TDynamicLibrary library_;
    TVxConvertText gbToBig5_ = nullptr;
    TVxConvertText big5ToGB_ = nullptr;
};
