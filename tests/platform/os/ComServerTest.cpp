/*
 * Tests how CreateOleObject and InprocServerFileName turn a ProgID into an object or a server
 * file. The ServerRegistry fixture writes a registry text file into the test's temporary folder
 * and points VX_REGISTRY at it. The tests then check four things: how the library path is
 * resolved, that a class registered in the process needs no registry, that loading a server
 * library registers its class, and what the error messages say. Several cases look up a ProgID in
 * different letter case than it was registered with, and the tests expect it to match.
 */
#include "platform/os/ComServer.h"

#include "platform/os/SysInfo.h"
#include "platform/rtl/ComObj.h"

#include "OsTestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace os;

class ServerRegistry : public ostest::TempFolderTest {
protected:
    // Writes a registry naming the library for each ProgID and points VX_REGISTRY at it.
    void UseServers(const std::vector<std::pair<std::string, std::string>>& servers) {
        // Each ProgID becomes a [HKEY_CLASSES_ROOT\<progId>\InprocServer32] section whose default
        // value "@" is the quoted library path.
        std::string text;
        for (const auto& [progId, library] : servers) {
            std::string escaped;
            // Backslashes are doubled because the value sits inside quotes, so "libs\Rel.dll" is
            // written as "libs\\Rel.dll".
            for (char c : library) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
            text += "[HKEY_CLASSES_ROOT\\" + progId + "\\InprocServer32]\n@=\"" + escaped + "\"\n";
        }
        // The ScopedEnv is kept in a member so the variable stays set for the rest of the test; a
        // second call replaces the earlier one.
        registryVariable_ = std::make_unique<ostest::ScopedEnv>("VX_REGISTRY", WriteFile("registry.txt", text));
    }

    // The error text of creating the object, "" when it was created.
    static std::string CreationError(const std::string& progId) {
        // Only EOleError is caught, so any other exception escapes and fails the test.
        try {
            CreateOleObject(progId);
        } catch (const rtl::EOleError& e) {
            return e.Message();
        }
        return "";
    }

private:
    std::unique_ptr<ostest::ScopedEnv> registryVariable_;
};

TEST_F(ServerRegistry, ServerFileNameIsAbsoluteOrNextToTheRegistryFile) {
    UseServers({{"Abs.Posix", "/opt/servers/Abs.dll"},
                {"Abs.Drive", "C:\\Servers\\Abs.dll"},
                {"Rel.Lib", "libs\\Rel.dll"},
                {"Rel.Blank", "  Rel.dll  "},
                {"Empty.Lib", ""}});
    // A lowercase ProgID still finds "Abs.Posix", and a relative path is joined to the folder
    // holding registry.txt with its surrounding blanks trimmed. An empty entry, an unregistered
    // ProgID and an empty ProgID all give "".
    const std::pair<const char*, std::string> cases[] = {
        {"abs.posix", "/opt/servers/Abs.dll"},
        {"Abs.Drive", "C:\\Servers\\Abs.dll"},
        {"Rel.Lib", Folder() + "libs\\Rel.dll"},
        {"Rel.Blank", Folder() + "Rel.dll"},
        {"Empty.Lib", ""},
        {"Not.Registered", ""},
        {"", ""},
    };
    for (const auto& [progId, expected] : cases) EXPECT_EQ(InprocServerFileName(progId), expected) << progId;
}

TEST_F(ServerRegistry, ClassRegisteredInTheProcessNeedsNoRegistry) {
    // VX_REGISTRY is unset, so the object can only come from the in-process registration made just
    // below.
    ostest::ScopedEnv noRegistry("VX_REGISTRY", std::nullopt);
    rtl::ClassRegistration local("VxTest.Local", [] {
        struct Local : rtl::DispatchObject {
            Local() : DispatchObject("TLocal") {}
        };
        return std::make_shared<Local>();
    });
    rtl::AutoObjectPtr object = CreateOleObject("vxtest.LOCAL");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->ClassName(), "TLocal");
}

TEST_F(ServerRegistry, ServerLibraryIsLoadedAndRegistersTheClass) {
    // The library is named relative to the registry file's folder, so loading it also exercises
    // relative resolution. The ".dll" name is expected to map to VxTestEcho.so in the executable's
    // folder.
    std::string relative = std::filesystem::relative(ExecutableFolder(), Folder()).string();
    UseServers({{"VxTest.Echo", relative + "\\VxTestEcho.dll"}});
    rtl::AutoObjectPtr echo = CreateOleObject("VxTest.Echo");
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->ClassName(), "TVxTestEcho");
    // A non-ASCII string must survive the round trip through the call.
    EXPECT_EQ(echo->Call("Echo", {rtl::Variant("银行")}).AsString(), "银行");

    // RTLD_NOLOAD only returns a handle if the library is already loaded, and dlclose drops the
    // reference that this check took.
    void* stillLoaded = ::dlopen((ExecutableFolder() + "VxTestEcho.so").c_str(), RTLD_NOLOAD | RTLD_LAZY);
    EXPECT_NE(stillLoaded, nullptr) << "the server library stays loaded";
    if (stillLoaded) ::dlclose(stillLoaded);
    EXPECT_TRUE(CreateOleObject("vxtest.echo")) << "the class is now known in the process";
}

TEST_F(ServerRegistry, FailuresAreOleErrorsNamingTheProgIdAndTheLibrary) {
    // VxTest.Silent names a library that loads but registers no class, which gives the "does not
    // register" case.
    UseServers({{"VxTest.Missing", Folder() + "NoSuchServer.dll"},
                {"VxTest.Silent", ExecutableFolder() + "OsProbe.dll"}});
    struct Case {
        const char* progId;
        std::vector<std::string> mentions;
    };
    const Case cases[] = {
        {"VxTest.Unknown", {"'VxTest.Unknown'"}},
        {"VxTest.Missing", {"'VxTest.Missing'", "NoSuchServer.dll"}},
        {"VxTest.Silent", {"'VxTest.Silent'", "OsProbe.dll", "does not register"}},
    };
    for (const auto& c : cases) {
        std::string error = CreationError(c.progId);
        ASSERT_FALSE(error.empty()) << c.progId;
        // Each error must quote the ProgID and, where a library was named, mention its file.
        for (const std::string& text : c.mentions) EXPECT_NE(error.find(text), std::string::npos) << error;
    }
}

}  // namespace
