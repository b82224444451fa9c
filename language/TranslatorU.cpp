/*
 * Binds the two conversion exports of the translator library and converts text through them. The
 * constructor loads the library and the destructor unloads it. A conversion whose export is not
 * bound returns its input unchanged.
 */
#include "language/TranslatorU.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

TTranslator::TTranslator(std::string_view libraryName) : libraryName_(libraryName) {
    LoadTranslator();
}

void TTranslator::LoadTranslator() {
    if (library_.Loaded()) return;
    library_ = os::TDynamicLibrary(libraryName_);
    if (!library_.Loaded()) throw rtl::Exception(rtl::Format("Load Library %s Error!", libraryName_));
    gbToBig5_ = library_.Proc<TVxConvertText>("GBtoBIG5");
    big5ToGB_ = library_.Proc<TVxConvertText>("BIG5toGB");
    // If either export is missing, the library is unloaded, so the translator holds neither
    // library nor exports before raising.
    if (!gbToBig5_ || !big5ToGB_) {
        UnloadTranslator();
        throw rtl::Exception("Get Library Procedure Address Error!");
    }
}

void TTranslator::UnloadTranslator() {
    gbToBig5_ = nullptr;
    big5ToGB_ = nullptr;
    library_.Unload();
}

std::string TTranslator::GBToBig5(std::string_view text) const {
    return gbToBig5_ ? Convert(gbToBig5_, text) : std::string(text);
}

std::string TTranslator::Big5ToGB(std::string_view text) const {
    return big5ToGB_ ? Convert(big5ToGB_, text) : std::string(text);
}

std::string TTranslator::Convert(TVxConvertText convert, std::string_view text) {
    std::string answer;
    // The library hands its output to VxKeepText together with &answer; on a false return,
    // whatever answer then holds becomes the exception message.
    if (!convert(text.data(), text.size(), &VxKeepText, &answer)) throw rtl::Exception(answer);
    return answer;
}
