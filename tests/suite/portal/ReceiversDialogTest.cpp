// The receivers dialog of the module offering the portal's users: the real
// portal service on a free loopback port, reading the demo portal users of a
// server database made by the installation's scripts.

#include "suite/portal/PortalServer.h"
#include "suite/portal/PortalUsers.h"

#include "notify/PortalUser.h"
#include "platform/ado/ConnectionString.h"
#include "suite/data/DemoInstallation.h"
#include "tests/notify/NotifyFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace notifytest;
using ::testing::ElementsAre;

// Each test gets a fresh server database built by the installation's scripts, plus a started
// portal server that reads its users over a read-only connection.
class PortalReceiversTest : public NotifyTest {
protected:
    std::unique_ptr<portal::TPortalServer> server;

    void SetUp() override {
        NotifyTest::SetUp();
        const std::string database = ClientFolder() + "VXSERVER.db";
        suite::CreateServerDatabase(database);
        const std::string connection = ado::MakeConnectionString({database, "VXSERVER", ado::TOpenMode::Read});
        // Uses default options. The lookup reads the users through the connection string on each
        // request, and the log callback discards the notes.
        server = std::make_unique<portal::TPortalServer>(
            portal::TServerOptions{},
            [connection](const std::string& organization, portal::TPortalLanguage language) {
                return portal::ReadPortalUsersFrom(connection, organization, language);
            },
            [](const std::string&) {});
        // Started here so that server->Url() is ready before any dialog is shown.
        server->Start();
    }
    void TearDown() override {
        // The server is released before the base fixture tears down, the reverse of the order in
        // SetUp.
        server.reset();
        NotifyTest::TearDown();
    }

    // The users the portal list shows when F2 is pressed on the receiver cell; chooses `row`.
    std::vector<std::string> ListedUsers(TfrmNotify* dialog, int row) {
        std::vector<std::string> listed;
        // The portal list is modal, so the look at it is queued before F2 and runs while the key
        // press is handled; listed is filled by the time PressKey returns. Row 0 of grUser is
        // skipped as the header, and BitBtn1 closes the list with `row` chosen.
        Driver().QueueAction([&listed, row](vcl::TCustomForm& form) {
            auto& list = dynamic_cast<TfrmPortalUser&>(form);
            for (int i = 1; i < list.grUser->RowCount(); ++i)
                listed.push_back(list.grUser->Cells(0, i) + " " + list.grUser->Cells(1, i));
            list.grUser->SetRow(row);
            list.BitBtn1->Click();
        });
        vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
        return listed;
    }
};

TEST_F(PortalReceiversTest, TheDialogListsThePortalsListedUsersInTheWorkstationsLanguage) {
    const struct {
        int codePage;
        std::vector<std::string> users;
    } cases[] = {
        {936, {"DS 系统管理员", "FIN01 王会计", "P0001 张经理", "P0002 刘主管"}},
        {950, {"DS 系統管理員", "FIN01 王會計", "P0001 張經理", "P0002 劉主管"}},
        {437, {"DS System administrator", "FIN01 Accountant Wang", "P0001 Manager Zhang", "P0002 Supervisor Liu"}},
    };
    // Driver().Reset() clears what the previous code page queued and showed. Row 3 of the list is
    // the third user, P0001, so receiver row 1 gets that id and the name after its six-character
    // "P0001 " prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        Driver().Reset();
        rtl::SetSystemCodePage(c.codePage);
        const vcl::TOwnedPtr<TfrmNotify> dialog(ShownDialog("Y", server->Url()));
        EXPECT_EQ(ListedUsers(dialog.get(), 3), c.users);
        EXPECT_EQ(Row(dialog.get(), 1)[0], "P0001");
        EXPECT_EQ(Row(dialog.get(), 1)[1], c.users[2].substr(6));
        EXPECT_EQ(Row(dialog.get(), 1)[4].substr(0, 1), "5");
    }
}

TEST_F(PortalReceiversTest, ACompanyThePortalDoesNotServeIsToldSo) {
    // The portal does not serve this company. Its status 1 reaches the user as a single message,
    // and the receiver row stays empty in all eight cells.
    owner->CompanyId = "NOSUCHCO";
    TfrmNotify* dialog = ShownDialog("Y", server->Url());
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    ASSERT_EQ(Shown().size(), 1u) << "the message only, no list";
    EXPECT_EQ(Shown()[0].Text, "Call portal webservice error! \n\rThe portal does not serve organization \"NOSUCHCO\"");
    EXPECT_THAT(Row(dialog, 1), ElementsAre("", "", "", "", "", "", "", ""));
}

}  // namespace
