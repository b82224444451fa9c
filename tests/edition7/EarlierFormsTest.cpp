// The earlier edition's forms: the notice kind in element [12] of a request,
// company settings without defaults, checks and messages while leaving by
// btnCancel, the direct-run button without the program check, and the end of
// a direct run.

#include "framework/BaseBatchCF.h"
#include "framework/Edition.h"

#include "tests/framework/BaseOptFixture.h"
#include "tests/framework/FrameworkTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using ::testing::IsEmpty;
using rtl::Variant;

// This file builds only against the earlier edition's framework; against the current edition the
// static_assert stops the build.
static_assert(!edition::kCurrent, "these tests are built over the earlier edition's framework");

// ---- The options form ------------------------------------------------------------------------------------

class EarlierOptionFormTest : public OptionFormTest {};

TEST_F(EarlierOptionFormTest, TheSystemPageShowsTheNoticeKindsInsteadOfTheCompletionNotice) {
    auto* form = InitializedForm();
    form->Show();
    // The system page is arranged only once it becomes active, so it is shown before any of its
    // positions are checked.
    form->pgOption->SetActivePage(form->tsOption2);  // arranges the system page
    // None of the completion-notice controls exist on the form; FindComponent returns null for
    // each of them.
    for (const char* absent : {"chkNotify", "btnNotify", "rbEveryHour", "pnEveryHour", "edEveryHour", "btnOK01",
                               "btnOK02"})
        EXPECT_EQ(form->FindComponent(absent), nullptr) << absent;
    EXPECT_TRUE(form->grpAlarm->Visible());
    EXPECT_TRUE(form->chkAlarm->Visible());
    EXPECT_TRUE(form->chkVxPager->Visible());
    EXPECT_FALSE(form->chkAlarm->Checked());
    EXPECT_FALSE(form->chkVxPager->Checked());
    EXPECT_EQ(form->grpAlarm->BoundsRect(), (vcl::TRect{8, 155, 148, 205}));
    EXPECT_EQ(form->grpAlarm->TabOrder(), 2);
    EXPECT_EQ(form->chkAlarm->Left(), 8);
    EXPECT_EQ(form->chkAlarm->Top(), 14);
    EXPECT_EQ(form->chkVxPager->Top(), 30);
    EXPECT_EQ(form->grpGenTime->Top(), 35);
    EXPECT_EQ(form->lblHour->Left(), 45);
    EXPECT_EQ(form->lblMin->Left(), 110);
    EXPECT_EQ(form->lblSec->Left(), 175);
}

TEST_F(EarlierOptionFormTest, ElementTwelveIsTheNoticeKind) {
    const struct {
        bool alarm;
        bool pager;
        int kind;
    } cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 3}, {true, true, 4}};
    auto* form = InitializedForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind));
        form->chkAlarm->SetChecked(c.alarm);
        form->chkVxPager->SetChecked(c.pager);
        // If the request cannot be built, the failure prints the form's message texts.
        ASSERT_TRUE(form->BuildRequest()) << form->MessageTexts;
        EXPECT_EQ(form->Request[0][12], Variant(c.kind));
    }
}

TEST_F(EarlierOptionFormTest, TheOkButtonShowsTheChosenSubmitPictureFromTheImageList) {
    auto* form = InitializedForm();
    EXPECT_EQ(form->pmOKExit->Images(), form->ImageList1);
    // Both menu items take their pictures from ImageList1 at indices 5 and 6, the same pictures
    // compared with the OK glyph below.
    EXPECT_EQ(form->miOKExit->ImageIndex(), 5);
    EXPECT_EQ(form->miOKNoExit->ImageIndex(), 6);
    vcl::TBitmap exitPicture, stayPicture;
    ASSERT_TRUE(form->ImageList1->GetBitmap(5, &exitPicture));
    ASSERT_TRUE(form->ImageList1->GetBitmap(6, &stayPicture));
    ASSERT_NE(form->btnOk->Glyph(), nullptr);
    EXPECT_TRUE(form->btnOk->Glyph()->SamePixels(exitPicture));
    server->FailRequest = true;  // the submits below go nowhere
    // Choosing a submit item swaps the OK button's glyph to that item's picture.
    form->miOKNoExit->Click();
    EXPECT_TRUE(form->btnOk->Glyph()->SamePixels(stayPicture));
    form->miOKExit->Click();
    EXPECT_TRUE(form->btnOk->Glyph()->SamePixels(exitPicture));
}

TEST_F(EarlierOptionFormTest, OnlyThreeCyclesArePeriodic) {
    auto* form = InitializedForm();
    form->btnPeriod->Click();
    ASSERT_TRUE(form->btnPeriod->Down());
    for (vcl::TRadioButton* cycle : {form->rdoEveryday, form->rdoEveryWeek, form->rdoEveryMonth}) {
        cycle->Click();
        // With btnPeriod down, each of the three cycles builds a cycle code no greater than 2.
        form->BuildCycle();
        EXPECT_LE(form->Cycle[0].AsInteger(), 2) << cycle->Name();
    }
}

