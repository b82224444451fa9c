/*
 * Saves, lists, opens, renames and deletes option schemes of a program form against the
 * application server object loaded in process over a SQLite server database of its own.
 * TSchemeForm puts one option control of each stored kind on the option page and records the hooks
 * a scheme calls around each control it sets. SchemesTest writes the registry and ini files that
 * lead the connection to that server, makes the process act for the session's user, and
 * initialises a fresh form before each test. Schemes go to the server through SaveScheme, come
 * back through LoadSchemeList into lstCondition and the local dataset ClientDataSet1, and are
 * opened through btnOpen or ApplyScheme.
 */
#include "ProgramFormFixture.h"

#include "controls/SelectPnl.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Principal.h"
#include "suite/data/DemoInstallation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frameworktest {
namespace {

// Each item names a control and the property a scheme keeps, ended by a semicolon; the stored
// values follow the same order, so edAccount's value comes first and spCodes' last.
constexpr const char* kControls =
    "edAccount.text;chkLog.checked;cboKind.itemindex;edDay.text;spDate.style;spCodes.style;";

// A program form with one option control of each kind a scheme keeps,
// recording the controls a scheme sets.
class TSchemeForm : public TTestProgramForm {
public:
    vcl::TEdit* edAccount;
    vcl::TCheckBox* chkLog;
    vcl::TComboBox* cboKind;
    vcl::TMaskEdit* edDay;
    TSelectPanel* spDate;
    TSelectPanel* spCodes;
    std::vector<std::string> SchemeValues;  // "before name" / "after name"

    // Each control is owned and named by the form, so a scheme finds it by the name written in
    // kControls.
    explicit TSchemeForm(vcl::TComponent* owner) : TTestProgramForm(owner) {
        edAccount = Make<vcl::TEdit>("edAccount");
        chkLog = Make<vcl::TCheckBox>("chkLog");
        cboKind = Make<vcl::TComboBox>("cboKind");
        // Three items, so the index 2 set by FillOptions selects the last one.
        cboKind->Items()->SetText("first\nsecond\nthird");
        edDay = Make<vcl::TMaskEdit>("edDay");
        spDate = Make<TSelectPanel>("spDate");
        spCodes = Make<TSelectPanel>("spCodes");
        // spDate keeps its default style and is stored as a range; spCodes is switched to discrete
        // rows.
        spCodes->SetStyle(sp_Discrete);
        // ConnectionPrepared sets this class on the connection; the registry file written in SetUp
        // maps it to the in-process library.
        ServerName = "ReportCounterS.dmReportCounter";
    }

    void ConfigureProgram() override {
        TTestProgramForm::ConfigureProgram();
        // Controls named here are handled as dates, which is why edDay gets a date edit mask and
        // its text is stored as yyyymmdd.
        DateControls = "edDay,spDate,edPrintDate";
    }
    // Each hook calls the base first so its handling stays, then records the control's name,
    // showing which controls a scheme touched and in what order.
    void BeforeSchemeValue(vcl::TComponent* control, const std::string& text) override {
        TTestProgramForm::BeforeSchemeValue(control, text);
        SchemeValues.push_back("before " + control->Name());
    }
    void AfterSchemeValue(vcl::TComponent* control, const std::string& text) override {
        TTestProgramForm::AfterSchemeValue(control, text);
        SchemeValues.push_back("after " + control->Name());
    }

private:
    template <class T>
    T* Make(const char* name) {
        auto* control = new T(this);
        control->SetName(name);
        // Placed on the base form's first option page, where the program's option controls sit.
        control->SetParent(tsOption1);
        return control;
    }
};

// The program form with the application server object in process, over a
// server database of its own.
class SchemesTest : public ProgramFormTest {
protected:
    void SetUp() override {
        ProgramFormTest::SetUp();
        const std::string server = ServerFolder();
        // Gives the client and server folders and registers the server class as an in-process
        // server from the built library, so the connection can create it inside this process.
        WriteFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ClientPath\"=\"" + ClientFolder() +
                                      "\"\n\"ServerPath\"=\"" + server +
                                      "\"\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n@=\"" +
                                      VX_REPORTCOUNTERS_LIBRARY + "\"\n");
        // The server reads its main database as SQLite from the Data folder under the server path;
        // the next line creates that file.
        WriteFile("server/CoravelS.ini", "[DBE Setting]\nMainDBType=SQLITE\nMainServerName=Data\n");
        suite::CreateServerDatabase(server + "Data/VXSERVER.db");
        // The process acts for the session's user, as the shell's does after sign-in.
        rtl::SetProcessPrincipal({"ADMIN", "C01", "COMPANYDB"});
        // Made only after the server files exist; the assert on AppServer then proves Initialize
        // reached the server object.
        form = NewFormOf<TSchemeForm>();
        ASSERT_TRUE(form->Initialize(FullSession()));
        ASSERT_TRUE(form->AppServer.IsObject());
    }

