// Company settings and the message service of the generic program form:
// message codes, the message log, message boxes and their button captions.

#include "framework/BaseGene.h"

#include "ProgramFormFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using namespace vcl;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MessagesTest : public ProgramFormTest {
protected:
    // Copies the buttons of the box at index dialog in the order the driver recorded them; at()
    // throws if fewer boxes were shown, so the tests assert the count before they call this.
    std::vector<TShownButton> ButtonsOf(int dialog) { return Shown().at(dialog).Buttons; }
};

// ---- Settings ---------------------------------------------------------------------------------------

TEST_F(MessagesTest, SettingsAreReadByNameWithoutRegardToCase) {
    // The lowercase key "vxr002" still finds a value. A key that is not present gives an empty
    // string, not a failure.
    auto* form = InitializedForm();
    EXPECT_EQ(form->GetSetting("SYS021"), "200305");
    EXPECT_EQ(form->GetSetting("vxr002"), "示范公司");
    EXPECT_EQ(form->GetSetting("NoSuchKey"), "");
}

TEST_F(MessagesTest, DateStyleAndSeparatorHaveTheirDefaults) {
    // Each case pairs raw Sys001 and Sys002 values with what the form must derive. A style of "x"
    // or an empty style falls back to 1. An empty separator falls back to "/", while "." is kept
    // as it is.
    const struct {
        const char* style;
        const char* separator;
        int expectedStyle;
        const char* expectedSeparator;
    } cases[] = {
        {"3", "-", 3, "-"}, {"x", "", 1, "/"}, {"", ".", 1, "."}, {"5", "/", 5, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.style) + "|" + c.separator);
        // The settings are replaced before each InitializedForm, so every case reads a new form
        // that knows only these two keys.
        session->Counter->Settings = {{"Sys001", c.style}, {"Sys002", c.separator}};
        auto* form = InitializedForm();
        EXPECT_EQ(form->GetDateStyle(), c.expectedStyle);
        EXPECT_EQ(form->GetDateSeparator(), c.expectedSeparator);
    }
}

TEST_F(MessagesTest, EmptyCategorySchemeNamesTakeTheDefaultOfTheLanguage) {
    // SYS008 is empty and SYS009 and SYS010 are absent, so all three take the default name of the
    // interface language. SYS007 keeps its own value.
    session->Counter->Settings = {{"SYS007", "分类甲"}, {"SYS008", ""}};
    auto* form = InitializedForm();
    EXPECT_EQ(form->GetSetting("SYS007"), "分类甲");
    EXPECT_EQ(form->GetSetting("sys008"), "商品分类方式二");
    EXPECT_EQ(form->GetSetting("SYS010"), "商品分类方式四");

    // After the client ini is rewritten with "437" as its second argument, the defaults come in
    // English instead, and SYS009 and SYS010 read the same name.
    WriteClientIni("127.0.0.1", "437");
    form = InitializedForm();
    EXPECT_EQ(form->GetSetting("SYS009"), "Inv.Cate.3");
    EXPECT_EQ(form->GetSetting("SYS010"), "Inv.Cate.3");
}

TEST_F(MessagesTest, AnEmptyKeyReloadsTheSettings) {
    auto* form = InitializedForm();
    // The counter's settings change after the form has loaded, so only a reload can pick up the
    // new company name.
    session->Counter->Settings = {{"VXR002", "新公司"}};
    EXPECT_EQ(form->GetSetting(""), "");
    EXPECT_EQ(form->GetSetting("VXR002"), "新公司");
    // The company is asked once at initialization and once more for the reload that the empty key
    // causes.
    EXPECT_THAT(session->Counter->SysInfoCompanies, ElementsAre("C01", "C01"));
}

// ---- Message codes and the log ---------------------------------------------------------------------

TEST_F(MessagesTest, APositiveNumberShowsItsBoxAndLogsTheCode) {
    auto* form = InitializedForm();
    // The catalogue key is the type followed by the number, with the ";" separator dropped.
    session->Catalogue["E000006"] = "无法连接应用服务器";
    // A code is written "type;number[;arguments]". Each logged code and text is followed by "; ",
    // and a positive number also shows a box. The box uses the form's caption, the dialog kind of
    // the type ("E" gives an error), and a single OK button with a localized caption.
    form->ReportMessage("E;000006");
    EXPECT_EQ(form->MessageCodes, "E;000006; ");
    EXPECT_EQ(form->MessageTexts, "无法连接应用服务器; ");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, mtError);
    EXPECT_EQ(Shown()[0].Text, "无法连接应用服务器");
    EXPECT_EQ(Shown()[0].Caption, form->Caption());
    EXPECT_THAT(ButtonsOf(0), ElementsAre(TShownButton{"OK", "确定"}));
}

