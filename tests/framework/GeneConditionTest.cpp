// The relative-date condition dialog: the date options it offers, the rules
// it leaves in the program form's relative-date list, its checks of the
// scheme name, and the save button of the option form that opens it.

#include "framework/GeneConditionCF.h"

#include "ProgramFormFixture.h"

#include "controls/SelectPnl.h"
#include "controls/VxrEdit.h"
#include "framework/BaseOpt.h"
#include "platform/rtl/Principal.h"
#include "platform/rtl/ComObj.h"
#include "suite/data/DemoInstallation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frameworktest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The #3-separated fields of a relative-date entry.
std::string Entry(std::initializer_list<const char*> fields) {
    // Joins the fields with the #3 separator and puts none before the first, so Entry({"1",
    // "edFrom", "Y"}) gives "1", #3, "edFrom", #3, "Y". The result matches one line of the form's
    // relative-date list.
    std::string entry;
    for (const char* field : fields) entry += (entry.empty() ? "" : "\x03") + std::string(field);
    return entry;
}

// Copies a string list into a vector so that gmock matchers such as ElementsAre can compare the
// whole list at once.
std::vector<std::string> Lines(const vcl::TStrings& list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

// An option form with one date option of every kind the dialog offers: an
// edit with an option caption, a range panel, a labelled edit, an edit with
// an attached label, a bare edit; and two names that are no date options.
class TConditionForm : public TfrmBaseOpt {
public:
    // Make places each control on the first option page at left 100. The tops run from 8 to 234,
    // so the controls come in this order from top to bottom.
    vcl::TEdit* edAccount;
    vcl::TMaskEdit* edFrom;
    TSelectPanel* spPeriod;
    TVxEdit* edLabelled;
    vcl::TEdit* edTagged;
    TDBLabel* lblTagged;
    vcl::TEdit* edBare;
    vcl::TCheckBox* chkNotDate;

    // The caption set here is the dialog's caption (checked at 390). Each date control gets its
    // listed name from a different source. edFrom takes its name from the option captions.
    // spPeriod and edLabelled use their own captions. edTagged takes the caption of lblTagged,
    // because the label's FocusControl points at it. edBare has no caption, so it is listed by its
    // name.
    explicit TConditionForm(vcl::TComponent* owner) : TfrmBaseOpt(owner) {
        SetName("frmTRQB58");
        SetCaption("银行存款月结");
        edAccount = Make<vcl::TEdit>("edAccount", 8);
        edFrom = Make<vcl::TMaskEdit>("edFrom", 36);
        spPeriod = Make<TSelectPanel>("spPeriod", 64);
        spPeriod->SetCaption("存款期间");
        edLabelled = Make<TVxEdit>("edLabelled", 150);
        edLabelled->SetCaption("到期日");
        edTagged = Make<vcl::TEdit>("edTagged", 178);
        lblTagged = new TDBLabel(this);
        lblTagged->SetName("lblTagged");
        lblTagged->SetParent(tsOption1);
        lblTagged->SetCaption("结算日");
        lblTagged->SetFocusControl(edTagged);
        edBare = Make<vcl::TEdit>("edBare", 206);
        chkNotDate = Make<vcl::TCheckBox>("chkNotDate", 234);
    }

    // The function-local static is built once. Its parent link to TfrmBaseOpt's class info is what
    // lets class checks treat this form as an option form.
    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info("TConditionForm", &TfrmBaseOpt::StaticClass());
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    void ConfigureProgram() override {
        TfrmBaseOpt::ConfigureProgram();
        // The order of this list sets the order of the dialog's options and of the relative-date
        // entries.
        SetDateControls("edFrom,spPeriod,edLabelled,edTagged,edBare,chkNotDate,edGone");
        // Two options, matching the slots 1 and 2 that the two overrides below fill.
        SetOptionCount(2);
    }
    // The base fills its part first, and a false from it is passed on without touching slots 1 and
    // 2. Each slot pairs a caption with the name of its control.
    bool GetOptionCaptions(rtl::Variant& captions, int offset) override {
        if (!TfrmBaseOpt::GetOptionCaptions(captions, offset)) return false;
        captions[1] = rtl::Variant::ArrayOf({"银行账号", "edAccount"});
        captions[2] = rtl::Variant::ArrayOf({"起始日", "edFrom"});
        return true;
    }
    // edFrom's shown date is turned into its stored form before it is handed on. The account text
    // is passed as typed.
    bool GetOptionValues(rtl::Variant& values, int offset) override {
        if (!TfrmBaseOpt::GetOptionValues(values, offset)) return false;
        values[1] = edAccount->Text();
        values[2] = DisplayDateToStored(edFrom->Text());
        return true;
    }

private:
    // Creates a control owned by the form, so the form frees it. The control is parented on the
    // first option page with a fixed size.
    template <class T>
    T* Make(const char* name, int top) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(tsOption1);
        control->SetBounds(100, top, 120, 21);
        return control;
    }
};