    void TearDown() override {
        // The principal is cleared only after the base teardown has freed the forms.
        ProgramFormTest::TearDown();
        rtl::SetProcessPrincipal({});
    }

    // Sits beside the client folder, matching ServerPath in the registry file.
    std::string ServerFolder() const { return ClientFolder() + "../server/"; }

    // Gives every control in kControls a value, both ends of the range and two rows of the
    // discrete panel.
    void FillOptions() {
        form->edAccount->SetText("A003");
        form->chkLog->SetChecked(true);
        form->cboKind->SetItemIndex(2);
        form->edDay->SetText("2024/05/31");
        form->spDate->edBegin->SetText("2024/05/01");
        form->spDate->edFinal->SetText("2024/05/31");
        form->spCodes->ListBox->AddRow({"A1", "一"});
        form->spCodes->ListBox->AddRow({"B2", "二"});
    }
    // Empties every control so values seen after opening can only come from the scheme; item index
    // -1 leaves no item selected.
    void ClearOptions() {
        form->edAccount->SetText("");
        form->chkLog->SetChecked(false);
        form->cboKind->SetItemIndex(-1);
        form->edDay->SetText("");
        form->spDate->edBegin->SetText("");
        form->spDate->edFinal->SetText("");
        form->spCodes->ListBox->ClearRows();
    }

    // Captions in the order lstCondition shows them, which is the order LoadSchemeList gives, not
    // the order of saving.
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        const vcl::TListItems& items = *form->lstCondition->Items();
        for (int i = 0; i < items.Count(); ++i) names.push_back(items[i]->Caption());
        return names;
    }
    // Returns nullptr when no item has that caption.
    vcl::TListItem* Listed(const std::string& name) const {
        const vcl::TListItems& items = *form->lstCondition->Items();
        for (int i = 0; i < items.Count(); ++i) {
            if (items[i]->Caption() == name) return items[i];
        }
        return nullptr;
    }
    // Saves the filled options under each name and lists them.
    void SaveSchemes(const std::vector<std::string>& names) {
        FillOptions();
        // False asks SaveScheme not to replace an existing name; the names given here are new, so
        // each save must succeed.
        for (const std::string& name : names) ASSERT_TRUE(form->SaveScheme(kControls, name, false)) << name;
        ASSERT_TRUE(form->LoadSchemeList());
    }

    TSchemeForm* form = nullptr;
};

TEST_F(SchemesTest, SavedSchemeOpensWithEveryValueBack) {
    FillOptions();
    // The day moves to the last day of the next month; the range has no rule.
    form->RelativeDateList.Add("1\3edDay\3Y\0031\0031\0032\0030\3D");
    ASSERT_TRUE(form->SaveScheme(kControls, "月结方案", false));
    ASSERT_TRUE(form->LoadSchemeList());
    ASSERT_EQ(ListedNames(), std::vector<std::string>{"月结方案"});

    // The local rows are keyed by scheme name, user and program, so this finds the row just saved
    // for ADMIN under TRQB58.
    ASSERT_TRUE(form->ClientDataSet1->FindKey({"月结方案", "ADMIN", "TRQB58"}));
    // VCONDITION keeps one value per kControls item joined by CRLF; edDay holds 20240630, the
    // filled 2024/05/31 moved by its rule to the last day of June, and each select panel writes
    // its style and then its values.
    EXPECT_EQ(form->ClientDataSet1->FieldByName("SCONDITION")->AsString(), kControls);
    EXPECT_EQ(form->ClientDataSet1->FieldByName("VCONDITION")->AsString(),
              "A003\r\nTrue\r\n2\r\n20240630\r\nsp_Range\00320240501\00320240531\r\n"
              "sp_Discrete\3A1\1一\4B2\1二\4");

    ClearOptions();
    form->lstCondition->SetSelected(Listed("月结方案"));
    form->btnOpen->Click();
    EXPECT_EQ(form->edAccount->Text(), "A003");
    EXPECT_TRUE(form->chkLog->Checked());
    EXPECT_EQ(form->cboKind->ItemIndex(), 2);
    // The day comes back as stored, already moved, not as it was filled.
    EXPECT_EQ(form->edDay->Text(), "2024/06/30");
    EXPECT_EQ(form->edDay->EditMask(), "9999/99/99;1; ");
    EXPECT_EQ(form->spDate->edBegin->Text(), "2024/05/01");
    EXPECT_EQ(form->spDate->edFinal->Text(), "2024/05/31");
    ASSERT_EQ(form->spCodes->ListBox->Items()->Count(), 2);
    // The second row keeps both columns, code and text.
    EXPECT_EQ(form->spCodes->ListBox->RowTexts(1), (std::vector<std::string>{"B2", "二"}));
    // No dialog may appear; if one does, the first one's text is printed.
    EXPECT_TRUE(Shown().empty()) << Shown().front().Text;
}

