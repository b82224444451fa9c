// Looking up receivers: among the company's system users through the
// shell's lookup window, and among the portal's users through its web service.

#include "NotifyFixture.h"
#include "PortalStandIn.h"

#include "notify/PortalUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace notifytest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// ---- System users ------------------------------------------------------------------------------------

TEST_F(NotifyTest, F2OnTheReceiverCellFillsTheRowFromTheLookupWindow) {
    // The lookup returns one row; its fifth value goes beyond the columns the grid fills.
    lookup->Rows = rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"U07", "王五", "13800000007", "w@x.com", "extra"})});
    TfrmNotify* dialog = ShownDialog();
    // Columns 6 and 7 start as "Y", so the test can show that the lookup keeps them.
    FillRow(dialog, 1, {"", "", "", "", "", "", "Y", "Y"});
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    // A single F2GetData call was made. Its argument array holds "VXRMA" at 0, "04" at 1, an empty
    // string at 4 and the owner's company at 5.
    ASSERT_EQ(lookup->Requests.size(), 1u);
    EXPECT_EQ(lookup->Requests[0][0].AsString(), "VXRMA");
    EXPECT_EQ(lookup->Requests[0][1].AsString(), "04");
    EXPECT_EQ(lookup->Requests[0][4].AsString(), "");
    EXPECT_EQ(lookup->Requests[0][5].AsString(), "VXDEMO");
    // The id, name, mobile and mail come from the first four values. The type cell gets the
    // system-user type, column 5 is set to "Y", and columns 6 and 7 keep their earlier values.
    EXPECT_THAT(Row(dialog, 1), ElementsAre("U07", "王五", "13800000007", "w@x.com", "1.系统用户", "Y", "Y", "Y"));
}

TEST_F(NotifyTest, TheReceiverCellsButtonLooksUpToo) {
    lookup->Rows = rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"U07", "王五", "", ""})});
    TfrmNotify* dialog = ShownDialog();
    dialog->grReceive->SetEditorMode(true);
    // Ctrl+Enter in the in-place editor is how the test presses the receiver cell's button.
    vcl::PressKey(*dialog->grReceive->InplaceEditor(), vcl::VK_RETURN, {vcl::ssCtrl});
    // With the row starting empty, only column 5 becomes "Y", and columns 6 and 7 stay empty.
    EXPECT_THAT(Row(dialog, 1), ElementsAre("U07", "王五", "", "", "1.系统用户", "Y", "", ""));
}

TEST_F(NotifyTest, NoLookupOutsideTheReceiverCellOrWhenCancelled) {
    TfrmNotify* dialog = ShownDialog();
    lookup->Rows = rtl::Variant::ArrayOf({rtl::Variant::ArrayOf({"U07", "王五", "", ""})});
    // Column 1 is the name cell, so F2 there asks the lookup nothing.
    dialog->grReceive->FocusCell(1, 1);
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    EXPECT_THAT(lookup->Requests, IsEmpty());

    // An empty Variant from F2GetData stands for the user cancelling. The request is still made,
    // but the row keeps its cells.
    lookup->Rows = rtl::Variant();  // the user cancels
    dialog->grReceive->FocusCell(0, 1);
    FillRow(dialog, 1, {"KEEP", "kept"});
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    EXPECT_EQ(lookup->Requests.size(), 1u);
    EXPECT_THAT(Row(dialog, 1), ElementsAre("KEEP", "kept", "", "", "", "", "", ""));

    // Removing goEditing makes the grid read-only, and F2 then does no lookup.
    dialog->grReceive->SetOptions(dialog->grReceive->Options() - vcl::TGridOptions{vcl::goEditing});
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    EXPECT_EQ(lookup->Requests.size(), 1u) << "a grid that cannot be edited looks nothing up";
}

// ---- Portal users ------------------------------------------------------------------------------------

