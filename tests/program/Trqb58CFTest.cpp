// The program form TfrmTRQB58: bound to program TRQB58 by its name, and
// texted by the language packages of its whole class chain.

#include "program/Trqb58CF.h"

#include "tests/framework/FrameworkTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Trqb58FormTest : public FrameworkTest {
protected:
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();

    void SetUp() override {
        FrameworkTest::SetUp();
        session->Counter->Settings = {{"VXR002", "示范公司"}};
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "Y");
        session->Validator->Records["ADMMB/QRSAR05"] = ProgramMasterRow("应收报表", "N");
    }

    // The form as the controller makes it for the module file.
    TfrmTRQB58* NewForm(const std::string& moduleFile) {
        auto* form = vcl::CreateForm<TfrmTRQB58>(nullptr);
        form->SetModuleFileName(moduleFile);
        form->SessionObject = TFakeSession::AsVariant(session);
        return form;
    }
    static rtl::Variant FullSession() { return rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""}); }
};

TEST_F(Trqb58FormTest, TheModuleOfTRQB58OpensItsForm) {
    const vcl::TOwnedPtr<TfrmTRQB58> form(NewForm("/opt/vx/client/TRQB58C.so"));
    EXPECT_EQ(form->Name(), "frmTRQB58");
    EXPECT_TRUE(form->Initialize(FullSession()));
    EXPECT_EQ(form->ProgramId, "TRQB58");
    EXPECT_EQ(form->ProgramName, "银行存款月结");
    EXPECT_EQ(form->MessageCodes, "");
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(Trqb58FormTest, TheModuleOfAnotherSubsystemIsRefusedWithE000036) {
    TfrmTRQB58* form = NewForm("/opt/vx/client/QRSAR05C.so");
    EXPECT_TRUE(form->Initialize(FullSession()));
    EXPECT_EQ(form->ProgramId, "QRSAR05");
    EXPECT_EQ(form->MessageCodes, "E;000036; ");
    EXPECT_THAT(session->MessagesAsked, ElementsAre("E 000036"));
    vcl::Application->ProcessMessages();  // the form closes and frees itself
    EXPECT_EQ(vcl::Screen->FormCount(), 0);
}

TEST_F(Trqb58FormTest, PackagesOfTheClassChainApplyFromTheBaseFormToTheProgramForm) {
    WritePackage("CHS", "TVXForm", R"(<TVXForm><lblToday Caption="基础"/><btnOk Caption="确认"/></TVXForm>)");
    WritePackage("CHS", "TfrmBaseGene", R"(<TfrmBaseGene Caption="通用"><lblToday Caption="制表日"/></TfrmBaseGene>)");
    WritePackage("CHS", "TfrmTRQB58", R"(<TfrmTRQB58><lblToday Caption="作业日期"/></TfrmTRQB58>)");
    const vcl::TOwnedPtr<TfrmTRQB58> form(NewForm("/opt/vx/client/TRQB58C.so"));
    ASSERT_TRUE(form->Initialize(FullSession()));
    form->Show();
    EXPECT_EQ(form->lblToday->Caption(), "作业日期");
    EXPECT_EQ(form->btnOk->Caption(), "确认");
    EXPECT_EQ(form->Caption(), "银行存款月结[示范公司]");  // the program's caption follows the packages
}

}  // namespace
