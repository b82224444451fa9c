// Every form of the module on an English workstation of the demo
// installation, with the shipped language packages: no text a user reads
// (captions, hints, column titles, list lines of the controls that show)
// keeps Chinese characters. Data (grid rows, list items, edits) aside.

#include "framework/GeneConditionCF.h"
#include "notify/PortalUser.h"
#include "notify/VxNotify.h"
#include "platform/rtl/Principal.h"
#include "program/Trqb58CF.h"

#include "tests/framework/ProgramFormFixture.h"
#include "tests/platform/os/OsTestSupport.h"

#include "platform/ado/VxADO.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/UIDriver.h"
#include "suite/data/DemoInstallation.h"
#include "suite/data/LanguagePackages.h"
#include "suite/shell/ShellSession.h"
#include "support/LibRTTI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using rtl::Variant;

// True when the UTF-8 text holds a CJK ideograph, CJK punctuation or a full-width form.
bool HasChinese(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
            (code >= 0xFF00 && code <= 0xFFEF))
            return true;
        i += length;
    }
    return false;
}

// The texts of a form that a user reads, each as "component.where: text",
// of the controls that show (every page of a page control counts, as the
// user can turn to it) and of the visible menu items.
class TReadableTexts {
public:
    explicit TReadableTexts(vcl::TCustomForm& form) {
        Add(form.Name(), "Caption", form.Caption());
        Add(form.Name(), "Hint", form.Hint());
        Walk(form);
    }

    // The texts that keep Chinese characters.
    std::vector<std::string> Chinese() const {
        std::vector<std::string> chinese;
        for (const std::string& text : texts_)
            if (HasChinese(text)) chinese.push_back(text);
        return chinese;
    }

private:
    std::vector<std::string> texts_;

    void Add(const std::string& name, const std::string& where, const std::string& text) {
        texts_.push_back(name + "." + where + ": " + text);
    }

    static bool Shows(const vcl::TControl& control) {
        if (!control.Visible()) return false;
        for (const vcl::TWinControl* parent = control.Parent(); parent; parent = parent->Parent())
            if (!parent->Visible() && !dynamic_cast<const vcl::TTabSheet*>(parent)) return false;
        return true;
    }

    void Walk(vcl::TComponent& owner) {
        for (int i = 0; i < owner.ComponentCount(); ++i) {
            vcl::TComponent& component = *owner.Components(i);
            Read(component);
            Walk(component);
        }
    }

    void Read(vcl::TComponent& component) {
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(&component); item && !item->Visible()) return;
        if (auto* control = dynamic_cast<vcl::TControl*>(&component); control && !Shows(*control)) return;
        if (!dynamic_cast<vcl::TControl*>(&component) && !dynamic_cast<vcl::TMenuItem*>(&component)) return;
        const std::string name = component.Name();
        for (const char* property : {"Caption", "Hint"}) Add(name, property, vx::GetStringProperty(&component, property));
        for (const char* property : {"Items", "Lines"})
            if (auto* lines = dynamic_cast<vcl::TStrings*>(vx::GetObjectProperty(&component, property)))
                AddLines(name, property, *lines);
        if (auto* listView = dynamic_cast<vcl::TCustomListView*>(&component)) {
            for (int i = 0; i < listView->Columns()->Count(); ++i)
                Add(name, "Columns", listView->Columns()->Items(i)->Caption());
        }
        if (auto* grid = dynamic_cast<vcl::TStringAlignGrid*>(&component)) ReadGrid(name, *grid);
    }

    void AddLines(const std::string& name, const std::string& where, const vcl::TStrings& lines) {
        for (int i = 0; i < lines.Count(); ++i) Add(name, where, lines.Get(i));
    }

    // The header rows, the cell hints, the pick lists of the columns and
    // the cells of those columns (each a line of its list).
    void ReadGrid(const std::string& name, vcl::TStringAlignGrid& grid) {
        for (int col = 0; col < grid.ColCount(); ++col) {
            for (int row = 0; row < grid.FixedRows(); ++row) Add(name, "Title", grid.Cells(col, row));
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) Add(name, "CellHint", grid.CellHint(col, row));
            const vcl::TCellProperties* column = grid.FindColProperties(col);
            if (!column || !column->HasStrings()) continue;
            AddLines(name, "PickList", *grid.ColProperties(col).Strings());
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) Add(name, "Choice", grid.Cells(col, row));
        }
    }
};

class EnglishTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxenglish_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        suite::TDemoInstallationOptions options;
        options.serverLibrary = os::ExecutableFolder() + "libReportCounterS.so";
        options.uiCodePage = "437";
        const suite::TDemoInstallation install = suite::LayOutDemoInstallation(folder_ + "demo", options);
        registry_.emplace("VX_REGISTRY", install.registryFile);
        // The process acts for the session's user, as the shell's does after sign-in.
        rtl::SetProcessPrincipal({"DS", "VXDEMO", "DEMO"});
        // The company's title is data that the captions show; an English company's title is English.
        ado::TVxADOConnection company("Provider=SQLite;Data Source=" + install.companyDatabase);
        company.ExecSQL("UPDATE VXSETTING SET SY003 = 'Demo Ltd.' WHERE SY002 = 'VXR002'");
        rtl::SetSystemCodePage(1252);
        vcl::HeadlessDriver().Reset();
    }
    void TearDown() override {
        vcl::Application->ProcessMessages();
        holder_.reset();
        rtl::SetProcessPrincipal({});
        vcl::HeadlessDriver().Reset();
        rtl::SetSystemCodePage(0);
        registry_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The program form of the demo session, initialised and shown.
    TfrmTRQB58* ProgramForm() {
        auto context = std::make_shared<shell::TShellContext>();
        context->Installation = shell::TShellInstallation::FromConfiguration();
        context->Session = {"DS", "VXDEMO", "DEMO"};
        auto* form = vcl::CreateForm<TfrmTRQB58>(nullptr);
        holder_ = std::make_unique<frameworktest::TFormHolder<TfrmTRQB58>>(form);
        form->SetModuleFileName(os::ExecutableFolder() + "TRQB58C.so");
        form->SessionObject = Variant(std::static_pointer_cast<rtl::AutoObject>(std::make_shared<shell::TShellSession>(context)));
        EXPECT_TRUE(form->Initialize(Variant::ArrayOf({"DS", "VXDEMO", "DEMO", 0, ""}))) << form->MessageTexts;
        form->Show();
        return form;
    }

    // Reads the texts of the next modal form while it is shown, then cancels it.
    void ReadNextModalForm() {
        vcl::HeadlessDriver().QueueAction([this](vcl::TCustomForm& form) { Read(form); });
        vcl::HeadlessDriver().QueueAnswer(vcl::mrCancel);
    }
    void Read(vcl::TCustomForm& form) {
        for (const vcl::TClassInfo* c = &form.ClassType(); c; c = c->ClassParent()) classesRead_.insert(c->ClassName());
        for (const std::string& text : TReadableTexts(form).Chinese()) chinese_.push_back(text);
    }

    std::set<std::string> classesRead_;
    std::vector<std::string> chinese_;

private:
    std::string folder_;
    std::optional<ostest::ScopedEnv> registry_;
    std::unique_ptr<frameworktest::TFormHolder<TfrmTRQB58>> holder_;
};

constexpr const char* kSystemReceiver =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"DS\" Name=\"Demo\" Type=\"1\" Msg=\"YNN\"/></Root>";
constexpr const char* kPortalReceiver =
    "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"P01\" Name=\"Ann\" Type=\"5\" Msg=\"YNN\"/></Root>";

TEST_F(EnglishTextsTest, NoFormOfTheEnglishPackagesShowsChineseTexts) {
    TfrmTRQB58* form = ProgramForm();
    Read(*form);

    ReadNextModalForm();
    ShowGeneCondition(*form, form->DateControls, 4);

    ReadNextModalForm();
    EditReceivers(form, kSystemReceiver, "", "");
    ReadNextModalForm();
    EditReceivers(form, kPortalReceiver, "Y", "http://127.0.0.1:9/portal");

    {
        const vcl::TOwnedPtr<TfrmNotify> receivers(vcl::CreateForm<TfrmNotify>(form, "Y", "http://127.0.0.1:9/portal"));
        ReadNextModalForm();
        Variant chosen;
        ChoosePortalUser(receivers.get(), Variant::ArrayOf({Variant::ArrayOf({"P01", "Ann"})}), chosen);
    }

    EXPECT_THAT(chinese_, testing::IsEmpty());
    for (const suite::TLanguagePackage& package : suite::LanguagePackages()) {
        if (package.language == "ENG") EXPECT_TRUE(classesRead_.count(std::string(package.className))) << package.className;
    }
}

}  // namespace