const std::string kUsersAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response><Status code=\"0\" Description=\"OK\"/>"
    "<Record><Field name=\"Name\" value=\"Alice\"/><Field name=\"Id\" value=\"P01\"/></Record>"
    "<Record><Field name=\"Id\" value=\"P02\"/><Field name=\"Name\" value=\"鲍勃\"/></Record></Response>";

// Builds the exact body the dialog must send, including the spaces between elements. User, company
// and language are inserted as given, so callers pass them already escaped.
std::string ExpectedRequest(const std::string& user, const std::string& company, const std::string& language) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"" + user +
           "\" password=\"\"/>     <Connection application=\"TARVO\" source=\"\"/>     <Organization name=\"" +
           company + "\"/>     <Locale language=\"" + language + "\"/>   </Access>   <RequestContent/> </Request>";
}

TEST_F(NotifyTest, APortalUserChosenFromTheServicesListBecomesTheReceiver) {
    // Each request gets this 200 answer listing P01 and P02, with their fields in different
    // orders.
    TPortalStandIn portal(TPortalStandIn::Response("200 OK", kUsersAnswer));
    // Startup "Y" together with a URL puts the dialog in portal mode, so F2 asks the portal and
    // not the lookup window.
    TfrmNotify* dialog = ShownDialog("Y", portal.Url());
    FillRow(dialog, 1, {"", "", "139", "", "", "", "Y"});
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& list = dynamic_cast<TfrmPortalUser&>(form);
        // Three rows: the header plus the two users, in the answer's order.
        EXPECT_EQ(list.grUser->RowCount(), 3);
        EXPECT_EQ(list.grUser->Cells(0, 1), "P01");
        EXPECT_EQ(list.grUser->Cells(1, 1), "Alice");
        list.grUser->SetRow(2);
        list.BitBtn1->Click();
    });
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    // Exactly one request was sent, carrying the owner's user and company.
    EXPECT_THAT(portal.Bodies(), ElementsAre(ExpectedRequest("DS", "VXDEMO", "zh_CN")));
    // The row takes P02's id and name and keeps the mobile "139". It gets the portal type, sets
    // column 5 to "Y" and keeps column 6 as "Y".
    EXPECT_THAT(Row(dialog, 1), ElementsAre("P02", "鲍勃", "139", "", "5.Portal用户", "Y", "Y", ""));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Caption, "被通知人");
}

TEST_F(NotifyTest, CancellingThePortalListChangesNothing) {
    TPortalStandIn portal(TPortalStandIn::Response("200 OK", kUsersAnswer));
    TfrmNotify* dialog = ShownDialog("Y", portal.Url());
    Driver().QueueAnswer(vcl::mrCancel);
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    EXPECT_THAT(Row(dialog, 1), ElementsAre("", "", "", "", "", "", "", ""));
}

