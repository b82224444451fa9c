// Option controls of the program form: required controls with their
// colours and the check before the run buttons act, and the request built
// from every level's options.

#include "framework/BaseGene.h"

#include "ProgramFormFixture.h"

#include "controls/SelectPnl.h"
#include "framework/BaseGeneU.h"
#include "platform/rtl/DateTime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace frameworktest;
using ::testing::IsEmpty;

// The required colour is cast to TColor so that it compares directly with Color().
constexpr auto kRequired = static_cast<vcl::TColor>(kRequiredColor);

// Items read "name;flag;part" with blanks trimmed. Only "N" or "n" clears Checked. A lone number
// in the second field is taken as the part. A part of 7, -1 or a non-number falls back to 0, which
// means the whole control.
TEST(RequiredItemTest, ItemsGiveNameCheckAndPart) {
    const struct {
        const char* item;
        const char* name;
        bool checked;
        int part;
    } cases[] = {
        {"ed01", "ed01", true, 0},          {" ed01 ; n ; 2", "ed01", false, 2}, {"sp01;Y;2", "sp01", true, 2},
        {"sp01;2", "sp01", true, 2},        {"sp01;;3", "sp01", true, 3},        {"sp01;Y;7", "sp01", true, 0},
        {"sp01;-1", "sp01", true, 0},       {"sp01;N;x", "sp01", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const TRequiredItem item = ParseRequiredItem(c.item);
        EXPECT_EQ(item.Name, c.name);
        EXPECT_EQ(item.Checked, c.checked);
        EXPECT_EQ(item.Part, c.part);
    }
    // The list is split on commas and blank entries are dropped, so this one yields ed01 and sp01.
    EXPECT_EQ(ParseRequiredList(" ed01, ,sp01;2,").size(), 2u);
}

// A program form with two options of its own on the first page, a panel on
// the second and, when asked, the run buttons of the option forms.
class TTwoOptionForm : public TTestProgramForm {
public:
    vcl::TEdit* ed01;
    vcl::TCheckBox* chk01;
    vcl::TMaskEdit* meMonth;
    TSelectPanel* sp01;
    // When this is false, values[1] is left unwritten, which triggers the warning about a missing
    // value.
    bool WriteOwnValues = true;

    // ed01, chk01 and meMonth sit on the first option page and sp01 on the second, so the check
    // has a page to switch to.
    explicit TTwoOptionForm(vcl::TComponent* owner) : TTestProgramForm(owner) {
        ed01 = Place<vcl::TEdit>("ed01", tsOption1);
        chk01 = Place<vcl::TCheckBox>("chk01", tsOption1);
        chk01->SetCaption("含已结");
        meMonth = Place<vcl::TMaskEdit>("meMonth", tsOption1);
        meMonth->SetEditMask("9999/99;1; ");
        sp01 = Place<TSelectPanel>("sp01", tsOption2);
    }

    // The form owns each control and frees it. The name lets a required list find the control. The
    // parent puts it on a page or panel.
    template <class T>
    T* Place(const char* name, vcl::TWinControl* parent) {
        auto* control = new T(this);
        control->SetName(name);
        control->SetParent(parent);
        return control;
    }

    // The form declares its own two options; the request tests show a third entry for the print
    // date, which the base writes.
    void ConfigureProgram() override {
        TTestProgramForm::ConfigureProgram();
        SetOptionCount(2);
    }
    // If the base fails, the form adds nothing. Otherwise each slot holds a pair of caption and
    // control name.
    bool GetOptionCaptions(rtl::Variant& captions, int offset) override {
        if (!TTestProgramForm::GetOptionCaptions(captions, offset)) return false;
        captions[1] = rtl::Variant::ArrayOf({"银行账号", "ed01"});
        captions[2] = rtl::Variant::ArrayOf({chk01->Caption(), "chk01"});
        return true;
    }
    // The check box is written as "Y" or "N", which matches the values the request test expects.
    bool GetOptionValues(rtl::Variant& values, int offset) override {
        if (!TTestProgramForm::GetOptionValues(values, offset)) return false;
        if (WriteOwnValues) values[1] = ed01->Text();
        values[2] = chk01->Checked() ? "Y" : "N";
        return true;
    }
};

class OptionControlsTest : public ProgramFormTest {
protected:
    TTwoOptionForm* form = nullptr;

    // An ASSERT in a void helper only leaves the helper. Show is needed so that pages can switch
    // and controls can take the focus.
    void ShowForm() {
        form = NewFormOf<TTwoOptionForm>();
        ASSERT_TRUE(form->Initialize(FullSession()));
        form->Show();
    }
};

// ---- Colours ----------------------------------------------------------------------------------------

TEST_F(OptionControlsTest, RequiredControlsAreColouredByPartAndRestoredByTheNextList) {
    ShowForm();
    const vcl::TColor plain = form->ed01->Color();
    // The flag "N" does not stop the colouring. Part 2 colours only the panel's end entry, and its
    // begin entry and list keep their colour.
    form->SetRequiredControls("ed01,sp01;N;2");
    EXPECT_EQ(form->ed01->Color(), kRequired);
    EXPECT_EQ(form->sp01->edFinal->Color(), kRequired);
    EXPECT_EQ(form->sp01->edBegin->Color(), plain);
    EXPECT_EQ(form->sp01->ListBox->Color(), plain);

    // A new list restores the colour of controls that are no longer required. Part 0 colours all
    // three parts of the panel.
    form->SetRequiredControls("sp01");
    EXPECT_EQ(form->ed01->Color(), plain);
    for (vcl::TControl* part : {static_cast<vcl::TControl*>(form->sp01->edBegin),
                                static_cast<vcl::TControl*>(form->sp01->edFinal),
                                static_cast<vcl::TControl*>(form->sp01->ListBox)})
        EXPECT_EQ(part->Color(), kRequired) << part->Name();
}

// ---- The required check ---------------------------------------------------------------------------

TEST_F(OptionControlsTest, AnEmptyRequiredControlStopsOkWithE000037OnItsPage) {
    ShowForm();
    form->SetRequiredControls("ed01");
    form->pgOption->SetActivePage(form->tsOption2);
    // The check runs before btnOk's own handler. On failure it logs and shows E;000037, returns to
    // the page of the empty control and focuses that control.
    vcl::ClickControl(*form->btnOk);
    EXPECT_EQ(form->OkClicks, 0);
    EXPECT_TRUE(form->CheckFailed);
    EXPECT_EQ(form->MessageCodes, "E;000037; ");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), form->ed01);

    form->ed01->SetText("B01");
    // Once ed01 is filled, the click reaches the handler and CheckFailed is cleared.
    vcl::ClickControl(*form->btnOk);
    EXPECT_EQ(form->OkClicks, 1);
    EXPECT_FALSE(form->CheckFailed);
}

