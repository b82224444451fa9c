/*
 * Supplies the option-form fixture. OptionFormTest fills the fake session's settings and program
 * master record, and registers TFakeAppServer under the server class name, so creating that class
 * yields the fixture's one server object. TTestOptionForm adds two edits to the first option page
 * and, through its overrides, extends the base form's option count, captions and values with them.
 * TFakeAppServer records each call the form makes and can be set to fail. Forms are owned by
 * TFormHolder entries, which Alive searches, and TearDown drops them before the registration ends.
 */
#pragma once
// An option form under the name of program TRQB58 with two options of its
// own (an account edit and a deposit year-month), and an application server
// object standing in for "ReportCounterS.dmReportCounter" in the test's own
// process, recording what the form asks it.

#include "framework/BaseOpt.h"

#include "ProgramFormFixture.h"

#include "platform/rtl/ComObj.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace frameworktest {

// The application server: rights, the server kind and the job queue.
class TFakeAppServer : public rtl::DispatchObject {
public:
    // SQLTypeCalls counts every SQLType call; FailSQLType makes each call throw an EOleError
    // instead of answering 0.
    int SQLTypeCalls = 0;
    bool FailSQLType = false;
    std::vector<rtl::Variant> PowerRequests;
    std::vector<rtl::Variant> Requests;
    std::vector<vcl::TCursor> RequestCursors;  // the screen cursor while each Request ran
    std::string Answer = "202405150001";  // "ERROR", or a request number
    // FailRequest makes Request throw before it records anything, so Requests holds only the calls
    // that succeeded, while RequestCursors gets an entry for every call.
    bool FailRequest = false;
    // LastError is what ErrorDescript returns.
    std::string LastError = "queue is full";
    // What CheckQueueWorker answers; none: the server lacks the method (an older one).
    std::optional<std::string> WorkerProblem = "";

    TFakeAppServer() : DispatchObject("FakeAppServer") {
        // Each DefineMethod registers a named dispatch method with its argument count, and the
        // lambdas reach the fields through this.
        DefineMethod("SQLType", 0, [this](Args&) {
            ++SQLTypeCalls;
            if (FailSQLType) throw rtl::EOleError("server database unreachable");
            return rtl::Variant(0);
        });
        DefineMethod("GetPower", 1, [this](Args& args) {
            PowerRequests.push_back(args[0]);
            // The flags item is YYYYYYYY, so both lookup rights come out true by UnpackRights'
            // rule; the restriction is DEPT with the single value D01.
            return rtl::Variant::ArrayOf(
                {"", "A,B,C,YYYYYYYY,E,F", "", "", "DEPT", rtl::Variant::ArrayOf({1, "D01"})});
        });
        DefineMethod("Request", 1, [this](Args& args) {
            RequestCursors.push_back(vcl::Screen->Cursor());
            if (FailRequest) throw rtl::EOleError("connection lost");
            Requests.push_back(args[0]);
            return rtl::Variant(Answer);
        });
        DefineMethod("ErrorDescript", 0, [this](Args&) { return rtl::Variant(LastError); });
        DefineMethod("CheckQueueWorker", 0, [this](Args&) {
            if (!WorkerProblem) throw rtl::EOleError("Unknown name \"CheckQueueWorker\"");
            return rtl::Variant(*WorkerProblem);
        });
    }
};

// An option form named frmTRQB58 with ed01 and ed03 on tsOption1, which exposes protected
// TfrmBaseOpt members to the tests through using-declarations.
class TTestOptionForm : public TfrmBaseOpt {
public:
    vcl::TEdit* ed01;      // bank account, option 1
    vcl::TMaskEdit* ed03;  // deposit year-month, option 2

    explicit TTestOptionForm(vcl::TComponent* owner) : TfrmBaseOpt(owner) {
        SetName("frmTRQB58");
        ed01 = new vcl::TEdit(this);
        ed01->SetName("ed01");
        ed01->SetParent(tsOption1);
        ed03 = new vcl::TMaskEdit(this);
        ed03->SetName("ed03");
        ed03->SetParent(tsOption1);
    }