// Republic-of-China years of two and three digits keep their dates from the
// controls into the scheme and back; a date the style cannot show is
// refused and leaves its control as it was.
TEST_F(SchemesTest, RepublicYearsKeepTheirDatesThroughASchemeAndUnshownDatesAreRefused) {
    // Changes the date settings for this test only; GetSetting on the next line reads them into
    // the form.
    session->Counter->Settings = {{"Sys001", "4"}, {"Sys002", "/"}};
    form->GetSetting("");
    // A year-month control made here and named in YearMonthControls, so its text is read as a year
    // and a month.
    auto* edMonth = new vcl::TMaskEdit(form);
    edMonth->SetName("edMonth");
    edMonth->SetParent(form->tsOption1);
    form->YearMonthControls = "edMonth";
    constexpr const char* kDates = "edDay.text;spDate.style;edMonth.text;";
    form->edDay->SetText("113/02/29");
    form->spDate->edBegin->SetText("99/12/31");
    form->spDate->edFinal->SetText("100/01/01");
    edMonth->SetText("113/05");
    ASSERT_TRUE(form->SaveScheme(kDates, "民国", false));
    ASSERT_TRUE(form->LoadSchemeList());
    ASSERT_TRUE(form->ClientDataSet1->FindKey({"民国", "ADMIN", "TRQB58"}));
    const std::string values = form->ClientDataSet1->FieldByName("VCONDITION")->AsString();
    // Stored as Gregorian dates: 113 + 1911 gives 2024, so 113/02/29 becomes 20240229, 99/12/31
    // becomes 20101231, 100/01/01 becomes 20110101 and 113/05 becomes 202405.
    EXPECT_EQ(values, "20240229\r\nsp_Range\00320101231\00320110101\r\n202405");

    ClearOptions();
    edMonth->SetText("");
    form->lstCondition->SetSelected(Listed("民国"));
    form->btnOpen->Click();
    EXPECT_EQ(form->edDay->Text(), "113/02/29");
    // Compared in stored form so the check does not depend on how a two-digit year is laid out in
    // the control.
    EXPECT_EQ(form->DisplayDateToStored(form->spDate->edBegin->Text()), "20101231");
    EXPECT_EQ(form->spDate->edFinal->Text(), "100/01/01");
    EXPECT_EQ(edMonth->Text(), "113/05");
    EXPECT_TRUE(Shown().empty()) << Shown().front().Text;

    // 1900 and the month 191101 fall before year 1 of the style and 2911 would be year 1000, so
    // those three controls keep their text; only the range's begin 20240101 is applied, as
    // 113/01/01, and the call still returns true.
    EXPECT_TRUE(form->ApplyScheme(kDates, "19000101\r\nsp_Range\00320240101\00329110101\r\n191101"));
    EXPECT_EQ(form->edDay->Text(), "113/02/29");
    EXPECT_EQ(form->spDate->edBegin->Text(), "113/01/01");
    EXPECT_EQ(form->spDate->edFinal->Text(), "100/01/01");
    EXPECT_EQ(edMonth->Text(), "113/05");
    // One error dialog per refused date, and one E;000005 code for each refused value in order.
    EXPECT_EQ(Shown().size(), 3u);
    EXPECT_NE(form->MessageCodes.find("E;000005;19000101; E;000005;29110101; E;000005;191101; "), std::string::npos)
        << form->MessageCodes;
}