TEST_F(NotifyTest, ThePortalIsAskedInTheLanguageOfTheSystemCodePage) {
    const struct {
        int codePage;
        const char* language;
    } cases[] = {{936, "zh_CN"}, {950, "zh_TW"}, {1252, "ch_US"}, {437, "ch_US"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        rtl::SetSystemCodePage(c.codePage);
        TPortalStandIn portal(TPortalStandIn::Response("200 OK", "<R><Status code=\"0\"/></R>"));
        const vcl::TOwnedPtr<TfrmNotify> dialog(NewDialog("Y", portal.Url()));
        // On success FetchPortalUsers returns the response body unchanged.
        EXPECT_EQ(dialog->FetchPortalUsers(), "<R><Status code=\"0\"/></R>");
        EXPECT_THAT(portal.Bodies(), ElementsAre(ExpectedRequest("DS", "VXDEMO", c.language)));
    }
}

TEST_F(NotifyTest, UserAndCompanyCannotChangeThePortalRequestsStructure) {
    // Quotes, angle brackets and ampersands in the user and company become XML entities, so they
    // cannot close the attribute or add elements.
    EXPECT_EQ(PortalUsersRequest("a\"b", "<C&D>", "zh_CN"), ExpectedRequest("a&quot;b", "&lt;C&amp;D&gt;", "zh_CN"));
}

TEST_F(NotifyTest, AFailingPortalIsReportedAndOffersNoList) {
    const struct {
        const char* label;
        std::string status;
        std::string body;
        std::string message;
    } cases[] = {
        {"status code 1", "200 OK", "<A><Status code=\"1\" Description=\"用户无权限\"/></A>",
         "Call portal webservice error! \n\r用户无权限"},
        {"no status", "200 OK", "<A/>", "Call portal webservice error! \n\r"},
        {"not XML", "200 OK", "oops", "Call portal webservice error! \n\r"},
        {"HTTP error", "500 Internal Server Error", "fault",
         "Call portal webservice error! "},
    };
    // Each failure shows one message dialog and no list. A status other than 0 adds its
    // Description after "\n\r". A missing status or a non-XML body adds nothing after that
    // separator. An HTTP error is checked only for the prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Reset clears the showings recorded so far, so Shown() counts only this case.
        Driver().Reset();
        TPortalStandIn portal(TPortalStandIn::Response(c.status, c.body));
        const vcl::TOwnedPtr<TfrmNotify> dialog(ShownDialog("Y", portal.Url()));
        vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
        ASSERT_EQ(Shown().size(), 1u) << "the message only, no list";
        EXPECT_EQ(Shown()[0].Kind, vcl::skMessageDialog);
        EXPECT_THAT(Shown()[0].Text, StartsWith(c.message));
        EXPECT_THAT(Row(dialog.get(), 1), ElementsAre("", "", "", "", "", "", "", ""));
    }
}

TEST_F(NotifyTest, AFailedCallShowsTheErrorAndTheAnswerReceived) {
    TPortalStandIn portal(TPortalStandIn::Response("500 Internal Server Error", "fault text"));
    TfrmNotify* dialog = NewDialog("Y", portal.Url());
    // After an HTTP 500, FetchPortalUsers returns empty, and the message ends with the received
    // body after "Result:".
    EXPECT_EQ(dialog->FetchPortalUsers(), "");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0].Text, StartsWith("Call portal webservice error! "));
    EXPECT_THAT(Shown()[0].Text, ::testing::EndsWith("\n\rResult:fault text"));
}

TEST_F(NotifyTest, APortalThatCannotBeReachedIsReported) {
    // The server is destroyed at the end of this block, so nothing listens on the URL when the
    // dialog calls it.
    std::string url;
    {
        TPortalStandIn gone(TPortalStandIn::Response("200 OK", ""));
        url = gone.Url();
    }
    TfrmNotify* dialog = NewDialog("Y", url);
    EXPECT_EQ(dialog->FetchPortalUsers(), "");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0].Text, StartsWith("Call portal webservice error! "));
}

// Startup "Y" with an empty URL: F2 shows nothing and does not fall back to the lookup window.
TEST_F(NotifyTest, WithoutAPortalAddressThePortalLookupDoesNothing) {
    TfrmNotify* dialog = ShownDialog("Y", "");
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    EXPECT_THAT(Shown(), IsEmpty());
    EXPECT_THAT(lookup->Requests, IsEmpty()) << "portal companies do not look up system users";
}

TEST_F(NotifyTest, AnEmptyUserListChoosesNobody) {
    TPortalStandIn portal(TPortalStandIn::Response("200 OK", "<A><Status code=\"0\"/></A>"));
    TfrmNotify* dialog = ShownDialog("Y", portal.Url());
    Driver().QueueAction([](vcl::TCustomForm& form) {
        auto& list = dynamic_cast<TfrmPortalUser&>(form);
        // Two rows: the header and one empty row. OK with nothing to choose leaves the receiver
        // row empty.
        EXPECT_EQ(list.grUser->RowCount(), 2);
        list.BitBtn1->Click();
    });
    vcl::PressKey(*dialog->grReceive, vcl::VK_F2);
    EXPECT_THAT(Row(dialog, 1), ElementsAre("", "", "", "", "", "", "", ""));
}

}  // namespace
