// The binding of the translator library: loading, the two conversions, and
// the failures of a library that is missing or incomplete.
#include "language/TranslatorU.h"

#include "platform/os/DynLib.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

// Returns the construction's exception text, or "loaded" when the library loads.
std::string LoadFailure(const std::string& libraryName) {
    try {
        TTranslator translator(libraryName);
    } catch (const rtl::Exception& error) {
        return error.what();
    }
    return "loaded";
}

bool IsLoaded(const std::string& file) {
    // RTLD_NOLOAD only finds a library already in the process; a found handle has its count
    // raised, so it is closed again.
    void* handle = ::dlopen(file.c_str(), RTLD_NOLOAD | RTLD_LAZY);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

TEST(TranslatorTest, ConvertsBothWaysThroughTheSuiteLibrary) {
    TTranslator translator;
    EXPECT_EQ(translator.GBToBig5("银行存款月结"), "銀行存款月結");
    EXPECT_EQ(translator.Big5ToGB("銀行存款月結"), "银行存款月结");
    // Empty text converts to empty text.
    EXPECT_EQ(translator.GBToBig5(""), "");
}

TEST(TranslatorTest, AMissingLibraryFailsTheConstruction) {
    EXPECT_EQ(LoadFailure("NoSuchTranslator.dll"), "Load Library NoSuchTranslator.dll Error!");
}

TEST(TranslatorTest, ALibraryWithoutBothExportsFailsAndIsUnloadedAgain) {
    const std::string file = os::FindLibraryFile("GBOnlyTranslator.dll");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(LoadFailure("GBOnlyTranslator.dll"), "Get Library Procedure Address Error!");
    // The failed construction must not leave the library loaded.
    EXPECT_FALSE(IsLoaded(file));
}

TEST(TranslatorTest, ARefusedTextRaisesTheLibrarysReason) {
    TTranslator translator;
    try {
        // The byte after the first character makes the text invalid UTF-8, and the library's
        // reason is passed on as the exception.
        translator.GBToBig5("银\xff");
        FAIL() << "no exception";
    } catch (const rtl::Exception& error) {
        EXPECT_STREQ(error.what(), "The text to convert is not valid UTF-8");
    }
}

TEST(TranslatorTest, AnUnloadedTranslatorGivesTextsBackUntilLoadedAgain) {
    TTranslator translator;
    translator.UnloadTranslator();
    // While unloaded, both conversions return their input unchanged.
    EXPECT_EQ(translator.GBToBig5("银行"), "银行");
    EXPECT_EQ(translator.Big5ToGB("銀行"), "銀行");
    translator.LoadTranslator();
    EXPECT_EQ(translator.GBToBig5("银行"), "銀行");
}

}  // namespace