// The option form with the application server object in process, over a
// server database of its own, and the validator standing in for the shell's.
class GeneConditionTest : public FrameworkTest {
protected:
    // A fresh session for each test. SetUp fills its counter settings and validator records before
    // the form is initialised.
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();
    TConditionForm* form = nullptr;

    void SetUp() override {
        FrameworkTest::SetUp();
        // The process acts for the session's user, as the shell's does after sign-in.
        rtl::SetProcessPrincipal({"ADMIN", "C01", "COMPANYDB"});
        // The server folder sits next to client/ in the fixture's temporary folder.
        // FrameworkTest::TearDown removes both.
        const std::string server = ClientFolder() + "../server/";
        WriteFile("registry.reg", "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n\"ClientPath\"=\"" + ClientFolder() +
                                      "\"\n\"ServerPath\"=\"" + server +
                                      "\"\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n@=\"" +
                                      VX_REPORTCOUNTERS_LIBRARY + "\"\n");
        // The server configuration selects an SQLite main database named Data. The next line
        // creates it under server/Data.
        WriteFile("server/CoravelS.ini", "[DBE Setting]\nMainDBType=SQLITE\nMainServerName=Data\n");
        suite::CreateServerDatabase(server + "Data/VXSERVER.db");
        session->Counter->Settings = {{"Sys001", "1"}, {"Sys002", "/"}, {"VXR002", "示范公司"}};
        // The program master row the validator answers for TRQB58, with its log switch set to "Y".
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "Y");

        // Created with no owner. holder_ keeps the form until TearDown resets it.
        form = vcl::CreateForm<TConditionForm>(nullptr);
        holder_ = std::make_unique<TFormHolder<TConditionForm>>(form);
        form->SetModuleFileName("/opt/vx/TRQB58C.so");
        form->SessionObject = TFakeSession::AsVariant(session);
        // The initialise array is user, company, database, 0 and an empty text. The first three
        // match the process principal set above.
        ASSERT_TRUE(form->Initialize(rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
        ASSERT_TRUE(form->AppServer.IsObject());
    }
    // The holder is released first, so the form is gone before FrameworkTest::TearDown checks that
    // no form was left. The principal is cleared before the base teardown.
    void TearDown() override {
        holder_.reset();
        rtl::SetProcessPrincipal({});
        FrameworkTest::TearDown();
    }

    // A dialog over the form's date controls, not shown.
    vcl::TOwnedPtr<TfrmGeneCondition> NewDialog(const std::string& dateFields, int leaveOut = 4) {
        // The dialog is owned by the option form and is created without being shown. leaveOut
        // defaults to 4. With 4, the cases at 415 show that the framework's own four date names
        // are not offered.
        return vcl::TOwnedPtr<TfrmGeneCondition>(vcl::CreateForm<TfrmGeneCondition>(form, dateFields, leaveOut));
    }
    // Works the dialog shown by the next ShowGeneCondition or save click.
    void OnDialog(std::function<void(TfrmGeneCondition&)> work) {
        // The action runs when the driver shows the next modal form. The dynamic_cast of a
        // reference throws std::bad_cast if that form is not a TfrmGeneCondition.
        Driver().QueueAction([work](vcl::TCustomForm& shown) { work(dynamic_cast<TfrmGeneCondition&>(shown)); });
    }
    // A scheme of that name exists for the user and program.
    void SchemeExists(const std::string& name) {
        // Find looks records up by table code plus first key value. A CheckValue on GENES whose
        // first key is this name therefore answers this row.
        session->Validator->Records["GENES/" + name] = rtl::Variant::ArrayOf({name, "ADMIN", "TRQB58", "20240501"});
    }

    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        const vcl::TListItems& items = *form->lstCondition->Items();
        for (int i = 0; i < items.Count(); ++i) names.push_back(items[i]->Caption());
        return names;
    }
    // Selects every item whose caption matches, so the last match stays selected, and then clicks
    // Open. If no caption matches, Open acts on whatever was selected before.
    void OpenScheme(const std::string& name) {
        const vcl::TListItems& items = *form->lstCondition->Items();
        for (int i = 0; i < items.Count(); ++i) {
            if (items[i]->Caption() == name) form->lstCondition->SetSelected(items[i]);
        }
        form->btnOpen->Click();
    }

private:
    std::unique_ptr<TFormHolder<TConditionForm>> holder_;
};

