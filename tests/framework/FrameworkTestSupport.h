#pragma once
// What the tests of the program forms share: an installation of their own
// (registry file, workstation configuration, language packages) in a
// temporary folder, and a session object with counter and validator
// services standing in for the shell's, recording what the module asks.

#include "platform/os/SysInfo.h"
#include "platform/rtl/AutoObject.h"
#include "platform/rtl/CodePage.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UIDriver.h"

#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frameworktest {

// ---- The shell's services ------------------------------------------------------------------

// The counter service: company settings, and the calls it was asked.
class TFakeCounter : public rtl::DispatchObject {
public:
    std::vector<std::pair<std::string, std::string>> Settings;
    std::string SysInfoError;  // GetSysInfo raises it when not empty
    std::vector<std::string> SysInfoCompanies;
    std::vector<std::vector<rtl::Variant>> CounterCalls;

    TFakeCounter() : DispatchObject("FakeCounter") {
        DefineMethod("GetSysInfo", 1, [this](Args& args) {
            SysInfoCompanies.push_back(args[0].AsString());
            if (!SysInfoError.empty()) throw rtl::EOleError(SysInfoError);
            return SettingsArray();
        });
        DefineMethod("GetCounter", 3, [this](Args& args) {
            CounterCalls.push_back({args[0], args[1], args[2]});
            return rtl::Variant("answer");
        });
    }

private:
    // Row 0 the names, row 1 the values; column i is setting i.
    rtl::Variant SettingsArray() const {
        if (Settings.empty()) return {};
        rtl::Variant answer = rtl::Variant::CreateArray({{0, 1}, {0, static_cast<int>(Settings.size()) - 1}});
        for (int i = 0; i < static_cast<int>(Settings.size()); ++i) {
            answer.At({0, i}) = Settings[i].first;
            answer.At({1, i}) = Settings[i].second;
        }
        return answer;
    }
};

// The validator service: records are found by table code and first key value.
class TFakeValidator : public rtl::DispatchObject {
public:
    std::map<std::string, rtl::Variant> Records;  // "ADMMB/TRQB58" -> row
    std::vector<std::string> Calls;               // "CheckValue ADMMB 01 COMPANYDB"
    int ProductID = 0;
    std::string BaseLimited;

    TFakeValidator() : DispatchObject("FakeValidator") {
        DefineMethod("CheckValue", 5, [this](Args& args) { return Find("CheckValue", args); });
        DefineMethod("QueryData", 5, [this](Args& args) { return Find("QueryData", args); });
        DefineProperty("ProductID", [this] { return rtl::Variant(ProductID); },
                       [this](const rtl::Variant& value) { ProductID = value.AsInteger(); });
        DefineProperty("BaseLimited", [this] { return rtl::Variant(BaseLimited); },
                       [this](const rtl::Variant& value) { BaseLimited = value.AsString(); });
    }

private:
    rtl::Variant Find(const std::string& method, Args& args) {
        Calls.push_back(method + " " + args[0].AsString() + " " + args[1].AsString() + " " + args[2].AsString());
        const auto found = Records.find(args[0].AsString() + "/" + args[3][0].AsString());
        if (found == Records.end()) return false;
        args[4] = found->second;
        return true;
    }
};

// The session object: services, product code and message texts. A message
// text is the catalogue's, else "T NNNNNN %s" (one placeholder).
class TFakeSession : public rtl::DispatchObject {
public:
    std::shared_ptr<TFakeCounter> Counter = std::make_shared<TFakeCounter>();
    std::shared_ptr<TFakeValidator> Validator = std::make_shared<TFakeValidator>();
    bool HasCounter = true;
    bool HasValidator = true;
    int ProductID = 37;
    bool MessagesFail = false;                     // GetMessage raises
    std::map<std::string, std::string> Catalogue;  // "E000038" -> text
    std::vector<std::string> MessagesAsked;        // "E 000038"

    TFakeSession() : DispatchObject("FakeSession") {
        DefineProperty("Com_Counter", [this] { return Service(HasCounter, Counter); });
        DefineProperty("Com_Validator", [this] { return Service(HasValidator, Validator); });
        DefineProperty("ProductID", [this] { return rtl::Variant(ProductID); });
        DefineMethod("GetMessage", 2, [this](Args& args) {
            const std::string type = args[0].AsString();
            const std::string number = args[1].AsString();
            MessagesAsked.push_back(type + " " + number);
            if (MessagesFail) throw rtl::EOleError("The message service is not available");
            const auto found = Catalogue.find(type + number);
            return rtl::Variant(found != Catalogue.end() ? found->second : type + " " + number + " %s");
        });
    }

    // The variant the controller hands on.
    static rtl::Variant AsVariant(const std::shared_ptr<TFakeSession>& session) {
        return rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(session));
    }

private:
    // A service the session cannot supply raises, as a missing property does.
    template <class T>
    static rtl::Variant Service(bool available, const std::shared_ptr<T>& service) {
        if (!available) throw rtl::EOleError("Service not available");
        return rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(service));
    }
};

// The program master record of TRQB58: name, ..., log switch at [4], English name at [7].
inline rtl::Variant ProgramMasterRow(const std::string& name, const std::string& wantLog) {
    return rtl::Variant::ArrayOf({name, "B", "TRQ", "", wantLog, "", "", "Deposit month batch"});
}

// ---- The installation --------------------------------------------------------------------------

using ostest::ScopedEnv;

// Every test gets an installation of its own, a 936 workstation, an empty
// dialog record and no forms left behind.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxframework_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        registry_.emplace("VX_REGISTRY", folder_ + "registry.reg");
        rtl::SetSystemCodePage(936);
        WriteFile("registry.reg",
                  "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ClientPath\"=\"" + ClientFolder() + "\"\n");
        WriteClientIni("127.0.0.1", "");
        vcl::HeadlessDriver().Reset();
        vcl::Application->OnException = nullptr;
    }
    void TearDown() override {
        vcl::Application->ProcessMessages();
        EXPECT_EQ(vcl::Screen->FormCount(), 0) << "a test left a form behind";
        vcl::HeadlessDriver().Reset();
        rtl::SetSystemCodePage(0);
        registry_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::string ClientFolder() const { return folder_ + "client/"; }

    void WriteFile(const std::string& name, const std::string& text) const {
        const std::filesystem::path path(folder_ + name);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The workstation configuration: application servers (";"-separated)
    // and the user-interface code page ("" for the system's).
    void WriteClientIni(const std::string& servers, const std::string& uiCodePage) const {
        std::string text = "[Server Information]\nComputerName=" + servers + "\nServerPort=211\n";
        if (!uiCodePage.empty()) text += "[CodePage]\nUICodePage=" + uiCodePage + "\n";
        WriteFile("client/CoravelC.ini", text);
    }
    // A language package of the user-interface language (CHS, CHT or ENG).
    void WritePackage(const std::string& language, const std::string& className, const std::string& xml) const {
        WriteFile("client/MultiLanguage/" + language + "/" + className + ".Lng", xml);
    }

    vcl::THeadlessDriver& Driver() { return vcl::HeadlessDriver(); }
    const std::vector<vcl::TShownDialog>& Shown() { return Driver().Shown(); }

private:
    std::string folder_;
    std::optional<ScopedEnv> registry_;
};

}  // namespace frameworktest
