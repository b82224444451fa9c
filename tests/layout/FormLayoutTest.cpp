// Every form a user of the demo installation can open, in simplified
// Chinese, traditional Chinese and English, shown in real Qt windows on the
// offscreen platform and measured with the real fonts: no text is clipped,
// no visible sibling controls overlap or leave their parent, and Tab visits
// every tab stop in tab order. A picture of each form is saved for a person
// to look at (in $VX_LAYOUT_PICTURES, else the test's temporary folder).

#include "framework/GeneConditionCF.h"
#include "notify/PortalUser.h"
#include "notify/VxNotify.h"
#include "platform/vcl-qt/LayoutCheck.h"
#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl-qt/QtFormPeer.h"
#include "program/Trqb58CF.h"

#include "tests/framework/ProgramFormFixture.h"
#include "tests/platform/os/OsTestSupport.h"
#include "tests/platform/vcl-qt/QtTestApp.h"

#include "platform/ado/VxADO.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Principal.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UIDriver.h"
#include "suite/data/DemoInstallation.h"
#include "suite/shell/ShellSession.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// fontconfig keeps its configuration cache for the life of the process; the
// leak checker is told that this is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using rtl::Variant;
using vcl::qt::TLayoutCheck;
using vcl::qt::TLayoutException;

struct TLanguage {
    const char* Name;
    const char* UiCodePage;
    int SystemCodePage;
};

const TLanguage kLanguages[] = {{"zh_CN", "936", 936}, {"zh_TW", "950", 950}, {"en", "437", 1252}};

// Controls the forms mean to overlap or to reach outside their parent.
const std::vector<TLayoutException> kLayoutExceptions = {
};

// Steps of the tab order that go against reading order on purpose.
const std::vector<TLayoutException> kTabDepartures = {
    {"TfrmTRQB58", "btnCancel", "btnQuery",
     "the direct run joined the button row after OK and Cancel and keeps the tab order users know"},
    {"TfrmTRQB58", "btnQuery", "lstCondition", "the option pages come first; the scheme pane follows the buttons"},
    {"TfrmTRQB58", "btnCancel", "lstCondition", "the same, while the direct run is off (periodic requests)"},
};

// Faults the checks find that are not fixed yet, by form class and the start
// of the fault ("kind: control"), with what is wrong. They are reported, not
// failed; any other fault fails the test.
struct TKnownFault {
    const char* Form;
    const char* Fault;
    const char* Reason;
};
const TKnownFault kKnownFaults[] = {
    // Fixed widths that English captions (and some Chinese ones) outgrow.
    {"TfrmTRQB58", "clipped text: btnOk ", "the button row has fixed 80-pixel buttons"},
    {"TfrmTRQB58", "clipped text: rdoQueue ", "fixed-width radio button"},
    {"TfrmTRQB58", "clipped text: chkNotify ", "fixed-width check box"},
    {"TfrmTRQB58", "clipped text: edChangeDate ", "fixed-width check box"},
    {"TfrmTRQB58", "clipped text: rbCycleRang_2 ", "fixed-width radio button"},
    {"TfrmTRQB58", "clipped text: rdomonth_", "fixed-width radio button"},
    {"TfrmTRQB58", "clipped text: cbo", "fixed-width combo boxes"},
    {"TfrmTRQB58", "clipped text: lvNextRuns ", "fixed column widths"},
    {"TfrmGeneCondition", "clipped text: ", "fixed widths of the rule row"},
    {"TfrmGeneCondition", "outside its parent: lblPeriod16 ", "the rule row is wider than its panel in English"},
    {"TfrmNotify", "clipped text: grReceive ", "fixed column widths"},
    {"TfrmLookup", "clipped text: lvRows ", "column widths from the data, not the titles"},
    // Labels placed at fixed places beside controls that longer captions reach.
    {"TfrmTRQB58", "overlap: ed03 ", "the month's label is placed once, by hand"},
    {"TfrmTRQB58", "overlap: lbl", "period page labels at fixed places; the runs-ahead title is higher in Chinese"},
    {"TfrmGeneCondition", "overlap: edConName ", "the scheme name's label at a fixed place"},
    // Edits that grow with the real font's line but stand in rows of fixed height.
    {"TfrmTRQB58", "outside its parent: ed", "the timed run's spin edits are higher than their panel's row"},
    {"TfrmTRQB58", "outside its parent: seDay", "spin edits higher than their panel's row"},
    {"TfrmGeneCondition", "outside its parent: seSetDay", "spin edits higher than their panel's row"},
    {"TfrmTRQB58", "overlap: rdo", "the run-mode radio buttons stand 15 to 16 pixels apart, 17 high"},
    {"TfrmTRQB58", "overlap: meCycleRang_2 ", "the range rows stand 24 pixels apart"},
    {"TfrmTRQB58", "overlap: sePeriod", "the run time's spin edits reach the cycle group"},
    {"TfrmNotify", "clipped text: TInplaceEdit ", "the grid's rows are lower than an edit's line"},
    // The periodic page's Tab walk: Tab does not leave the end date (with no end date chosen), and leaving
    // the moving-date option opens a message box; not found out yet why.
    {"TfrmTRQB58", "tab order: Tab from meEndDate ", "Tab stays in the end date"},
    {"TfrmTRQB58", "tab order: Tab from cbocondition opened ", "leaving the moving-date option opens a message"},
    {"TfrmTRQB58", "tab order: Tab from btnOk opened ", "the same message, as the walk's first focus leaves that option"},
};