TEST_F(OptionControlsTest, WhatCountsAsEmpty) {
    ShowForm();
    form->ed01->SetText("B01");
    const struct {
        const char* label;
        std::function<void(TTwoOptionForm&)> fill;
        const char* list;
        bool empty;
    } cases[] = {
        {"blank mask", [](TTwoOptionForm&) {}, "meMonth", true},
        {"filled mask", [](TTwoOptionForm& f) { f.meMonth->SetText("2003/05"); }, "meMonth", false},
        {"blanks only", [](TTwoOptionForm& f) { f.ed01->SetText("   "); }, "ed01", true},
        {"flag N", [](TTwoOptionForm& f) { f.ed01->SetText(""); }, "ed01;N", false},
        {"no text property", [](TTwoOptionForm&) {}, "chk01", false},
        {"missing control", [](TTwoOptionForm&) {}, "edMissing", false},
        {"range without end", [](TTwoOptionForm& f) { f.sp01->edBegin->SetText("A"); }, "sp01;2", true},
        {"range filled",
         [](TTwoOptionForm& f) {
             f.sp01->edBegin->SetText("A");
             f.sp01->edFinal->SetText("Z");
         },
         "sp01", false},
        {"empty list", [](TTwoOptionForm& f) { f.sp01->SetStyle(sp_Discrete); }, "sp01", true},
        {"list with a row",
         [](TTwoOptionForm& f) {
             f.sp01->SetStyle(sp_Discrete);
             f.sp01->ListBox->AddRow({"A"});
         },
         "sp01", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts from a blank mask and an empty range panel with no rows.
        // Driver().Reset clears the recorded boxes, so a result of empty must show exactly one
        // box.
        form->meMonth->SetText("");
        form->sp01->SetStyle(sp_Range);
        form->sp01->edBegin->SetText("");
        form->sp01->edFinal->SetText("");
        form->sp01->ListBox->ClearRows();
        c.fill(*form);
        Driver().Reset();
        EXPECT_EQ(form->RequiredEmpty(c.list), c.empty);
        EXPECT_EQ(Shown().size(), c.empty ? 1u : 0u);
    }
}

TEST_F(OptionControlsTest, AnEmptyPanelIsFocusedInTheEntryInUse) {
    ShowForm();
    // An empty range panel switches to its own page and focuses edBegin. In discrete style the
    // ListBox gets the focus, even when another page was active.
    EXPECT_TRUE(form->RequiredEmpty("sp01"));
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
    EXPECT_EQ(form->ActiveControl(), form->sp01->edBegin);
    form->sp01->SetStyle(sp_Discrete);
    form->pgOption->SetActivePage(form->tsOption1);
    EXPECT_TRUE(form->RequiredEmpty("sp01"));
    EXPECT_EQ(form->ActiveControl(), form->sp01->ListBox);
}

TEST_F(OptionControlsTest, TheRunButtonsOwnHandlersComeBackWithTheNextList) {
    ShowForm();
    // The own handler counts clicks, so the test can tell whether the check let the click through.
    auto* query = form->Place<vcl::TButton>("btnQuery", form->Panel1);
    int queries = 0;
    query->OnClick = vcl::TNotifyEvent(this, "query", [&queries](vcl::TObject*) { ++queries; });

    form->SetRequiredControls("");
    form->SetRequiredControls("ed01");  // hooked twice: the own handler is kept, not the check
    // After hooking, OnClick runs the form's OnRequiredExit, which calls the own handler only when
    // the check passes.
    EXPECT_EQ(query->OnClick, vcl::TNotifyEvent(form, &TfrmBaseGene::OnRequiredExit));
    vcl::ClickControl(*query);
    EXPECT_EQ(queries, 0);
    form->ed01->SetText("B01");
    vcl::ClickControl(*query);
    EXPECT_EQ(queries, 1);

    // chk01 has no text and never counts as empty, so the empty ed01 no longer blocks the button.
    // Only the first failure was logged.
    form->SetRequiredControls("chk01");
    form->ed01->SetText("");
    vcl::ClickControl(*query);
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(form->MessageCodes, "E;000037; ");
}

TEST_F(OptionControlsTest, AFailedCheckTurnsThePeriodicSwitchOffAndHidesItsPage) {
    ShowForm();
    // A speed button in group 1 with AllowAllUp can go down and come back up.
    auto* period = form->Place<vcl::TSpeedButton>("btnPeriod", form->Panel1);
    period->SetGroupIndex(1);
    period->SetAllowAllUp(true);
    int periodClicks = 0;
    period->OnClick = vcl::TNotifyEvent(this, "period", [&periodClicks](vcl::TObject*) { ++periodClicks; });
    auto* tsPeriod = new vcl::TTabSheet(form);
    tsPeriod->SetName("tsPeriod");
    tsPeriod->SetPageControl(form->pgOption);
    form->SetRequiredControls("ed01");

    // When the check fails as the button goes down, the button is forced up again, the tab of
    // tsPeriod is hidden, the own handler is skipped and ed01 gets the focus.
    vcl::ClickControl(*period);  // down: the check runs
    EXPECT_FALSE(period->Down());
    EXPECT_FALSE(tsPeriod->TabVisible());
    EXPECT_EQ(periodClicks, 0);
    EXPECT_EQ(form->ActiveControl(), form->ed01);

    form->ed01->SetText("B01");
    tsPeriod->SetTabVisible(true);
    vcl::ClickControl(*period);
    EXPECT_TRUE(period->Down());
    EXPECT_EQ(periodClicks, 1);
    vcl::ClickControl(*period);  // up again: no check
    EXPECT_EQ(periodClicks, 2);
}

// ---- The request -------------------------------------------------------------------------------------

TEST_F(OptionControlsTest, TheRequestHoldsEnvironmentCaptionsAndValuesOfEveryLevel) {
    ShowForm();
    form->ed01->SetText("B01");
    form->chk01->SetChecked(true);
    form->edPrintDate->SetText("2003/05/07");
    // environment[7] is a time taken during the build, so it cannot be earlier than this moment.
    const rtl::TDateTime before = rtl::Now();
    ASSERT_TRUE(form->BuildRequest());
    EXPECT_THAT(Shown(), IsEmpty());

    const rtl::Variant& request = form->Request;
    // The request is an array from 0 to 2: environment entries 1 to 9, then captions, then values.
    ASSERT_EQ(request.HighBound(), 2);
    const rtl::Variant& environment = request[0];
    ASSERT_EQ(environment.LowBound(), 1);
    ASSERT_EQ(environment.HighBound(), 9);
    EXPECT_EQ(environment[1], rtl::Variant("TRQB58"));
    EXPECT_EQ(environment[2], rtl::Variant(9));
    EXPECT_EQ(environment[3], rtl::Variant(3));
    EXPECT_EQ(environment[4], rtl::Variant("C01"));
    EXPECT_EQ(environment[5], rtl::Variant("ADMIN"));
    EXPECT_EQ(environment[6], rtl::Variant("COMPANYDB"));
    EXPECT_GE(environment[7].AsDate(), before);
    EXPECT_EQ(environment[8], rtl::Variant("TRQB58S.Class1"));
    EXPECT_EQ(environment[9], rtl::Variant("R"));

    rtl::Variant captions = rtl::Variant::CreateArray({{1, 3}});
    captions[1] = rtl::Variant::ArrayOf({"银行账号", "ed01"});
    captions[2] = rtl::Variant::ArrayOf({"含已结", "chk01"});
    // The third caption and value belong to the print date. The shown date is stored as eight
    // digits without separators.
    captions[3] = rtl::Variant::ArrayOf({"制表日期", "edPrintDate"});
    EXPECT_EQ(request[1], captions);
    rtl::Variant values = rtl::Variant::CreateArray({{1, 3}});
    values[1] = "B01";
    values[2] = "Y";
    values[3] = "20030507";
    EXPECT_EQ(request[2], values);
}

TEST_F(OptionControlsTest, ThePrintDateIsStoredOnlyWhenComplete) {
    ShowForm();
    const struct {
        const char* shown;
        const char* stored;
    } cases[] = {{"2003/05/07", "20030507"}, {"", ""}, {"    /  /  ", ""}, {"2003/05/", ""}, {"/05/07", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        form->edPrintDate->SetText(c.shown);
        ASSERT_TRUE(form->BuildRequest());
        // Only a complete print date is converted. An empty date, a blank mask, or a date missing
        // its day or its year is stored as "", and BuildRequest still succeeds.
        EXPECT_EQ(form->Request[2][3], rtl::Variant(c.stored));
    }
}

TEST_F(OptionControlsTest, IncompleteOptionArraysBuildNoRequest) {
    ShowForm();
    const struct {
        const char* label;
        std::function<void(TTwoOptionForm&)> change;
        const char* message;  // the message shown: type, number and its arguments
    } cases[] = {
        {"no options", [](TTwoOptionForm& f) { f.OptionCount = 0; }, "I 000003 "},
        {"no environment", [](TTwoOptionForm& f) { f.EnvironmentCount = 0; }, "I 000003 "},
        {"an option nobody writes", [](TTwoOptionForm& f) { f.OptionCount = 4; }, "W 000003 选择条件文字"},
        {"a value nobody writes", [](TTwoOptionForm& f) { f.WriteOwnValues = false; }, "W 000003 选择条件信息"},
        {"environment nobody writes", [](TTwoOptionForm& f) { f.EnvironmentCount = 10; }, "W 000003 环境设置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case restores three options, nine environment entries and the own values, and
        // empties Request, before it changes one thing.
        form->OptionCount = 3;
        form->EnvironmentCount = 9;
        form->WriteOwnValues = true;
        form->Request = rtl::Variant();
        c.change(*form);
        Driver().Reset();
        // On failure Request stays empty. A count of zero shows an info box with no argument. A
        // count larger than the entries written shows W 000003, which names the array.
        EXPECT_FALSE(form->BuildRequest());
        EXPECT_TRUE(form->Request.IsEmpty());
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].Text, c.message);
    }
}

// The arguments of W 000002 and W 000003: the array's name, the expected count and the finding.
TEST_F(OptionControlsTest, TheWarningsNameTheArrayTheCountAndWhatIsWrong) {
    session->Catalogue["W000002"] = "%s: %s expected, %s found";
    session->Catalogue["W000003"] = "%s: %s expected, %s missing";
    ShowForm();
    // Four options are declared but only three are written, so the arguments are the array's name
    // followed by "4" and "3".
    form->OptionCount = 4;
    EXPECT_FALSE(form->BuildRequest());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Text, "选择条件文字: 4 expected, 3 missing");
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtWarning);
}

TEST_F(OptionControlsTest, AnAutomaticRunWithoutOptionsCannotPlaceThePrintDate) {
    session->Catalogue["I000011"] = "制表日期";
    ShowForm();
    form->OptionCount = 0;
    // With no options there is no slot for the print date, so the build fails. E;000030 is logged,
    // with the catalogue text of I000011 as its argument.
    form->AutoRun = true;
    EXPECT_FALSE(form->BuildRequest());
    EXPECT_EQ(form->MessageCodes, "E;000030;制表日期; ");
}

}  // namespace
