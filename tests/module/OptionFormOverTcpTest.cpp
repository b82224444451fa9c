// An option form against the application server daemon: a workstation whose
// configured server is not the local machine's "127.0.0.1" reaches
// "ReportCounterS.dmReportCounter" over TCP, and the form's server kind,
// rights and background submit travel through vxappserver.

#include "framework/BaseOpt.h"

#include "tests/framework/ProgramFormFixture.h"
#include "tests/platform/midas/MidasTestSupport.h"
#include "tests/platform/os/OsTestSupport.h"
#include "tests/suite/data/SignInSupport.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/UIDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// An option form of program TRQB58 without options of its own.
class TTcpOptionForm : public TfrmBaseOpt {
public:
    // Naming the form frmTRQB58 makes it act as the program form of TRQB58.
    explicit TTcpOptionForm(vcl::TComponent* owner) : TfrmBaseOpt(owner) { SetName("frmTRQB58"); }

    // The class info is chained to TfrmBaseOpt's, so class checks still treat this form as a base
    // option form.
    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info("TTcpOptionForm", &TfrmBaseOpt::StaticClass());
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
};

class OptionFormOverTcp : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxoptionform_tcp_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        const std::string install =
            os::ExecutableFolder() + "vxmkinstall " + folder_ + "demo > " + folder_ + "install.log 2>&1";
        // The installer's output goes to a log file that is printed only when it fails.
        ASSERT_EQ(std::system(install.c_str()), 0) << midastest::ReadFile(folder_ + "install.log");
        const std::string registry = folder_ + "demo/registry.reg";
        // VX_REGISTRY points at the installation's registry until TearDown resets the scoped
        // variable.
        registry_.emplace("VX_REGISTRY", registry);
        // Port 0 lets the daemon pick a free port, read back through Port(); a value of 0 or less
        // means it did not start, and its log says why.
        daemon_.emplace(std::vector<std::string>{"--registry", registry, "--port", "0"}, folder_ + "daemon.log");
        port_ = daemon_->Port();
        ASSERT_GT(port_, 0) << daemon_->Log();
        midastest::PointWorkstationAt(folder_ + "demo/client/CoravelC.ini", "localhost", port_);
        vcl::HeadlessDriver().Reset();
        suitetest::SignInAs(suitetest::kDemoPrincipal, std::string(suite::kDemoPassword));
    }
    void TearDown() override {
        // Pending messages run first so a queued close finishes before the holder is released; the
        // daemon stops after sign-out and before its registry variable is removed.
        vcl::Application->ProcessMessages();
        holder_.reset();
        vcl::HeadlessDriver().Reset();
        suitetest::SignOut();
        daemon_.reset();
        registry_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The program form as the controller makes it, with a session of the demo user.
    TTcpOptionForm* NewForm() {
        auto* form = vcl::CreateForm<TTcpOptionForm>(nullptr);
        // The holder frees the form in TearDown unless it closed itself, in which case Get()
        // returns null.
        holder_ = std::make_unique<frameworktest::TFormHolder<TTcpOptionForm>>(form);
        // The module file name is set to the built TRQB58C.so, the module that program TRQB58
        // lives in.
        form->SetModuleFileName(os::ExecutableFolder() + "TRQB58C.so");
        form->SessionObject = frameworktest::TFakeSession::AsVariant(session_);
        return form;
    }

    std::shared_ptr<frameworktest::TFakeSession> session_ = std::make_shared<frameworktest::TFakeSession>();
    std::optional<midastest::Daemon> daemon_;
    int port_ = 0;
    std::unique_ptr<frameworktest::TFormHolder<TTcpOptionForm>> holder_;

private:
    std::string folder_;
    std::optional<ostest::ScopedEnv> registry_;
};

TEST_F(OptionFormOverTcp, ConnectsAsksKindAndRightsAndQueuesABackgroundRequest) {
    TTcpOptionForm* form = NewForm();
    ASSERT_TRUE(form->Initialize(rtl::Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""}))) << form->MessageTexts;
    EXPECT_FALSE(form->LocalServer);
    EXPECT_TRUE(form->MainMidas->Connected());
    EXPECT_EQ(form->MainMidas->ServerName(), "ReportCounterS.dmReportCounter");
    EXPECT_EQ(form->MainMidas->Port(), port_);
    EXPECT_EQ(form->MessageCodes, "");
    // The daemon's log shows the server-kind and rights calls, proving they went over TCP.
    EXPECT_THAT(daemon_->Log(), HasSubstr("SQLType"));
    EXPECT_THAT(daemon_->Log(), HasSubstr("GetPower"));

    form->btnOk->Click();
    // RequestState 1 after OK; the request number must be non-empty, not "ERROR", and carried by
    // message I 000004.
    EXPECT_EQ(form->RequestState, 1) << form->MessageTexts;
    const std::string number = rtl::VarToStr(form->RequestNumber);
    EXPECT_FALSE(number.empty());
    EXPECT_FALSE(rtl::SameText(number, "ERROR"));
    EXPECT_THAT(form->MessageCodes, HasSubstr("I;000004;" + number));
    EXPECT_THAT(daemon_->Log(), HasSubstr("Request"));
    // Processing messages lets the form's close after its submit take effect.
    vcl::Application->ProcessMessages();
    EXPECT_EQ(holder_->Get(), nullptr) << "the form closes after its submit";
}

}  // namespace
