/*
 * Tests the os layer that maps Windows-style module names onto shared objects: FindLibraryFile,
 * LoadLibrary, GetProcAddress and FreeLibrary, the text of LastLibraryError, the ownership rules
 * of the TDynamicLibrary wrapper, and ModuleOfAddress. The probe library exports OsProbeAnswer,
 * which returns 42, and OsProbeOwnFileName. The LibraryLoading fixture copies the probe into the
 * temporary folder under other names, so each case can tell which file was picked.
 */
#include "platform/os/DynLib.h"

#include "platform/os/Path.h"
#include "platform/os/SysInfo.h"

#include "OsTestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace os;

using AnswerFunction = int (*)();
using OwnFileNameFunction = const char* (*)();

const std::string kProbeFile = "libOsProbe.so";  // the test library next to test_os

// Turns "/" into "\" so that names can be given the Windows way.
std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

class LibraryLoading : public ostest::TempFolderTest {
protected:
    // A copy of the probe library in the test's folder under another name.
    std::string CopyProbeAs(const std::string& name) {
        // copy_file with default options fails if the target already exists, so each name can be
        // copied only once per test.
        std::filesystem::copy_file(ExecutableFolder() + kProbeFile, Folder() + name);
        return Folder() + name;
    }
};

TEST_F(LibraryLoading, FindsTheSharedLibraryAModuleNamesAsADll) {
    struct Case {
        std::string requested;
        std::string found;
    };
    const std::string exeFolder = ExecutableFolder();
    const std::string copy = CopyProbeAs("OsProbe.so");
    // Extension case does not matter. A bare name is looked for as lib + stem + .so in the
    // executable's folder. A name with a folder is looked for as stem + .so in that folder only,
    // so the last case finds nothing even though libOsProbe.so exists next to the executable.
    const Case cases[] = {
        {"osprobe.DLL", exeFolder + kProbeFile},          // lib + stem + .so, in the executable's folder
        {"OsProbe", exeFolder + kProbeFile},              // a bare stem
        {Folder() + "OSPROBE.dll", copy},                 // stem + .so in the folder the name gives
        {Backslashed(Folder()) + "osprobe.so", copy},     // backslashes in the name
        {Folder() + "libOsProbe.dll", ""},                // the folder given is the only place looked at
    };
    // The expected path goes through NativePath so that it has the same form as the one
    // FindLibraryFile returns.
    for (const auto& c : cases) EXPECT_EQ(FindLibraryFile(c.requested), NativePath(c.found)) << c.requested;
}

TEST_F(LibraryLoading, LoadedLibraryAnswersAndKnowsItsOwnFileName) {
    const std::string copy = CopyProbeAs("OsProbe.so");
    for (const std::string& name : {std::string("OSPROBE.dll"), Folder() + "osprobe.dll"}) {
        ModuleHandle library = LoadLibrary(name);
        ASSERT_NE(library, nullptr) << name << ": " << LastLibraryError();
        // The bare name resolves to the executable's libOsProbe.so, while the name with a folder
        // resolves to the copy.
        std::string expected = name == "OSPROBE.dll" ? ExecutableFolder() + kProbeFile : copy;
        EXPECT_EQ(GetModuleFileName(library), expected);
        auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(library, "OsProbeAnswer"));
        auto ownFileName = reinterpret_cast<OwnFileNameFunction>(GetProcAddress(library, "OsProbeOwnFileName"));
        ASSERT_TRUE(answer && ownFileName) << LastLibraryError();
        EXPECT_EQ(answer(), 42);
        EXPECT_EQ(std::string(ownFileName()), expected);
        // A function's address must map back to the handle of the library that holds it.
        EXPECT_EQ(ModuleOfAddress(reinterpret_cast<const void*>(answer)), library);
        EXPECT_TRUE(FreeLibrary(library));
    }
}

TEST_F(LibraryLoading, FailuresGiveNullAndAClearError) {
    // Broken.so holds text, so the loader finds the file but cannot map it; "broken.DLL" reaches
    // it because the stem is matched without regard to case.
    WriteFile("Broken.so", "not a shared library");
    struct Case {
        std::string name;
        std::string errorMentions;
    };
    const Case cases[] = {
        {"NoSuchLibrary.dll", "libNoSuchLibrary.so"},
        {Folder() + "Missing.dll", Folder()},
        {Folder() + "broken.DLL", "Broken.so"},
        {Folder(), "no file name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadLibrary(c.name), nullptr) << c.name;
        // Every error must quote the name exactly as it was requested, and also mention the file
        // that was tried or the reason, such as "no file name" when only a folder was given.
        EXPECT_NE(LastLibraryError().find("\"" + c.name + "\""), std::string::npos) << LastLibraryError();
        EXPECT_NE(LastLibraryError().find(c.errorMentions), std::string::npos) << LastLibraryError();
    }
}

TEST_F(LibraryLoading, MissingExportIsNullWithItsNameInTheError) {
    TDynamicLibrary library("OsProbe.dll");
    ASSERT_TRUE(library.Loaded()) << LastLibraryError();
    // The probe has no such export, so the lookup gives null and the error names both the symbol
    // and the library file.
    EXPECT_EQ(library.Proc<AnswerFunction>("GetSvrController"), nullptr);
    EXPECT_NE(LastLibraryError().find("\"GetSvrController\""), std::string::npos) << LastLibraryError();
    EXPECT_NE(LastLibraryError().find(kProbeFile), std::string::npos) << LastLibraryError();
}

TEST_F(LibraryLoading, NameNotInTheExecutablesFolderGoesThroughTheLoadersSearch) {
    // libm.so.6 is not in the executable's folder, so the system loader finds it, and FileName
    // still reports an absolute path.
    TDynamicLibrary library("libm.so.6");
    ASSERT_TRUE(library.Loaded()) << LastLibraryError();
    EXPECT_TRUE(IsAbsolutePath(library.FileName())) << library.FileName();
    EXPECT_TRUE(library.FileName().ends_with("/libm.so.6")) << library.FileName();
    EXPECT_NE(library.Proc<double (*)(double)>("cos"), nullptr);
}

TEST_F(LibraryLoading, WrapperFreesItsLibraryOnceAfterAMove) {
    const std::string copy = CopyProbeAs("Owned.so");
    // This check takes no reference that lasts: a handle found with RTLD_NOLOAD is closed at once.
    auto isLoaded = [&] {
        void* handle = ::dlopen(copy.c_str(), RTLD_NOLOAD | RTLD_LAZY);
        if (handle) ::dlclose(handle);
        return handle != nullptr;
    };
    {
        TDynamicLibrary first(Folder() + "Owned.dll");
        ASSERT_TRUE(first.Loaded()) << LastLibraryError();
        // After the move, "first" has no handle and no name, so only "second" frees the library at
        // the end of the block. The check after the block expects the library to be unloaded by
        // then.
        TDynamicLibrary second(std::move(first));
        EXPECT_FALSE(first.Loaded());
        EXPECT_EQ(first.FileName(), "");
        EXPECT_EQ(second.FileName(), copy);
        EXPECT_EQ(second.Proc<AnswerFunction>("OsProbeAnswer")(), 42);
        EXPECT_TRUE(isLoaded());
    }
    EXPECT_FALSE(isLoaded());
}

TEST(ModuleOfAddress, CodeOfTheProgramBelongsToTheExecutable) {
    static int dataOfTheProgram = 0;
    // An address in the executable itself gives a null module, and GetModuleFileName turns null
    // into the executable's file name.
    ModuleHandle module = ModuleOfAddress(&dataOfTheProgram);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetModuleFileName(module), ExecutableFileName());
}

}  // namespace