TEST_F(SchemesTest, ExistingNameIsReplacedOnlyWhenAsked) {
    SaveSchemes({"甲"});
    form->edAccount->SetText("A009");
    // Answers the refusal dialog that the next save shows.
    Driver().QueueAnswer(vcl::mrOk);
    // Without replace, the existing 甲 makes the server refuse and the save return false.
    EXPECT_FALSE(form->SaveScheme(kControls, "甲", false));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Text, "E 200237 ") << "the server's refusal in the user's language";
    // With replace, the same save overwrites 甲, as the reopened A009 below shows.
    EXPECT_TRUE(form->SaveScheme(kControls, "甲", true));
    form->edAccount->SetText("");
    ASSERT_TRUE(form->LoadSchemeList());
    form->lstCondition->SetSelected(Listed("甲"));
    form->btnOpen->Click();
    EXPECT_EQ(form->edAccount->Text(), "A009");
}

TEST_F(SchemesTest, RemovedControlIsSkippedAndTheRestAppliedInOrder) {
    // Items and values pair by position: edGone names no control and bad item has no property, so
    // X and Y are dropped with them and True still reaches chkLog as the fourth value; only found
    // controls get the hooks.
    EXPECT_TRUE(form->ApplyScheme("edAccount.text; edGone.text ;bad item;chkLog.checked", "A1\r\nX\r\nY\r\nTrue"));
    EXPECT_EQ(form->edAccount->Text(), "A1");
    EXPECT_TRUE(form->chkLog->Checked());
    EXPECT_EQ(form->SchemeValues,
              (std::vector<std::string>{"before edAccount", "after edAccount", "before chkLog", "after chkLog"}));
}

TEST_F(SchemesTest, ValueThatDoesNotFitFailsTheOpening) {
    // cboKind.itemindex needs a number and second is not one, so the walk stops there and returns
    // false, while edAccount, set first, keeps A1.
    EXPECT_FALSE(form->ApplyScheme("edAccount.text;cboKind.itemindex;chkLog.checked", "A1\r\nsecond\r\nTrue"));
    EXPECT_EQ(form->edAccount->Text(), "A1");
    EXPECT_FALSE(form->chkLog->Checked()) << "the walk ends at the failure";
}

TEST_F(SchemesTest, RenameRefusesBadNamesAndKeepsTheOld) {
    SaveSchemes({"甲", "乙"});
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // All three are refused before the server is asked: a name of spaces, a name where each of
    // these characters counts two bytes so ten of them and a letter make 21, and the other saved
    // scheme's name.
    const Case cases[] = {
        {"blank", "  ", "方案名不可空白!"},
        {"21 bytes", "一二三四五六七八九十a", "方案名长度不可大于20!"},
        {"another scheme's", "乙", "此方案名称已经存在！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Driver().Reset();
        // Answers the error dialog each refusal shows.
        Driver().QueueAnswer(vcl::mrOk);
        std::string text = c.text;
        // The edited text is passed by reference; a refusal writes the old name back into it.
        form->lstConditionEdited(form->lstCondition, Listed("甲"), text);
        EXPECT_EQ(text, "甲");
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_NE(Shown()[0].Text.find(c.message), std::string::npos) << Shown()[0].Text;
        EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    }
    ASSERT_TRUE(form->LoadSchemeList());
    // Both schemes are still on the server under their old names.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"乙", "甲"}));
}

TEST_F(SchemesTest, RenameToTwentyBytesReachesTheServerAndTheLocalRecord) {
    SaveSchemes({"甲"});
    std::string same = "甲";
    // Keeping the same name is accepted and shows nothing.
    form->lstConditionEdited(form->lstCondition, Listed("甲"), same);
    EXPECT_EQ(same, "甲");

    // Ten of these characters count as 20 bytes, the longest name allowed.
    std::string text = "一二三四五六七八九十";
    form->lstConditionEdited(form->lstCondition, Listed("甲"), text);
    EXPECT_EQ(text, "一二三四五六七八九十");
    // The rename also moves the local dataset's row to the new key.
    EXPECT_TRUE(form->ClientDataSet1->FindKey({"一二三四五六七八九十", "ADMIN", "TRQB58"}));
    EXPECT_TRUE(Shown().empty());
    ASSERT_TRUE(form->LoadSchemeList());
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"一二三四五六七八九十"});
}