// ---- Company settings and messages -------------------------------------------------------------------------

class EarlierProgramFormTest : public ProgramFormTest {};

TEST_F(EarlierProgramFormTest, CategorySchemesWithoutAValueStayEmpty) {
    // An empty setting stays empty, and the missing SYS010 reads as empty as well.
    session->Counter->Settings = {{"SYS007", ""}, {"SYS008", "分类乙"}};
    auto* form = InitializedForm();
    EXPECT_EQ(form->GetSetting("SYS007"), "");
    EXPECT_EQ(form->GetSetting("SYS008"), "分类乙");
    EXPECT_EQ(form->GetSetting("SYS010"), "");
}

TEST_F(EarlierProgramFormTest, MessagesAreReportedAlsoWhileCancelIsTheActiveControl) {
    auto* form = InitializedForm();
    form->Show();
    form->btnCancel->SetFocus();
    // With btnCancel focused, both reports are still recorded. The free text is recorded under
    // code "E;-1", and the two reports lead to a single error dialog.
    form->ReportMessage("E;000006");
    form->ReportFreeText("text");
    EXPECT_EQ(form->MessageCodes, "E;000006; E;-1; ");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
}

TEST_F(EarlierProgramFormTest, LeavingAWrongDateForCancelShowsTheDateMessage) {
    auto* form = InitializedForm();
    auto* edDate = new vcl::TMaskEdit(form);
    edDate->SetName("edDate");
    edDate->SetParent(form->tsOption1);
    form->Show();
    // edDate is named as a date control, so leaving it is checked. Month 13 fails that check when
    // the focus moves to btnCancel.
    form->SetDateControls("edDate");
    edDate->SetFocus();
    edDate->SetText("2003/13/01");
    form->btnCancel->SetFocus();
    EXPECT_TRUE(form->CheckFailed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
}

TEST_F(EarlierProgramFormTest, OkCarriesBothItsPicturesAndCancelIsTheStandardCancelButton) {
    auto* form = InitializedForm();
    ASSERT_NE(form->btnOk->Glyph(), nullptr);
    // The OK glyph holds two pictures in a strip 32 wide.
    EXPECT_EQ(form->btnOk->NumGlyphs(), 2);
    EXPECT_EQ(form->btnOk->Glyph()->Width(), 32);
    EXPECT_EQ(form->btnCancel->Kind(), vcl::bkCancel);
    EXPECT_EQ(form->btnCancel->Caption(), "取消");
    EXPECT_TRUE(form->btnCancel->Cancel());
    EXPECT_EQ(form->btnCancel->ModalResult(), vcl::mrCancel);
}

// ---- The batch form --------------------------------------------------------------------------------------

// The application server with the direct-run calls.
class TBatchServer : public TFakeAppServer {
public:
    // Registrations and StatusUpdates count the Request1 and UpdateStatus1 calls, Request1Answer
    // is what Request1 returns, and FailExecution makes ExecSvrDLL throw an EOleError.
    int Registrations = 0;
    int StatusUpdates = 0;
    std::string Request1Answer = "00000007";
    bool FailExecution = false;

    TBatchServer() {
        DefineMethod("Request1", 2, [this](Args&) {
            ++Registrations;
            return Variant(Request1Answer);
        });
        DefineMethod("ExecSvrDLL", 12, [this](Args&) {
            if (FailExecution) throw rtl::EOleError("the deposits are confirmed");
            return Variant("month batch done");
        });
        DefineMethod("UpdateStatus1", rtl::ArgCount(3, 4), [this](Args&) {
            ++StatusUpdates;
            return Variant();
        });
    }
};

class TTestBatchForm : public TfrmBaseBatch {
public:
    vcl::TEdit* ed01;

    explicit TTestBatchForm(vcl::TComponent* owner) : TfrmBaseBatch(owner) {
        SetName("frmTRQB58");
        ed01 = new vcl::TEdit(this);
        ed01->SetName("ed01");
        ed01->SetParent(tsOption1);
    }
    void ConfigureProgram() override {
        TfrmBaseBatch::ConfigureProgram();
        // The option count is set after the base configuration, so the value 1 replaces whatever
        // the base set.
        SetOptionCount(1);
    }
    bool GetOptionCaptions(Variant& captions, int offset) override {
        // A failure in the base class is passed on before option 1 is filled in; the same holds
        // for the values below.
        if (!TfrmBaseBatch::GetOptionCaptions(captions, offset)) return false;
        captions[1] = Variant::ArrayOf({"银行编号", "ed01"});
        return true;
    }
    bool GetOptionValues(Variant& values, int offset) override {
        if (!TfrmBaseBatch::GetOptionValues(values, offset)) return false;
        values[1] = ed01->Text();
        return true;
    }
};

class EarlierBatchTest : public FrameworkTest {
protected:
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();
    std::shared_ptr<TBatchServer> server = std::make_shared<TBatchServer>();

    void SetUp() override {
        FrameworkTest::SetUp();
        // The counter settings and a program master row for ADMMB/TRQB58 are in place before any
        // form is initialized.
        session->Counter->Settings = {{"Sys001", "1"}, {"Sys002", "/"}};
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "Y");
        // The registration makes creating this class name return the fixture's fake server, so the
        // form's calls reach TBatchServer.
        registration_.emplace("ReportCounterS.dmReportCounter",
                              [this] { return std::static_pointer_cast<rtl::AutoObject>(server); });
    }
    void TearDown() override {
        // The forms are released before the registration is removed, and both before the base
        // teardown.
        holders_.clear();
        registration_.reset();
        FrameworkTest::TearDown();
    }

    TTestBatchForm* ShownForm() {
        auto* form = vcl::CreateForm<TTestBatchForm>(nullptr);
        holders_.push_back(std::make_unique<TFormHolder<TTestBatchForm>>(form));
        form->SetModuleFileName("/opt/vx/TRQB58C.so");
        form->SessionObject = TFakeSession::AsVariant(session);
        // Initialize must succeed, since every test depends on a working form.
        EXPECT_TRUE(form->Initialize(Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
        form->Show();
        return form;
    }
    // A form whose application server stands on another machine: the run goes through ExecSvrDLL.
    TTestBatchForm* RemoteServerForm() {
        TTestBatchForm* form = ShownForm();
        // LocalServer is turned off so that the run goes through ExecSvrDLL, and btnQuery is
        // enabled by hand because the tests click it.
        form->LocalServer = false;
        form->btnQuery->SetEnabled(true);
        return form;
    }

private:
    std::vector<std::unique_ptr<TFormHolder<TTestBatchForm>>> holders_;
    std::optional<rtl::ClassRegistration> registration_;
};

TEST_F(EarlierBatchTest, ALocalServerOffersTheDirectRunWhateverTheProgramMasterSays) {
    Variant master = ProgramMasterRow("银行存款月结", "Y");
    // Index 3 of the master row is set to "Y"; with a local server the button is still enabled and
    // the ADMMB check is never asked for.
    master[3] = "Y";  // the current edition's no-direct-run flag
    session->Validator->Records["ADMMB/TRQB58"] = master;
    auto* form = ShownForm();
    EXPECT_TRUE(form->LocalServer);
    EXPECT_TRUE(form->btnQuery->Enabled());
    EXPECT_THAT(session->Validator->Calls, ::testing::Not(::testing::Contains("CheckValue ADMMB 11 COMPANYDB")));
    // btnPeriod toggles the direct-run button off, and a second click turns it on again.
    form->btnPeriod->Click();
    EXPECT_FALSE(form->btnQuery->Enabled());
    form->btnPeriod->Click();
    EXPECT_TRUE(form->btnQuery->Enabled());
}

TEST_F(EarlierBatchTest, ADirectRunShowsTheEndMessageAndFocusesTheButton) {
    auto* form = RemoteServerForm();
    EXPECT_FALSE(form->ShowEndMessage) << "nothing sets the switch";
    form->btnQuery->Click();
    // One direct run registers once, updates the status once and shows one information dialog.
    EXPECT_EQ(server->Registrations, 1);
    EXPECT_EQ(server->StatusUpdates, 1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtInformation);
    // The end message carries the message log, which ends with the server part's summary.
    EXPECT_THAT(Shown()[0].Text, ::testing::StartsWith("处理完毕! "));
    EXPECT_THAT(Shown()[0].Text, ::testing::EndsWith("month batch done; "));
    EXPECT_TRUE(form->btnQuery->Enabled());
    // At the end the button is enabled again and holds the focus.
    EXPECT_EQ(form->ActiveControl(), form->btnQuery);
}

TEST_F(EarlierBatchTest, ARefusedRequestAlsoEndsWithTheButtonFocused) {
    // A Request1 answer of "ERROR" still updates the status once and ends with the button enabled
    // and focused.
    server->Request1Answer = "ERROR";
    auto* form = RemoteServerForm();
    form->btnQuery->Click();
    EXPECT_EQ(server->StatusUpdates, 1);
    EXPECT_TRUE(form->btnQuery->Enabled());
    EXPECT_EQ(form->ActiveControl(), form->btnQuery);
}

TEST_F(EarlierBatchTest, AFailedExecutionOnlyEnablesTheButtonAgain) {
    server->FailExecution = true;
    auto* form = RemoteServerForm();
    // ed01 takes the focus first so the test can tell that the failed run does not move the focus
    // to btnQuery.
    form->ed01->SetFocus();
    // The click handler is called directly, not through Click. The failure shows one error dialog
    // and re-enables the button but leaves the focus where it was.
    form->btnQueryClick(form->btnQuery);
    EXPECT_TRUE(form->btnQuery->Enabled());
    EXPECT_NE(form->ActiveControl(), form->btnQuery);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
}

}  // namespace