// The user types into an editor of the shown dialog.
void Type(vcl::TWinControl& editor, const std::string& text) {
    // Focusing first makes the previously focused control's exit handling run, as a user's click
    // would. For edits, SelectAll makes the typed text replace what was there.
    editor.SetFocus();
    if (auto* edit = dynamic_cast<vcl::TCustomEdit*>(&editor)) edit->SelectAll();
    vcl::TypeText(editor, text);
}

// Focus comes first, so that the change arrives as the user's own choice while the combo box is
// active.
void Choose(vcl::TComboBox& list, int index) {
    list.SetFocus();
    list.SelectItem(index);
}

// ---- The offered date options ------------------------------------------------------------------

TEST_F(GeneConditionTest, EveryEditAndRangeBeforeTheFrameworksDatesIsOfferedWithAnInactiveRule) {
    // A stale entry. The five expected lines at 394 show that the dialog empties the list before
    // it fills it.
    form->RelativeDateList.Add("left over from an earlier save");
    const auto dialog = NewDialog(form->DateControls);
    EXPECT_EQ(dialog->Caption(), "银行存款月结");
    EXPECT_THAT(Lines(*dialog->cbodatecondition->Items()),
                ElementsAre("起始日", "存款期间", "到期日", "结算日", "edBare"));
    // An inactive rule: the switch "N" followed by four zeros. Edits lead with "1" and carry one
    // rule. The range leads with "0" and carries two rules, one for its begin and one for its end.
    // Every entry ends with "D".
    const std::string rule = "N\x03" "0\x03" "0\x03" "0\x03" "0";
    EXPECT_THAT(Lines(form->RelativeDateList),
                ElementsAre("1\x03" "edFrom\x03" + rule + "\x03" "D",
                            "0\x03" "spPeriod\x03" + rule + "\x03" + rule + "\x03" "D",
                            "1\x03" "edLabelled\x03" + rule + "\x03" "D", "1\x03" "edTagged\x03" + rule + "\x03" "D",
                            "1\x03" "edBare\x03" + rule + "\x03" "D"));
    // The first option is selected, so the edit panel shows and the range panel stays hidden.
    // Every rule editor is disabled because each rule's switch is off.
    EXPECT_TRUE(dialog->gbDateFields->Enabled());
    EXPECT_EQ(dialog->cbodatecondition->ItemIndex(), 0);
    EXPECT_TRUE(dialog->pnEdit->Visible());
    EXPECT_FALSE(dialog->pnSp->Visible());
    const std::initializer_list<vcl::TControl*> editors = {dialog->seSetDay1,   dialog->cboSetDay1,  dialog->cboSetDay2,
                                                            dialog->seSetDay2,   dialog->seSetDay_B1, dialog->cboSetDay_B2,
                                                            dialog->seSetDay_E2, dialog->cboSetDay_E1};
    for (vcl::TControl* editor : editors)
        EXPECT_FALSE(editor->Enabled()) << editor->Name();
}