    // The class info is a function-local static built once, with TfrmBaseOpt's info as its parent.
    static const vcl::TClassInfo& StaticClass() {
        static const vcl::TClassInfo info("TTestOptionForm", &TfrmBaseOpt::StaticClass());
        return info;
    }
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    std::string OwnRequired;  // the program's required controls, set while configuring

    // Runs the base configuration first, then marks ed03 as a year-month control and sets two
    // options. The program's required controls are added only when OwnRequired is non-empty, which
    // InitializedForm sets before Initialize.
    void ConfigureProgram() override {
        TfrmBaseOpt::ConfigureProgram();
        SetYearMonthControls("ed03");
        SetOptionCount(2);
        if (!OwnRequired.empty()) SetRequiredControls(OwnRequired);
    }
    // Lets the base fill the array first and returns false if that fails; slots 1 and 2 then get
    // caption and control-name pairs, the same shape NamedOptions uses.
    bool GetOptionCaptions(rtl::Variant& captions, int offset) override {
        if (!TfrmBaseOpt::GetOptionCaptions(captions, offset)) return false;
        captions[1] = rtl::Variant::ArrayOf({"银行账号", "ed01"});
        captions[2] = rtl::Variant::ArrayOf({"存款年月", "ed03"});
        return true;
    }
    bool GetOptionValues(rtl::Variant& values, int offset) override {
        if (!TfrmBaseOpt::GetOptionValues(values, offset)) return false;
        values[1] = ed01->Text();
        // The displayed year-month is converted to its stored form before it is returned.
        values[2] = DisplayYearMonthToStored(ed03->Text());
        return true;
    }

    using TfrmBaseOpt::CloseAfterSubmit;
    using TfrmBaseOpt::Cycle;
    using TfrmBaseOpt::DynamicFields;
    using TfrmBaseOpt::FirstRunDate;
    using TfrmBaseOpt::NotifyXml;
    using TfrmBaseOpt::SchemeControlList;
};

class OptionFormTest : public FrameworkTest {
protected:
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();
    std::shared_ptr<TFakeAppServer> server = std::make_shared<TFakeAppServer>();

    void SetUp() override {
        FrameworkTest::SetUp();
        // Settings and the program master row are set before any form exists, because Initialize
        // reads them.
        session->Counter->Settings = {{"Sys001", "1"}, {"Sys002", "/"}, {"VXR002", "示范公司"}};
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "Y");
        // The registration is held in an optional so that TearDown can end it; every creation of
        // the class hands out the same server, so all forms share its recorded calls.
        registration_.emplace("ReportCounterS.dmReportCounter",
                              [this] { return std::static_pointer_cast<rtl::AutoObject>(server); });
    }
    void TearDown() override {
        // Forms are freed first, while the registration and the base fixture still exist.
        holders_.clear();
        registration_.reset();
        FrameworkTest::TearDown();
    }

    // A new option form of the module TRQB58C.so, not yet initialised.
    TTestOptionForm* NewForm() {
        auto* form = vcl::CreateForm<TTestOptionForm>(nullptr);
        holders_.push_back(std::make_unique<TFormHolder<TTestOptionForm>>(form));
        // A module name ending in C.so makes the program id TRQB58 and marks the form as a
        // library, by the rules ProgramIdOfFile is tested for.
        form->SetModuleFileName("/opt/vx/TRQB58C.so");
        form->SessionObject = TFakeSession::AsVariant(session);
        return form;
    }
    TTestOptionForm* InitializedForm(const std::string& ownRequired = "") {
        TTestOptionForm* form = NewForm();
        form->OwnRequired = ownRequired;
        // The five elements are user, company, database, host window 0 and an empty last element,
        // the complete form that Initialize accepts without E;000038.
        EXPECT_TRUE(form->Initialize(rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""})));
        return form;
    }
    // Alive looks for the pointer among the holders; a holder that no longer returns the form is
    // what the tests read as the form having closed.
    bool Alive(const TTestOptionForm* form) const {
        for (const auto& holder : holders_) {
            if (holder->Get() == form) return true;
        }
        return false;
    }

private:
    std::vector<std::unique_ptr<TFormHolder<TTestOptionForm>>> holders_;
    std::optional<rtl::ClassRegistration> registration_;
};

}  // namespace frameworktest