TEST_F(MessagesTest, ANegativeNumberIsLoggedWithItsArgumentButNotShown) {
    auto* form = InitializedForm();
    session->Catalogue["I000004"] = "请求单号: %s";
    // A negative number is looked up without its sign, as "I 000004", and its argument fills the
    // %s. Nothing is shown.
    form->ReportMessage("I;-000004;20030507001");
    EXPECT_THAT(session->MessagesAsked, ElementsAre("I 000004"));
    EXPECT_EQ(form->MessageCodes, "I;-000004;20030507001; ");
    EXPECT_EQ(form->MessageTexts, "请求单号: 20030507001; ");
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(MessagesTest, TheSameTextIsLoggedOnceItsCodeEveryTime) {
    auto* form = InitializedForm();
    // Without a catalogue entry the text is made from the type, the number and the arguments. The
    // code of the repeated report is logged again, but its identical text is not.
    form->ReportMessage("I;-000004;1");
    form->ReportMessage("I;-000004;1");
    // Free text is trimmed of blanks and logged under the code "E;-1".
    form->ReportFreeText("  服务器没有回应 ");
    EXPECT_EQ(form->MessageCodes, "I;-000004;1; I;-000004;1; E;-1; ");
    EXPECT_EQ(form->MessageTexts, "I 000004 1; 服务器没有回应; ");

    // An empty code clears both logs.
    form->ReportMessage("");
    EXPECT_EQ(form->MessageCodes, "");
    EXPECT_EQ(form->MessageTexts, "");
    form->ReportFreeText("x");
    form->ReportFreeText("   ");
    EXPECT_EQ(form->MessageCodes, "");
}

TEST_F(MessagesTest, ATextThatDoesNotTakeTheArgumentsKeepsThemAfterIt) {
    auto* form = InitializedForm();
    // "%d" takes no string arguments, so the text is shown unformatted. A "\r" follows it, then
    // each argument followed by ";".
    session->Catalogue["W000009"] = "共 %d 笔";
    form->ReportMessage("W;000009;abc;def");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Text, "共 %d 笔\rabc;def;");
    EXPECT_EQ(Shown()[0].DialogType, mtWarning);
}

TEST_F(MessagesTest, NothingIsReportedWhileCancelIsTheActiveControl) {
    auto* form = InitializedForm();
    form->Show();
    // While btnCancel has the focus, reports and free text are dropped without logging and without
    // a box.
    form->btnCancel->SetFocus();
    form->ReportMessage("E;000006");
    form->ReportFreeText("text");
    form->ReportMessage("");
    EXPECT_EQ(form->MessageCodes, "");
    EXPECT_THAT(Shown(), IsEmpty());
    form->btnOk->SetFocus();
    // Once btnOk has the focus, reporting works again; the empty argument after the last ";" stays
    // in the code.
    form->ReportMessage("I;-000004;");
    EXPECT_EQ(form->MessageCodes, "I;-000004;; ");
}

TEST_F(MessagesTest, WithoutSessionTheTextSaysWhichMessageWasWanted) {
    auto* form = InitializedForm();
    // An empty session variant leaves no catalogue, so the text is a fixed English fallback that
    // names the wanted type and ID.
    form->SessionObject = rtl::Variant();
    EXPECT_EQ(form->GetMessageText("E", "000006"), "Can not Get Message\rType= E, ID= 000006 ");
}

// ---- Message boxes ---------------------------------------------------------------------------------------

TEST_F(MessagesTest, ShowMessageCodeAsksWithTheButtonsOfTheType) {
    auto* form = InitializedForm();
    session->Catalogue["D000002"] = "%s 应有 %s 项, 实有 %s 项";
    Driver().QueueAnswer(mrNo);
    // The answer comes from the driver's queue. The arguments fill the %s places in order. An
    // empty button set takes the default buttons of the type, so "D" gives a warning with Yes, No
    // and Cancel.
    EXPECT_EQ(form->ShowMessageCode("D", "000002", {"选择条件文字", "5", "3"}, {}), mrNo);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Text, "选择条件文字 应有 5 项, 实有 3 项");
    EXPECT_EQ(Shown()[0].DialogType, mtWarning);
    EXPECT_THAT(ButtonsOf(0), ElementsAre(TShownButton{"Yes", "是(&Y)"}, TShownButton{"No", "否(&N)"},
                                          TShownButton{"Cancel", "取消"}));
    EXPECT_EQ(form->MessageCodes, "");  // asking is not logging

    Driver().QueueAnswer(mrAbort);
    // A button set that is given replaces the default of the type, and every button keeps its
    // place in the set with a localized caption. "Q" boxes are confirmations.
    EXPECT_EQ(form->ShowMessageCode("Q", "000010", {}, {mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp}),
              mrAbort);
    EXPECT_THAT(ButtonsOf(1),
                ElementsAre(TShownButton{"Abort", "中断(&A)"}, TShownButton{"Retry", "重试(&R)"},
                            TShownButton{"Ignore", "忽略(&I)"}, TShownButton{"All", "全部(&A)"},
                            TShownButton{"NoToAll", "全否(&o)"}, TShownButton{"YesToAll", "全是(&A)"},
                            TShownButton{"Help", "帮助(&H)"}));
    EXPECT_EQ(Shown()[1].DialogType, mtConfirmation);
}

TEST_F(MessagesTest, AnEnglishUserInterfaceKeepsTheLibrarysButtonCaptions) {
    WriteClientIni("127.0.0.1", "437");
    auto* form = InitializedForm();
    form->ShowMessageCode("C", "000001", {}, {});
    // Under the English interface the captions stay the same as the button names.
    EXPECT_THAT(ButtonsOf(0), ElementsAre(TShownButton{"OK", "OK"}, TShownButton{"Cancel", "Cancel"}));
}

TEST_F(MessagesTest, DuringAPageChangeOnlyErrorBoxesAreShown) {
    auto* form = InitializedForm();
    // With QuietChecks set, boxes that are not errors are suppressed, and ShowMessageCode returns
    // mrNone. Codes are still logged, and error boxes are still shown.
    form->QuietChecks = true;
    EXPECT_EQ(form->ShowMessageCode("W", "000003", {}, {}), mrNone);
    form->ReportMessage("I;000011");
    EXPECT_THAT(Shown(), IsEmpty());
    form->ReportMessage("E;000005");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, mtError);
    EXPECT_EQ(form->MessageCodes, "I;000011; E;000005; ");
}

}  // namespace
