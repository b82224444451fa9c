/*
 * Tests a client dataset that fills itself from a provider on a server object. The fixture hands a
 * TPeopleServer to a socket connection as its AppServer and points the dataset at the provider
 * "pvdPeople". Opening the dataset calls the server's get-records method, which the provider list
 * routes to the provider lambda. The server's Packet field lets a case swap in a malformed packet,
 * and Requests counts the fetches, so a test can tell whether an action reached the server. The
 * last test checks MakeDataPacket's row-width rule directly.
 */
#include "platform/midas/ClientDataSet.h"
#include "platform/midas/DataPacket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using rtl::Variant;

// A server object offering the provider "pvdPeople" (a list of names and
// ages) through a provider list, counting the requests for its records.
class TPeopleServer : public rtl::DispatchObject {
public:
    // Each row holds one value per field, in the packet's field order: NAME, then AGE. A test may
    // replace Rows before reopening.
    Variant Rows = Variant::ArrayOf({Variant::ArrayOf({"Wang", 41}), Variant::ArrayOf({"Chen", 29}),
                                     Variant::ArrayOf({"Li", 35})});
    Variant Packet;  // answered instead of the people when not empty
    int Requests = 0;

    TPeopleServer() : DispatchObject("PeopleServer") {
        // Every call counts as a request, including one that answers a bad Packet.
        providers_.Add("pvdPeople", [this] {
            ++Requests;
            if (!Packet.IsEmpty()) return Packet;
            return midas::MakeDataPacket({{"NAME", "ftString", 20}, {"AGE", "ftInteger", 0}}, Rows);
        });
        // The method takes one argument, the provider name, and hands it to the provider list to
        // find the provider to run.
        DefineMethod(midas::kGetRecordsMethod, 1, [this](Args& a) { return providers_.GetRecords(a[0]); });
    }

private:
    midas::TProviderList providers_;
};

class ClientDataSetTest : public ::testing::Test {
protected:
    std::shared_ptr<TPeopleServer> server = std::make_shared<TPeopleServer>();
    // The connection and the dataset are created with this component as their owner, and neither
    // is deleted by hand here.
    vcl::TOwnedPtr<vcl::TComponent> owner{new vcl::TComponent(nullptr)};
    midas::TSocketConnection* connection = new midas::TSocketConnection(owner.get());
    midas::TClientDataSet* people = new midas::TClientDataSet(owner.get());

    void SetUp() override {
        // The connection is given the server object itself rather than an address to reach.
        connection->SetAppServer(Variant(std::static_pointer_cast<rtl::AutoObject>(server)));
        people->SetRemoteServer(connection);
        people->SetProviderName("pvdPeople");
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        // This walks from First to Eof, so the names come out in the dataset's current order,
        // which is index order once SetIndexFieldNames is set.
        for (people->First(); !people->Eof(); people->Next()) names.push_back(people->FieldByName("NAME")->AsString());
        return names;
    }
};

TEST_F(ClientDataSetTest, OpensOnTheProvidersFieldsAndRowsInIndexOrder) {
    people->SetIndexFieldNames("NAME");
    people->Open();
    ASSERT_EQ(people->FieldCount(), 2);
    EXPECT_EQ(people->FieldByName("NAME")->DataType(), vcl::ftString);
    EXPECT_EQ(people->FieldByName("NAME")->Size(), 20);
    EXPECT_EQ(people->FieldByName("AGE")->DataType(), vcl::ftInteger);
    // Sorted by NAME, the provider's order Wang, Chen, Li becomes Chen, Li, Wang.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Chen", "Li", "Wang"}));
    ASSERT_TRUE(people->FindKey({"Li"}));
    EXPECT_EQ(people->FieldByName("AGE")->AsInteger(), 35);
    EXPECT_FALSE(people->FindKey({"Zhao"}));
}

