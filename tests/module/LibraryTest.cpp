// The built module TRQB58C.so driven as the shell drives it: one export,
// a controller per program window, the program form's life and its results.

#include "module/DLLBaseCtrller.h"

#include "tests/framework/BaseOptFixture.h"
#include "tests/framework/FrameworkTestSupport.h"

#include "platform/os/DynLib.h"
#include "platform/os/Path.h"
#include "platform/vcl/Forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The module, loaded once for the whole test program.
TGetControllerProc ModuleExport() {
    // A function-local static is loaded on the first call and kept until the program exits, so
    // every test shares one library handle.
    static const os::TDynamicLibrary module("TRQB58C.so");
    // The lookup may yield null; SetUp asserts against that and prints the loader's last error.
    return module.Proc<TGetControllerProc>(GetControllerExportName);
}

// Each test gets a fresh fake session, a fake application server and a controller made by the
// module's own export.
class LibraryTest : public FrameworkTest {
protected:
    std::shared_ptr<TFakeSession> session = std::make_shared<TFakeSession>();
    std::vector<int> notified;
    std::unique_ptr<TDLLBaseController> controller;
    // The program form talks to the application server; it runs in this process.
    std::shared_ptr<TFakeAppServer> server = std::make_shared<TFakeAppServer>();
    // Held in an optional so TearDown can end the registration at a chosen point rather than when
    // the fixture is destroyed.
    std::optional<rtl::ClassRegistration> serverRegistration;

    void SetUp() override {
        FrameworkTest::SetUp();
        // Any creation of this class name now yields this fixture's fake server, so the form's
        // server calls stay in this process.
        serverRegistration.emplace("ReportCounterS.dmReportCounter",
                                   [this] { return std::static_pointer_cast<rtl::AutoObject>(server); });
        // VXR002 supplies the company title that appears in brackets in the caption, as in
        // "银行存款月结[示范公司]" below.
        session->Counter->Settings = {{"VXR002", "示范公司"}};
        // The program master row gives the program name, which becomes the fourth element of
        // GetInformation and the front of the caption.
        session->Validator->Records["ADMMB/TRQB58"] = ProgramMasterRow("银行存款月结", "N");
        const TGetControllerProc getController = ModuleExport();
        ASSERT_NE(getController, nullptr) << os::LastLibraryError();
        controller.reset(getController());
        // The session must be in place before Initialize, which every test calls after SetUp.
        controller->SessionObject = TFakeSession::AsVariant(session);
        // The code is recorded before the hook runs, so a hook already sees the current code in
        // notified.
        controller->OnNotify = TControllerNotifyEvent(this, "record", [this](int code, TDLLBaseController*) {
            notified.push_back(code);
            if (onNotify) onNotify(code);
        });
    }
    void TearDown() override {
        // Freeing the controller first lets its form's destroy notification reach the handler
        // while notified, onNotify and the server registration still exist.
        controller.reset();
        serverRegistration.reset();
        FrameworkTest::TearDown();
    }

    // Told of every notification after it was recorded.
    std::function<void(int code)> onNotify;