TEST_F(SchemesTest, DeleteAsksFirst) {
    SaveSchemes({"甲", "乙"});
    form->lstCondition->SetSelected(Listed("甲"));
    // No keeps the scheme: only the confirmation appears and the list is unchanged.
    Driver().QueueAnswer(vcl::mrNo);
    form->btnDelete->Click();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].Text.find("确实要删除此方案吗？甲"), std::string::npos) << Shown()[0].Text;
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtConfirmation);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"乙", "甲"}));

    // Yes removes it from the list at once and, as the reload shows, from the server.
    Driver().QueueAnswer(vcl::mrYes);
    form->btnDelete->Click();
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"乙"});
    ASSERT_TRUE(form->LoadSchemeList());
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"乙"});
}

// A scheme another workstation removed meanwhile: the server's refusal is
// shown through the message service, and the list keeps its names.
TEST_F(SchemesTest, ServerRefusalsOfDeleteAndRenameAreShownThroughTheMessageService) {
    SaveSchemes({"甲"});
    // Removes 甲 directly on the server, as another workstation would, while the list still shows
    // it.
    form->AppServer.AsObject()->Call("DeleteConTable", {rtl::Variant::ArrayOf({"甲", "ADMIN", "TRQB58"})});

    form->lstCondition->SetSelected(Listed("甲"));
    Driver().QueueAnswer(vcl::mrYes);
    form->btnDelete->Click();
    // The confirmation comes first, then the server's refusal.
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].Text, "E 200236 ");
    EXPECT_EQ(Shown()[1].DialogType, vcl::mtError);

    Driver().Reset();
    std::string text = "乙";
    // The server refuses the rename too, so the text returns to 甲, a rename failure message
    // precedes the server's code, and the code is kept in MessageCodes.
    form->lstConditionEdited(form->lstCondition, Listed("甲"), text);
    EXPECT_EQ(text, "甲");
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_NE(Shown()[0].Text.find("更改方案名失败!"), std::string::npos) << Shown()[0].Text;
    EXPECT_EQ(Shown()[1].Text, "E 200236 ");
    EXPECT_NE(form->MessageCodes.find("E;200236; "), std::string::npos) << form->MessageCodes;
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"甲"});
}

TEST_F(SchemesTest, ShownFormListsTheSchemesUnderTwoColumnsAndCyclesViews) {
    SaveSchemes({"甲"});
    // Set before showing, to check that showing and loading the list keep a chosen view.
    form->lstCondition->SetViewStyle(vcl::vsReport);
    form->Show();
    const vcl::TListColumns& columns = *form->lstCondition->Columns();
    ASSERT_EQ(columns.Count(), 2);
    EXPECT_EQ(columns.Items(0)->Caption(), "方案名称");
    EXPECT_EQ(columns.Items(0)->Alignment(), vcl::taRightJustify);
    EXPECT_TRUE(columns.Items(0)->AutoSize());
    EXPECT_EQ(columns.Items(1)->Caption(), "创建时间");
    EXPECT_EQ(columns.Items(1)->Alignment(), vcl::taLeftJustify);
    ASSERT_EQ(ListedNames(), std::vector<std::string>{"甲"});
    const vcl::TListItem* item = Listed("甲");
    EXPECT_EQ(item->ImageIndex(), 0);
    // The scheme was saved during this test, so its creation column shows today's date in the
    // short date format.
    EXPECT_EQ(item->SubItems()->Strings(0), rtl::FormatDateTime(rtl::GetFormatSettings().ShortDateFormat, rtl::Date()));
    EXPECT_EQ(form->lstCondition->ViewStyle(), vcl::vsReport) << "loading keeps the view";

    // Each click of ToolButton1 moves to the next view style, starting from report, and checks
    // that style's menu item.
    const std::pair<vcl::TViewStyle, vcl::TMenuItem*> cycle[] = {
        {vcl::vsSmallIcon, form->N8}, {vcl::vsList, form->N9}, {vcl::vsReport, form->N10}, {vcl::vsIcon, form->N7}};
    for (const auto& [style, item] : cycle) {
        form->ToolButton1->Click();
        EXPECT_EQ(form->lstCondition->ViewStyle(), style);
        EXPECT_TRUE(item->Checked());
    }
    // The later styles have cleared the report item's check.
    EXPECT_FALSE(form->N10->Checked());
    form->Close();
}

}  // namespace
}  // namespace frameworktest
