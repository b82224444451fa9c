// A program form on a Big5 workstation: its texts are shown in Big5, texts
// for the shell go out in GB, and the shell's answers come back in Big5.
#include "tests/framework/ProgramFormFixture.h"
#include "WorkstationFixture.h"

#include <gtest/gtest.h>

namespace {

using frameworktest::TTestProgramForm;
using rtl::Variant;

class FormConversionTest : public languagetest::WorkstationTest<frameworktest::ProgramFormTest> {};

TEST_F(FormConversionTest, ABig5WorkstationSendsGbTextsAndShowsTheAnswersInBig5) {
    SetWorkstation(950, "", "");
    session->Catalogue["E000038"] = "会话参数不完整";
    TTestProgramForm* form = InitializedForm();
    form->Show();
    EXPECT_EQ(form->Caption(), "銀行存款月結[示範公司]");

    form->CallCounter("SimpleSQL", Variant::ArrayOf({"銀行存款", 1}));
    ASSERT_FALSE(session->Counter->CounterCalls.empty());
    EXPECT_EQ(session->Counter->CounterCalls.back()[1], Variant::ArrayOf({"银行存款", "1"}));

    Variant row;
    ASSERT_TRUE(form->CheckValue("ADMMB", "01", Variant::ArrayOf({"TRQB58"}), row));
    EXPECT_EQ(row[0], Variant("銀行存款月結"));
    EXPECT_EQ(form->GetMessageText("E", "000038"), "會話參數不完整");
}

TEST_F(FormConversionTest, AGbWorkstationPassesTextsUnchanged) {
    SetWorkstation(936, "", "");
    TTestProgramForm* form = InitializedForm();
    form->Show();
    EXPECT_EQ(form->Caption(), "银行存款月结[示范公司]");
    form->CallCounter("SimpleSQL", Variant::ArrayOf({"银行存款", 1}));
    ASSERT_FALSE(session->Counter->CounterCalls.empty());
    EXPECT_EQ(session->Counter->CounterCalls.back()[1], Variant::ArrayOf({"银行存款", 1}));
}

}  // namespace