    static rtl::Variant FullSession() { return rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB", 0, ""}); }

    // Maps the window handle back to a control; anything that is not a custom form gives null.
    vcl::TCustomForm* Form() { return dynamic_cast<vcl::TCustomForm*>(vcl::FindControl(controller->GetWindowHandle())); }
};

TEST_F(LibraryTest, TheModuleExportsGetControllerAlone) {
    const os::TDynamicLibrary module("TRQB58C.so");
    ASSERT_TRUE(module.Loaded());
    EXPECT_EQ(os::ExtractFileName(module.FileName()), "TRQB58C.so");
    // Only the export may be visible: the two class references and the internal function must not
    // resolve.
    for (const char* hidden : {"DLLControllerClass", "frmBaseBatchClass", "_Z15LibraryFileNamev"})
        EXPECT_EQ(os::GetProcAddress(module.Handle(), hidden), nullptr) << hidden;
}

TEST_F(LibraryTest, AFullSessionOpensTheProgramFormOfTRQB58) {
    ASSERT_EQ(controller->Initialize(FullSession()), 0);
    EXPECT_THAT(notified, ElementsAre(NOTIFY_CREATED));
    EXPECT_FALSE(controller->IsEmpty());
    rtl::Variant information;
    ASSERT_EQ(controller->GetInformation(information), 0);
    // The information array is zero-based.
    EXPECT_EQ(information.LowBound(), 0);
    EXPECT_EQ(information, rtl::Variant::ArrayOf({"ADMIN", "C01", "TRQB58", "银行存款月结"}));
    std::string version;
    controller->GetVersion(version);
    EXPECT_EQ(version, "870401-0.00.00");
    EXPECT_EQ(controller->GetVisible(), 0);
    vcl::TCustomForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "frmTRQB58");
    EXPECT_EQ(form->ClassName(), "TfrmTRQB58");
    // Opening the form shows no dialog.
    EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(LibraryTest, TheFormsOwnHandlersRunBeforeTheShellIsTold) {
    ASSERT_EQ(controller->Initialize(FullSession()), 0);
    vcl::TCustomForm* form = Form();
    std::string captionWhenShown;
    long sessionUsersWhenDestroyed = 0;
    // Baseline count of session owners while the form holds it; the destroy notification compares
    // against it.
    const long sessionUsers = session.use_count();
    // The hook reads the caption at the moment of the show notification, proving the form's own
    // show handler already set it.
    onNotify = [&](int code) {
        if (code == NOTIFY_SHOWN) captionWhenShown = form->Caption();
        if (code == NOTIFY_DESTROYED) sessionUsersWhenDestroyed = session.use_count();
    };
    controller->SetVisible(-1);
    EXPECT_EQ(captionWhenShown, "银行存款月结[示范公司]");
    EXPECT_EQ(controller->GetVisible(), -1);
    controller->SetVisible(0);
    EXPECT_EQ(controller->GetVisible(), 0);
    // 1 shows the form as -1 does, giving the second NOTIFY_SHOWN; FreeForm then hides it before
    // destroying it.
    controller->SetVisible(1);
    controller->FreeForm();
    EXPECT_LT(sessionUsersWhenDestroyed, sessionUsers);  // the form had let go of the session
    EXPECT_THAT(notified, ElementsAre(NOTIFY_CREATED, NOTIFY_SHOWN, NOTIFY_HIDDEN, NOTIFY_SHOWN, NOTIFY_HIDDEN,
                                      NOTIFY_DESTROYED));
    EXPECT_EQ(controller->ResultFlag, 0);
    EXPECT_TRUE(controller->ResultValue.IsEmpty());
    EXPECT_TRUE(controller->IsEmpty());
}

TEST_F(LibraryTest, AThreeElementSessionReportsE000038AndTheFormClosesItself) {
    // Initialize still returns 0; the missing elements are reported by message instead.
    EXPECT_EQ(controller->Initialize(rtl::Variant::ArrayOf({"ADMIN", "C01", "COMPANYDB"})), 0);
    EXPECT_THAT(session->MessagesAsked, ElementsAre("E 000038"));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].DialogType, vcl::mtError);
    // NOTIFY_DESTROYED is expected only after ProcessMessages, so the form's close runs through
    // the message queue.
    vcl::Application->ProcessMessages();
    EXPECT_THAT(notified, ElementsAre(NOTIFY_CREATED, NOTIFY_DESTROYED));

    EXPECT_TRUE(controller->IsEmpty());
    EXPECT_EQ(controller->GetVisible(), 0);
    EXPECT_EQ(controller->GetWindowHandle(), 0);
    rtl::Variant information = "unchanged";
    EXPECT_EQ(controller->GetInformation(information), -1);
    EXPECT_EQ(information, rtl::Variant("unchanged"));
    EXPECT_EQ(controller->ResultFlag, 0);
    EXPECT_TRUE(controller->ResultValue.IsEmpty());
    EXPECT_EQ(controller->SetParameters(rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf({0})})), -1);
}