TEST_F(ClientDataSetTest, EditsStayLocalAndReopeningReadsTheProviderAgain) {
    people->SetIndexFieldNames("NAME");
    people->Open();
    ASSERT_TRUE(people->FindKey({"Chen"}));
    people->Edit();
    people->FieldByName("NAME")->SetAsString("Zhou");
    people->Post();
    // Renaming Chen to Zhou moves that record from the front to the end.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Li", "Wang", "Zhou"}));  // kept in index order

    server->Rows = Variant::ArrayOf({Variant::ArrayOf({"Sun", 50})});
    people->Close();
    people->Open();
    EXPECT_EQ(Names(), std::vector<std::string>{"Sun"});
    // One request for each Open: posting the edit fetched nothing from the server.
    EXPECT_EQ(server->Requests, 2);
}

TEST_F(ClientDataSetTest, BadProvidersAndPacketsLeaveTheDataSetClosed) {
    const Variant fields = Variant::ArrayOf({Variant::ArrayOf({"NAME", "ftString", 20})});
    struct Case {
        const char* name;
        Variant packet;
        std::string error;
    };
    const Case cases[] = {
        {"not a packet", "rows", "not an array [fields, rows]"},
        {"rows missing", Variant::ArrayOf({fields}), "not an array [fields, rows]"},
        {"rows not an array", Variant::ArrayOf({fields, 5}), "fields and rows must be arrays"},
        {"short row", Variant::ArrayOf({fields, Variant::ArrayOf({Variant::ArrayOf({})})}), "one value per field"},
        {"long row", Variant::ArrayOf({fields, Variant::ArrayOf({Variant::ArrayOf({"a", "b"})})}), "one value per field"},
        {"unknown type", Variant::ArrayOf({Variant::ArrayOf({Variant::ArrayOf({"NAME", "ftPicture", 0})}), Variant::ArrayOf({})}),
         "unknown field type \"ftPicture\""},
        {"twice the same field",
         Variant::ArrayOf({Variant::ArrayOf({Variant::ArrayOf({"A", "ftString", 1}), Variant::ArrayOf({"a", "ftString", 1})}),
                           Variant::ArrayOf({})}),
         "unique"},
        {"size not a number", Variant::ArrayOf({Variant::ArrayOf({Variant::ArrayOf({"NAME", "ftString", "x"})}), Variant::ArrayOf({})}),
         "size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same dataset is reused for every case, so each case also checks that a failed Open
        // left it inactive.
        server->Packet = c.packet;
        try {
            people->Open();
            ADD_FAILURE() << "opened";
        } catch (const vcl::EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("Provider \"pvdPeople\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        EXPECT_FALSE(people->Active());
    }
}

TEST_F(ClientDataSetTest, MissingServerOrProviderIsAnErrorThatNamesIt) {
    people->SetProviderName("pvdNobody");
    EXPECT_THROW(
        try { people->Open(); } catch (const rtl::EOleError& e) {
            EXPECT_STREQ(e.what(), "Provider \"pvdNobody\" not found");
            throw;
        },
        rtl::EOleError);

    // Freeing the connection clears the dataset's reference to it, so the next Open fails for lack
    // of a server instead of a provider.
    connection->Free();
    EXPECT_EQ(people->RemoteServer(), nullptr);
    EXPECT_THROW(people->Open(), vcl::EDatabaseError);
    EXPECT_FALSE(people->Active());
}

TEST_F(ClientDataSetTest, WithoutProviderItIsAPlainClientDataSet) {
    people->SetProviderName("");
    people->FieldDefs().Add("CODE", vcl::ftString, 4);
    // With an empty provider name, the dataset is built from its local FieldDefs alone, which the
    // zero request count confirms.
    people->CreateDataSet();
    people->AppendRecord({"A1"});
    EXPECT_EQ(people->RecordCount(), 1);
    EXPECT_EQ(server->Requests, 0);
}

TEST(DataPacketTest, RowsMustHoldOneValuePerField) {
    // The field named only "A" takes the default type.
    const std::vector<midas::TPacketField> fields{{"A"}, {"B", "ftInteger"}};
    EXPECT_NO_THROW(midas::MakeDataPacket(fields, Variant::ArrayOf({})));
    // A one-value row against two fields is refused, and so is a rows value that is not an array.
    EXPECT_THROW(midas::MakeDataPacket(fields, Variant::ArrayOf({Variant::ArrayOf({"x"})})), rtl::EOleError);
    EXPECT_THROW(midas::MakeDataPacket(fields, Variant("rows")), rtl::EOleError);
}

}  // namespace
