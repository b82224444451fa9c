// The option form's receivers button: the company's portal settings, then
// the receivers dialog on the form's receivers.

#include "notify/VxNotify.h"

#include "tests/framework/BaseOptFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace frameworktest;
using ::testing::ElementsAre;

// The counter service answering SimpleSQL on the integration settings with
// one row of one column, or nothing for a setting it does not hold.
class TSettingsCounter : public TFakeCounter {
public:
    // Keyed by the MA001 value that the SQL quotes; the value is the single MA003 cell returned.
    std::map<std::string, std::string> Integration;  // "StartupPortal" -> "Y"
    bool Fail = false;
    std::vector<std::string> Queries;                // "SQL|columns"

    TSettingsCounter() {
        // The second argument holds the SQL and the column list. Each call is recorded before Fail
        // is checked, so failed calls still appear in Queries.
        DefineMethod("GetCounter", 3, [this](Args& args) {
            Queries.push_back(args[1][0].AsString() + "|" + args[1][1].AsString());
            if (Fail) throw rtl::EOleError("company database unreachable");
            // The answer is picked by finding the quoted setting name in the SQL, and the first
            // match in map order wins.
            for (const auto& [name, value] : Integration)
                if (args[1][0].AsString().find("'" + name + "'") != std::string::npos)
                    return rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({value})});
            // An empty Variant means the setting is not held.
            return rtl::Variant();
        });
    }
};

class OptionFormNotifyTest : public OptionFormTest {
protected:
    std::shared_ptr<TSettingsCounter> counter = std::make_shared<TSettingsCounter>();

    void SetUp() override {
        OptionFormTest::SetUp();
        session->Counter = counter;
    }
    // An initialised form with the notice switched on.
    TTestOptionForm* NotifyingForm() {
        TTestOptionForm* form = InitializedForm();
        // OnClick is called directly after SetChecked, so the checkbox handler runs as it would on
        // a user click.
        form->chkNotify->SetChecked(true);
        form->chkNotify->OnClick(form->chkNotify);
        return form;
    }
};

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

TEST_F(OptionFormNotifyTest, TheButtonReadsThePortalSettingsAndKeepsTheEditedReceivers) {
    const std::string url = "http://portal.example/ws";
    // With both settings present, the dialog must open in portal mode with the URL.
    counter->Integration = {{"StartupPortal", "Y"}, {"Portal WS", url}};
    TTestOptionForm* form = NotifyingForm();
    Driver().QueueAction([&url](vcl::TCustomForm& shown) {
        auto& dialog = dynamic_cast<TfrmNotify&>(shown);
        EXPECT_EQ(dialog.PortalStartup, "Y");
        EXPECT_EQ(dialog.PortalServiceUrl, url);
        // Row 1 shows the form's current receiver ADMIN with the portal type.
        EXPECT_EQ(dialog.grReceive->Cells(0, 1), "ADMIN");
        EXPECT_EQ(dialog.grReceive->Cells(4, 1), "5.Portal用户");
        dialog.grReceive->SetCells(7, 1, "Y");
        dialog.BitBtn1->Click();
    });
    form->btnNotify->Click();
    // Setting column 7 to "Y" in the dialog shows up as the third Msg letter of the form's
    // receivers text after OK.
    EXPECT_EQ(form->NotifyXml, kDeclaration + "<Root><R1 ID=\"ADMIN\" Name=\"\" Type=\"5\" Msg=\"YNY\"/></Root>");
    // The two settings are read in this order, each asking for MA003.
    EXPECT_THAT(counter->Queries, ElementsAre("SELECT MA003 FROM VXRINTMA WHERE MA001='StartupPortal' |MA003",
                                              "SELECT MA003 FROM VXRINTMA WHERE MA001='Portal WS' |MA003"));
}

TEST_F(OptionFormNotifyTest, CancelAndUnreadableSettingsKeepWhatTheFormHad) {
    // With both settings unreadable, the button still opens the dialog, in system-user mode.
    counter->Fail = true;
    TTestOptionForm* form = NotifyingForm();
    const std::string receivers = form->NotifyXml;
    Driver().QueueAction([](vcl::TCustomForm& shown) {
        auto& dialog = dynamic_cast<TfrmNotify&>(shown);
        EXPECT_FALSE(dialog.PortalMode());
        EXPECT_EQ(dialog.grReceive->Cells(4, 1), "") << "system users only: the portal type is not offered";
        dialog.grReceive->SetCells(0, 1, "CHANGED");
        dialog.BitBtn2->Click();
    });
    form->btnNotify->Click();
    // Cancel leaves the form's receivers text exactly as it was.
    EXPECT_EQ(form->NotifyXml, receivers);
}

}  // namespace