TEST_F(LibraryTest, ASecondInitializeIsRefusedAndLeavesOneSetOfHandlers) {
    ASSERT_EQ(controller->Initialize(FullSession()), 0);
    // The refused second call must not attach handlers again: one show gives exactly one
    // NOTIFY_SHOWN.
    EXPECT_EQ(controller->Initialize(FullSession()), -1);
    controller->SetVisible(-1);
    EXPECT_THAT(notified, ElementsAre(NOTIFY_CREATED, NOTIFY_SHOWN));
}

// Builds {mode, {true, {{{"caption", controlName}}, {"x"}}}}, a run request whose caption table
// names one control.
rtl::Variant NamedRunRequest(int mode, const std::string& controlName) {
    const rtl::Variant captions = rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"caption", controlName})});
    const rtl::Variant options = rtl::Variant::ArrayOf({true, rtl::Variant::ArrayOf({captions, rtl::Variant::ArrayOf({"x"})})});
    return rtl::Variant::ArrayOf({mode, options});
}

TEST_F(LibraryTest, RunParametersReachTheFormOnlyAsTheHostArray) {
    ASSERT_EQ(controller->Initialize(FullSession()), 0);
    // Index 4 is refused with -1 and asks no message; index 5 reaches the form, where the unknown
    // control draws warning W 000014.
    EXPECT_EQ(controller->SetParameter(4, rtl::Variant(), NamedRunRequest(1, "edMissing")), -1);
    EXPECT_THAT(session->MessagesAsked, IsEmpty());
    EXPECT_EQ(controller->SetParameter(5, rtl::Variant(), NamedRunRequest(1, "edMissing")), 0);
    EXPECT_THAT(session->MessagesAsked, ElementsAre("W 000014"));

    // A null and a plain number are refused before the form sees them.
    EXPECT_EQ(controller->SetParameters(rtl::Variant::Null()), -1);
    EXPECT_EQ(controller->SetParameters(rtl::Variant(5)), -1);
    // The request is accepted only wrapped as {false, request}.
    EXPECT_EQ(controller->SetParameters(rtl::Variant::ArrayOf({false, NamedRunRequest(0, "edPrintDate")})), 0);
    // A failure inside the form stays inside: the mode is no number.
    EXPECT_EQ(controller->SetParameters(rtl::Variant::ArrayOf({false, rtl::Variant::ArrayOf({"x"})})), -1);
    // Only the earlier warning is recorded; the refused and failing calls ask no message.
    EXPECT_EQ(session->MessagesAsked.size(), 1u);
}

TEST_F(LibraryTest, AModalRunEndsWithTheFormClosedAndFreed) {
    ASSERT_EQ(controller->Initialize(FullSession()), 0);
    // The queued answer ends the modal loop; the controller reports it as 1.
    Driver().QueueAnswer(vcl::mrOk);
    rtl::Variant modalResult;
    controller->ShowModal(modalResult);
    EXPECT_EQ(modalResult, rtl::Variant(1));
    vcl::Application->ProcessMessages();
    EXPECT_TRUE(controller->IsEmpty());
    EXPECT_THAT(notified, ElementsAre(NOTIFY_CREATED, NOTIFY_SHOWN, NOTIFY_HIDDEN, NOTIFY_DESTROYED));
}

TEST_F(LibraryTest, FreeingTheControllerFreesItsForm) {
    ASSERT_EQ(controller->Initialize(FullSession()), 0);
    controller->SetVisible(-1);
    // Resetting the controller while its form is shown hides and destroys the form, leaving no
    // form on Screen.
    controller.reset();
    EXPECT_EQ(vcl::Screen->FormCount(), 0);
    EXPECT_THAT(notified, ElementsAre(NOTIFY_CREATED, NOTIFY_SHOWN, NOTIFY_HIDDEN, NOTIFY_DESTROYED));
}

}  // namespace