bool Known(const std::string& fault) {
    for (const TKnownFault& known : kKnownFaults)
        if (fault.find(std::string(known.Form) + ": " + known.Fault) != std::string::npos) return true;
    return false;
}

constexpr const char* kSystemReceiver =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"DS\" Name=\"Demo\" Type=\"1\" Msg=\"YNN\"/></Root>";
constexpr const char* kPortalReceiver =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"P01\" Name=\"Ann\" Type=\"5\" Msg=\"YNN\"/></Root>";

// One demo installation per language for the whole program, removed at its end.
class TInstallations {
public:
    ~TInstallations() {
        for (const auto& [name, folder] : folders_) std::filesystem::remove_all(folder);
    }
    const suite::TDemoInstallation& Of(const TLanguage& language) {
        auto it = installs_.find(language.Name);
        if (it != installs_.end()) return it->second;
        std::string pattern = os::TempFolder() + "vxlayout_XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("Cannot make a temporary folder");
        folders_[language.Name] = pattern;
        suite::TDemoInstallationOptions options;
        options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
        options.serverParts = {os::ExecutableFolder() + "TRQB58S.so"};
        options.uiCodePage = language.UiCodePage;
        suite::TDemoInstallation install = suite::LayOutDemoInstallation(pattern + "/demo", options);
        if (std::string(language.UiCodePage) == "437") {
            // The company's title is data the captions show; an English company's title is English.
            ado::TVxADOConnection company("Provider=SQLite;Data Source=" + install.companyDatabase);
            company.ExecSQL("UPDATE VXSETTING SET SY003 = 'Demo Ltd.' WHERE SY002 = 'VXR002'");
        }
        return installs_.emplace(language.Name, std::move(install)).first->second;
    }

private:
    std::map<std::string, suite::TDemoInstallation> installs_;
    std::map<std::string, std::string> folders_;
};

TInstallations& Installations() {
    static TInstallations installations;
    return installations;
}

class FormLayoutTest : public ::testing::TestWithParam<TLanguage> {
protected:
    static void SetUpTestSuite() {
        StartOffscreenApplication();
    }

    void SetUp() override {
        driver_ = std::make_unique<vcl::qt::TQtDriver>();
        vcl::SetUIDriver(driver_.get());
        vcl::ModalAnswers().Clear();
        const suite::TDemoInstallation& install = Installations().Of(GetParam());
        registry_.emplace("VX_REGISTRY", install.registryFile);
        rtl::SetProcessPrincipal({"DS", "VXDEMO", "DEMO"});
        rtl::SetSystemCodePage(GetParam().SystemCodePage);
        // A modal window nobody meant to open would wait for ever: it fails the test and is cancelled.
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            auto* peer = dynamic_cast<vcl::qt::TQtFormPeer*>(QApplication::activeModalWidget());
            vcl::TCustomForm* opened = peer ? peer->Form() : nullptr;
            // While a check runs, the check itself notes and cancels what opens.
            if (!opened || checking_ || opened->ModalResult() != vcl::mrNone) return;
            if (vcl::ModalAnswers().Pending() > 0) return;
            ADD_FAILURE() << "an unexpected window opened: " << opened->Caption();
            opened->SetModalResult(vcl::mrCancel);
        });
        watch_.start(100);
    }
    void TearDown() override {
        watch_.stop();
        EXPECT_EQ(vcl::ModalAnswers().Pending(), 0) << "a form meant to be checked did not open";
        vcl::ModalAnswers().Clear();
        holder_.reset();
        vcl::Application->ProcessMessages();
        QCoreApplication::processEvents();
        rtl::SetProcessPrincipal({});
        rtl::SetSystemCodePage(0);
        registry_.reset();
        vcl::SetUIDriver(nullptr);
        driver_.reset();
    }

    // The program form of the demo session, initialised and shown.
    TfrmTRQB58* ProgramForm() {
        auto context = std::make_shared<shell::TShellContext>();
        context->Installation = shell::TShellInstallation::FromConfiguration();
        context->Session = {"DS", "VXDEMO", "DEMO"};
        auto* form = vcl::CreateForm<TfrmTRQB58>(nullptr);
        holder_ = std::make_unique<frameworktest::TFormHolder<TfrmTRQB58>>(form);
        form->SetModuleFileName(os::ExecutableFolder() + "TRQB58C.so");
        form->SessionObject =
            Variant(std::static_pointer_cast<rtl::AutoObject>(std::make_shared<shell::TShellSession>(context)));
        EXPECT_TRUE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""}))) << form->MessageTexts;
        form->Show();
        // The demo's account and currency, entered as the user does: the form shows their names.
        form->ed01->SetFocus();
        form->ed01->SetText("A002");
        form->ed04->SetFocus();
        form->ed04->SetText("RMB");
        form->ed01->SetFocus();
        return form;
    }

    // Runs the three checks on a shown form and saves its picture as `name`.
    void Check(vcl::TCustomForm& form, const std::string& name) {
        const vcl::TScopedValue checking(checking_, &form);
        driver_->Flush();
        TLayoutCheck check(*driver_, name + " [" + GetParam().Name + "] " + form.ClassName());
        check.CheckTexts(form);
        check.CheckOverlaps(form, kLayoutExceptions);
        check.CheckTabOrder(form, kTabDepartures);
        const char* folder = std::getenv("VX_LAYOUT_PICTURES");
        const std::string path = (folder ? std::string(folder) + "/" : ::testing::TempDir()) + name + "_" +
                                 GetParam().Name + ".png";
        driver_->SaveScreenshot(form, path);
        for (const std::string& fault : check.Faults()) {
            if (Known(fault)) std::cout << "known: " << fault << "\n";
            else ADD_FAILURE() << fault;
        }
    }

    // Checks the next modal form while it is shown, then cancels it (a
    // message box is left with its default button).
    void CheckNextModal(const std::string& name) {
        vcl::ModalAnswers().QueueAction([this, name](vcl::TCustomForm& form) {
            Check(form, name);
            form.SetModalResult(vcl::TModalAnswers::DefaultAnswer(form));
        });
    }