TEST_F(GeneConditionTest, WithoutOwnDateOptionsTheDateGroupIsDisabled) {
    struct Case {
        const char* list;
        int leaveOut;
    };
    // The cases are: only the framework's date names with 4 left out; a single framework name; an
    // empty list; and only non-date names with nothing left out. None of them offers anything.
    const Case cases[] = {{"edDate,meStartDate,meEndDate,edPrintDate", 4}, {"edPrintDate", 4}, {"", 4},
                          {"chkNotDate,edGone", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Added in every round, so that each case shows the list emptied even when no option is
        // offered.
        form->RelativeDateList.Add("left over");
        const auto dialog = NewDialog(c.list, c.leaveOut);
        EXPECT_FALSE(dialog->gbDateFields->Enabled());
        EXPECT_EQ(dialog->cbodatecondition->Items()->Count(), 0);
        EXPECT_EQ(form->RelativeDateList.Count(), 0);
    }
}

// edFrom's rule is switched on and given 2. The test then moves to the range, gives it an end rule
// of -1 with choice 1, and moves back. The checks show that each option keeps its own switch and
// values across switching.
TEST_F(GeneConditionTest, ARangeShowsTheBeginAndEndRulesAndEachOptionKeepsItsOwnRule) {
    OnDialog([](TfrmGeneCondition& dialog) {
        dialog.edSetDate->Click();
        Type(*dialog.seSetDay1, "2");
        Choose(*dialog.cbodatecondition, 1);
        EXPECT_TRUE(dialog.pnSp->Visible());
        EXPECT_FALSE(dialog.pnEdit->Visible());
        EXPECT_FALSE(dialog.spDate_B->Checked()) << "the range starts with its own inactive rules";
        dialog.spDate_E->Click();
        Type(*dialog.seSetDay_E1, "-1");
        Choose(*dialog.cboSetDay_E1, 1);
        Choose(*dialog.cbodatecondition, 0);
        EXPECT_TRUE(dialog.pnEdit->Visible());
        EXPECT_TRUE(dialog.edSetDate->Checked());
        EXPECT_EQ(dialog.seSetDay1->Text(), "2");
        EXPECT_TRUE(dialog.seSetDay1->Enabled());
        Type(*dialog.edConName, "月结");
        dialog.btnOk->Click();
    });
    // The entries trace the typed values. edFrom becomes Y,2,0,0,0. The range's begin stays
    // N,0,0,0,0, and its end becomes Y,-1,1,0,0.
    const rtl::Variant answer = ShowGeneCondition(*form, form->DateControls, 4);
    EXPECT_EQ(answer[0].AsString(), "月结");
    EXPECT_EQ(form->RelativeDateList[0], Entry({"1", "edFrom", "Y", "2", "0", "0", "0", "D"}));
    EXPECT_EQ(form->RelativeDateList[1],
              Entry({"0", "spPeriod", "N", "0", "0", "0", "0", "Y", "-1", "1", "0", "0", "D"}));
}

TEST_F(GeneConditionTest, TheDayCountWorksForAddDaysOnlyAndTheSwitchForEveryEditor) {
    OnDialog([](TfrmGeneCondition& dialog) {
        dialog.edSetDate->Click();
        EXPECT_TRUE(dialog.seSetDay1->Enabled());
        EXPECT_TRUE(dialog.seSetDay2->Enabled());
        // The second combo's item 1 disables the day count and item 0 enables it again. The switch
        // itself disables every editor at once.
        Choose(*dialog.cboSetDay2, 1);
        EXPECT_FALSE(dialog.seSetDay2->Enabled()) << "第一天";
        EXPECT_TRUE(dialog.seSetDay1->Enabled());
        Choose(*dialog.cboSetDay2, 0);
        EXPECT_TRUE(dialog.seSetDay2->Enabled()) << "加/减";
        dialog.edSetDate->Click();
        EXPECT_FALSE(dialog.seSetDay1->Enabled());
        EXPECT_FALSE(dialog.cboSetDay2->Enabled());
        EXPECT_FALSE(dialog.seSetDay2->Enabled());
        dialog.SetModalResult(vcl::mrCancel);
    });
    ShowGeneCondition(*form, form->DateControls, 4);
    // No pending answers left means the queued action was used up, so the dialog really was shown.
    EXPECT_EQ(Driver().PendingAnswers(), 0);
}

TEST_F(GeneConditionTest, ACountLeftWithoutANumberHoldsZero) {
    OnDialog([](TfrmGeneCondition& dialog) {
        dialog.edSetDate->Click();
        for (vcl::TSpinEdit* count : {dialog.seSetDay1, dialog.seSetDay2}) {
            // A lone minus sign is not a number. Once focus leaves the spin edit, it shows 0.
            Type(*count, "-");
            dialog.edConName->SetFocus();
            EXPECT_EQ(count->Text(), "0") << count->Name();
        }
        Choose(*dialog.cbodatecondition, 1);
        dialog.spDate_B->Click();
        dialog.spDate_E->Click();
        for (vcl::TSpinEdit* count : {dialog.seSetDay_B1, dialog.seSetDay_B2, dialog.seSetDay_E1, dialog.seSetDay_E2}) {
            count->SetFocus();
            count->Clear();
            dialog.edConName->SetFocus();
            EXPECT_EQ(count->Text(), "0") << count->Name();
        }
        dialog.SetModalResult(vcl::mrCancel);
    });
    ShowGeneCondition(*form, form->DateControls, 4);
    // After a cancel, the list still holds the rules switched on in the dialog, with zero counts.
    // The end of the range also reads "Y" because spDate_E was clicked.
    EXPECT_EQ(form->RelativeDateList[0], Entry({"1", "edFrom", "Y", "0", "0", "0", "0", "D"}));
    EXPECT_EQ(form->RelativeDateList[1],
              Entry({"0", "spPeriod", "Y", "0", "0", "0", "0", "Y", "0", "0", "0", "0", "D"}));
}

// ---- OK and cancel -----------------------------------------------------------------------------------

TEST_F(GeneConditionTest, OkAnswersTheNameTheListAndTheRuleOfLastDayOfNextMonth) {
    OnDialog([](TfrmGeneCondition& dialog) {
        Type(*dialog.edConName, "月底");
        dialog.edSetDate->Click();
        Type(*dialog.seSetDay1, "1");
        Choose(*dialog.cboSetDay1, 1);
        Choose(*dialog.cboSetDay2, 2);
        dialog.btnOk->Click();
    });
    const rtl::Variant answer = ShowGeneCondition(*form, form->DateControls, 4);
    // Three answers: the name, the date control list as it was passed in, and a replace flag. The
    // flag is false because no scheme of that name exists.
    ASSERT_EQ(answer.Length(), 3);
    EXPECT_EQ(answer[0].AsString(), "月底");
    EXPECT_EQ(answer[1].AsString(), form->DateControls);
    EXPECT_FALSE(answer[2].AsBoolean());
    EXPECT_EQ(form->RelativeDateList[0], Entry({"1", "edFrom", "Y", "1", "1", "2", "0", "D"}));
    // The dialog checks the name against the GENES table through the validator, giving company
    // code 01 and the session's database.
    EXPECT_THAT(session->Validator->Calls, ::testing::Contains("CheckValue GENES 01 COMPANYDB"));
    // Only the option form is left, so the dialog was freed after OK.
    EXPECT_EQ(vcl::Screen->FormCount(), 1) << "the dialog is freed";
}

// The queued cancel closes the dialog as soon as it opens. Each of the three answers then converts
// to an empty text.
TEST_F(GeneConditionTest, CancelAnswersThreeEmptyTexts) {
    Driver().QueueAnswer(vcl::mrCancel);
    const rtl::Variant answer = ShowGeneCondition(*form, form->DateControls, 4);
    ASSERT_EQ(answer.Length(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rtl::VarToStr(answer[i]), "");
}

TEST_F(GeneConditionTest, ARefusedNameKeepsTheDialogOpenWithTheFocusInTheName) {
    SchemeExists("甲");
    struct Case {
        const char* name;
        std::string typed;
        std::string message;
        vcl::TMsgDlgType type;
    };
    const Case cases[] = {
        {"blank", "   ", "方案名不可空白!", vcl::mtError},
        {"21 bytes", "一二三四五六七八九十a", "方案名长度不可大于20!", vcl::mtError},
        {"existing, not replaced", "甲", "此方案名已存在！是否将原来的方案替换为此方案?", vcl::mtConfirmation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the driver for each case, so that Shown() counts only this case's dialog and
        // message box, in that order.
        Driver().Reset();
        bool focusedAfterwards = false;
        OnDialog([&](TfrmGeneCondition& dialog) {
            dialog.edConName->SetText(c.typed);
            dialog.btnOk->SetFocus();
            dialog.btnOk->Click();
        });
        // Answers the message box raised by OK. The second queued action then runs on the same,
        // still open dialog and cancels it.
        Driver().QueueAnswer(vcl::mrCancel);  // the message box
        OnDialog([&](TfrmGeneCondition& dialog) {
            focusedAfterwards = dialog.ActiveControl() == dialog.edConName;
            dialog.SetModalResult(vcl::mrCancel);
        });
        const rtl::Variant answer = ShowGeneCondition(*form, form->DateControls, 4);
        EXPECT_EQ(rtl::VarToStr(answer[0]), "") << "the dialog stayed open until cancelled";
        EXPECT_TRUE(focusedAfterwards);
        ASSERT_EQ(Shown().size(), 2u);
        EXPECT_THAT(Shown()[1].Text, HasSubstr(c.message));
        EXPECT_EQ(Shown()[1].DialogType, c.type);
    }
}

TEST_F(GeneConditionTest, AnExistingNameIsReplacedWhenTheUserAgrees) {
    SchemeExists("甲");
    OnDialog([](TfrmGeneCondition& dialog) {
        // The blanks around the name are trimmed before the lookup, so the existing scheme is
        // found and the confirmation is asked.
        Type(*dialog.edConName, " 甲 ");
        dialog.btnOk->Click();
    });
    Driver().QueueAnswer(vcl::mrOk);
    const rtl::Variant answer = ShowGeneCondition(*form, form->DateControls, 4);
    EXPECT_EQ(answer[0].AsString(), "甲") << "the name is taken without surrounding blanks";
    EXPECT_TRUE(answer[2].AsBoolean());
}

TEST_F(GeneConditionTest, EnterMovesToTheNextControl) {
    OnDialog([](TfrmGeneCondition& dialog) {
        dialog.edConName->SetFocus();
        // Enter moves the focus on and does not close the dialog. The test still has to cancel it.
        vcl::PressKey(*dialog.edConName, vcl::VK_RETURN);
        EXPECT_NE(dialog.ActiveControl(), dialog.edConName);
        dialog.SetModalResult(vcl::mrCancel);
    });
    ShowGeneCondition(*form, form->DateControls, 4);
}

// ---- The save button of the option form ----------------------------------------------------------

TEST_F(GeneConditionTest, ASavedSchemeMovesItsDatesByTheirRulesWhenOpened) {
    // The saved scheme keeps these texts. When it is opened, the rules move the dates. edFrom goes
    // from 2024/05/15 to 2024/06/30. The period's end goes from 2024/05/31 plus 9 days to
    // 2024/06/09. The begin and edBare have no active rule, so they stay as saved.
    form->edAccount->SetText("A003");
    form->edFrom->SetText("2024/05/15");
    form->spPeriod->edBegin->SetText("2024/05/01");
    form->spPeriod->edFinal->SetText("2024/05/31");
    form->edBare->SetText("2024/05/20");
    OnDialog([](TfrmGeneCondition& dialog) {
        Type(*dialog.edConName, "月结");
        // The start date moves to the last day of the next month.
        dialog.edSetDate->Click();
        Type(*dialog.seSetDay1, "1");
        Choose(*dialog.cboSetDay1, 1);
        Choose(*dialog.cboSetDay2, 2);
        // The end of the period moves one week and two days on; its begin stays.
        Choose(*dialog.cbodatecondition, 1);
        dialog.spDate_E->Click();
        Type(*dialog.seSetDay_E1, "1");
        Type(*dialog.seSetDay_E2, "2");
        dialog.btnOk->Click();
    });
    form->btnInsert->Click();
    ASSERT_THAT(ListedNames(), ElementsAre("月结"));

    const std::initializer_list<vcl::TCustomEdit*> edits = {form->edAccount, form->edFrom, form->spPeriod->edBegin,
                                                             form->spPeriod->edFinal, form->edBare};
    for (vcl::TCustomEdit* edit : edits)
        edit->SetText("");
    OpenScheme("月结");
    EXPECT_EQ(form->edAccount->Text(), "A003");
    EXPECT_EQ(form->edFrom->Text(), "2024/06/30");
    EXPECT_EQ(form->spPeriod->edBegin->Text(), "2024/05/01");
    EXPECT_EQ(form->spPeriod->edFinal->Text(), "2024/06/09");
    EXPECT_EQ(form->edBare->Text(), "2024/05/20") << "an inactive rule keeps the date";
    // Only the dialog was shown, so no message box came up. If one did, its text is printed.
    EXPECT_TRUE(Shown().size() == 1) << Shown().back().Text;
}

TEST_F(GeneConditionTest, SavingAgainUnderTheSameNameReplacesTheSchemeOnlyWhenAgreed) {
    form->edAccount->SetText("A003");
    // A first save gets no confirmation, so mrNone queues nothing. mrCancel refuses the
    // replacement, which leaves the dialog open, and a second cancel then closes it. mrOk agrees
    // to the replacement.
    auto save = [this](vcl::TModalResult replaceAnswer) {
        OnDialog([](TfrmGeneCondition& dialog) {
            Type(*dialog.edConName, "月结");
            dialog.btnOk->Click();
        });
        if (replaceAnswer != vcl::mrNone) Driver().QueueAnswer(replaceAnswer);
        if (replaceAnswer == vcl::mrCancel) Driver().QueueAnswer(vcl::mrCancel);  // then the dialog
        form->btnInsert->Click();
    };
    save(vcl::mrNone);
    // The fake validator does not see saved schemes, so the name is made known to it here. This
    // makes the next save ask for replacement.
    SchemeExists("月结");
    form->edAccount->SetText("A009");
    save(vcl::mrCancel);
    form->edAccount->SetText("");
    OpenScheme("月结");
    EXPECT_EQ(form->edAccount->Text(), "A003");

    form->edAccount->SetText("A009");
    save(vcl::mrOk);
    form->edAccount->SetText("");
    OpenScheme("月结");
    EXPECT_EQ(form->edAccount->Text(), "A009");
    EXPECT_THAT(ListedNames(), ElementsAre("月结"));
}

TEST_F(GeneConditionTest, AWrongDateBeingLeftStopsTheSaveBeforeTheDialog) {
    form->Show();
    form->edFrom->SetFocus();
    // An invalid month. Clicking the save button makes the focused edit's date check run first.
    form->edFrom->SetText("2024/13/01");
    Driver().QueueAnswer(vcl::mrOk);  // the date error
    form->btnInsert->Click();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].ClassName, "TfrmGeneCondition");
    // The focus returns to the wrong date, and the dialog never opened.
    EXPECT_EQ(form->ActiveControl(), form->edFrom);
    form->Hide();
}

TEST_F(GeneConditionTest, ACancelledDialogSavesNothing) {
    Driver().QueueAnswer(vcl::mrCancel);
    form->btnInsert->Click();
    // The list is reloaded from storage, so its emptiness shows that nothing was written.
    ASSERT_TRUE(form->LoadSchemeList());
    EXPECT_TRUE(ListedNames().empty());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].ClassName, "TfrmGeneCondition");
}

}  // namespace
}  // namespace frameworktest
