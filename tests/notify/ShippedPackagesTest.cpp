// The receivers dialog and the portal user list with the language packages
// the installation ships, in each language: the packages translate the type
// list, so the type the dialog offers must survive them and show in the
// package's language wherever the dialog shows it.

#include "NotifyFixture.h"
#include "PortalStandIn.h"

#include "notify/PortalUser.h"
#include "platform/rtl/CodePage.h"
#include "suite/data/LanguagePackages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace notifytest;
using ::testing::ElementsAre;
using rtl::Variant;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

const std::string kUsersAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><Status code=\"0\" Description=\"OK\"/>"
    "<Record><Field name=\"Id\" value=\"P01\"/><Field name=\"Name\" value=\"Alice\"/></Record></Response>";

class ShippedPackagesTest : public NotifyTest {
protected:
    void InstallPackages() const {
        for (const suite::TLanguagePackage& package : suite::LanguagePackages())
            WritePackage(std::string(package.language), std::string(package.className), std::string(package.text));
    }
};

// The receiver looked up with F2 in the shown dialog, saved with OK.
TEST_F(ShippedPackagesTest, AReceiverIsSavedWithTheTypeTheDialogOffersInEveryLanguage) {
    InstallPackages();
    TPortalStandIn portal(TPortalStandIn::Response("200 OK", kUsersAnswer));
    lookup->Rows = Variant::ArrayOf({Variant::ArrayOf({"U07", "Wang", "138", "w@x.com"})});
    const struct {
        int systemCodePage;
        bool portalMode;
        const char* typeShown;
        const char* saved;
    } cases[] = {
        {936, false, "1.系统用户", R"(<R1 ID="U07" Name="Wang" Mob="138" Mail="w@x.com" Type="1" Msg="YNN"/>)"},
        {936, true, "5.Portal用户", R"(<R1 ID="P01" Name="Alice" Type="5" Msg="YNN"/>)"},
        {950, false, "1.系統用戶", R"(<R1 ID="U07" Name="Wang" Mob="138" Mail="w@x.com" Type="1" Msg="YNN"/>)"},
        {950, true, "5.Portal用戶", R"(<R1 ID="P01" Name="Alice" Type="5" Msg="YNN"/>)"},
        {1252, false, "1. System user", R"(<R1 ID="U07" Name="Wang" Mob="138" Mail="w@x.com" Type="1" Msg="YNN"/>)"},
        {1252, true, "5. Portal user", R"(<R1 ID="P01" Name="Alice" Type="5" Msg="YNN"/>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.systemCodePage) + (c.portalMode ? " portal" : " system"));
        rtl::SetSystemCodePage(c.systemCodePage);
        std::vector<std::string> typeColumn;
        Driver().QueueAction([&](vcl::TCustomForm& form) {
            auto& dialog = dynamic_cast<TfrmNotify&>(form);
            dialog.grReceive->SetFocus();
            dialog.grReceive->FocusCell(0, 1);
            vcl::PressKey(*dialog.grReceive, vcl::VK_F2);
            typeColumn = {dialog.grReceive->Cells(4, 1), dialog.grReceive->CellPickList(4, 1)->Text()};
            dialog.BitBtn1->Click();
        });
        if (c.portalMode) Driver().QueueAnswer(vcl::mrOk);  // the portal list: its first user
        const std::string saved = EditReceivers(owner, "N", c.portalMode ? "Y" : "", c.portalMode ? portal.Url() : "");
        EXPECT_EQ(saved, kDeclaration + "<Root>" + c.saved + "</Root>");
        EXPECT_THAT(typeColumn, ElementsAre(c.typeShown, std::string(c.typeShown) + "\r\n"));
    }
}

// A receiver loaded before the dialog shows gets its type in the language
// of the packages applied when it shows.
TEST_F(ShippedPackagesTest, LoadedReceiversShowTheirTypeInThePackagesLanguage) {
    InstallPackages();
    rtl::SetSystemCodePage(1252);
    const std::string text = kDeclaration + "<Root><R1 ID=\"P01\" Name=\"Alice\" Type=\"5\" Msg=\"YNN\"/></Root>";
    std::string typeShown;
    Driver().QueueAction([&](vcl::TCustomForm& form) { typeShown = dynamic_cast<TfrmNotify&>(form).grReceive->Cells(4, 1); });
    EXPECT_EQ(EditReceivers(owner, text, "Y", "http://127.0.0.1:9/ws"), text);
    EXPECT_EQ(typeShown, "5. Portal user");
}

TEST_F(ShippedPackagesTest, ThePortalListsColumnTitlesComeFromThePackage) {
    InstallPackages();
    const struct {
        int systemCodePage;
        const char* id;
        const char* name;
    } cases[] = {{936, "用户编号", "用户名称"}, {950, "用戶編號", "用戶名稱"}, {1252, "User ID", "User name"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.systemCodePage);
        rtl::SetSystemCodePage(c.systemCodePage);
        std::vector<std::string> titles;
        Driver().QueueAction([&](vcl::TCustomForm& form) {
            auto& list = dynamic_cast<TfrmPortalUser&>(form);
            titles = {list.grUser->Cells(0, 0), list.grUser->Cells(1, 0)};
        });
        Driver().QueueAnswer(vcl::mrCancel);
        Variant chosen;
        ChoosePortalUser(owner, Variant::ArrayOf({Variant::ArrayOf({"P01", "Alice"})}), chosen);
        EXPECT_THAT(titles, ElementsAre(c.id, c.name));
    }
}

}  // namespace