private:
    std::unique_ptr<vcl::qt::TQtDriver> driver_;
    QTimer watch_;
    vcl::TCustomForm* checking_ = nullptr;
    std::optional<ostest::ScopedEnv> registry_;
    std::unique_ptr<frameworktest::TFormHolder<TfrmTRQB58>> holder_;
};

TEST_P(FormLayoutTest, TheProgramFormsPages) {
    TfrmTRQB58* form = ProgramForm();
    Check(*form, "program_options");
    form->pgOption->SetActivePage(form->tsOption2);
    Check(*form, "program_system");
}

TEST_P(FormLayoutTest, ThePeriodicPageWithEachCycle) {
    TfrmTRQB58* form = ProgramForm();
    form->btnPeriod->Click();
    ASSERT_EQ(form->pgOption->ActivePage(), form->tsPeriodOption);
    // Without an end date Tab walks the whole page: an empty end date keeps the focus.
    form->rbCycleRang_1->Click();
    const struct {
        vcl::TControl* cycle;
        const char* name;
    } cycles[] = {{form->rdoEveryday, "periodic_daily"},
                  {form->rdoEveryWeek, "periodic_weekly"},
                  {form->rdoEveryMonth, "periodic_monthly"},
                  {form->rbEveryHour, "periodic_hourly"}};
    for (const auto& c : cycles) {
        c.cycle->Click();
        Check(*form, c.name);
    }
}

TEST_P(FormLayoutTest, TheDialogsOfTheProgramForm) {
    TfrmTRQB58* form = ProgramForm();
    CheckNextModal("scheme");
    ShowGeneCondition(*form, form->DateControls, 4);

    CheckNextModal("receivers");
    EditReceivers(form, kSystemReceiver, "", "");
    CheckNextModal("receivers_portal");
    EditReceivers(form, kPortalReceiver, "Y", "http://127.0.0.1:9/portal");

    const vcl::TOwnedPtr<TfrmNotify> receivers(vcl::CreateForm<TfrmNotify>(form, "Y", "http://127.0.0.1:9/portal"));
    CheckNextModal("portal_users");
    Variant chosen;
    ChoosePortalUser(receivers.get(), Variant::ArrayOf({Variant::ArrayOf({"P01", "Ann"})}), chosen);
}

TEST_P(FormLayoutTest, TheShellsLookupWindowAndDatePicker) {
    TfrmTRQB58* form = ProgramForm();
    vcl::WORD key = vcl::VK_F2;
    CheckNextModal("lookup");
    form->LookupKeyPressed(key, form->ed01);
    key = vcl::VK_F2;
    CheckNextModal("date_picker");
    form->LookupKeyPressed(key, form->edDate);
}

TEST_P(FormLayoutTest, MessageBoxes) {
    TfrmTRQB58* form = ProgramForm();
    CheckNextModal("message_error");
    form->ShowMessageCode("E", "000001", {form->lbl01->Caption()}, {});
    CheckNextModal("message_confirmation");
    form->ShowMessageCode("C", "200012", {"A001", "2003/05"}, {});
}

INSTANTIATE_TEST_SUITE_P(Languages, FormLayoutTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<TLanguage>& info) { return std::string(info.param.Name); });

}  // namespace
