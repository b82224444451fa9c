/*
 * Drives the server object's scheme calls (InsertConTable, DeleteConTable, ChangeConName,
 * LoadTable) through helpers that pack each call's argument arrays. Each test then reads the
 * pvdConSave provider back as "name|date|controls|values" strings. A listing must come from the
 * same user's object, after LoadTable on it, because the provider is empty until then. Accepted
 * calls answer "", refusals answer an "E;" code, and malformed argument arrays raise EOleError
 * instead.
 */
#include "RequestTestSupport.h"

#include <string>
#include <vector>

namespace {

using rtl::Variant;

// The server object's scheme methods over the demo installation's server
// database, for user DS in program TRQB58 unless a test says otherwise.
class SchemesTest : public apptest::AppServerTest {
protected:
    // The array is name, creator, date as yyyymmdd, program, control list, values, replace flag;
    // the answer is "" when stored, or a refusal code such as "E;200237" for an existing name
    // without replace.
    std::string Insert(const std::string& name, const std::string& values, bool replace,
                       const std::string& user = "DS", const std::string& date = "20240601") {
        // Going through ServerFor makes the creator in the array match the signed-in user whose
        // object stores it.
        return ServerFor(user)
            ->Call("InsertConTable",
                   {Variant::ArrayOf({name, user, date, "TRQB58", "ed01.text;ed03.text;", values, replace})})
            .AsString();
    }
    std::string Delete(const std::string& name) {
        // Always DS's scheme in TRQB58 through the DS object; the tests expect "E;200236" when no
        // such name is stored.
        return server_->Call("DeleteConTable", {Variant::ArrayOf({name, "DS", "TRQB58"})}).AsString();
    }
    std::string Rename(const std::string& from, const std::string& to) {
        // The first array is the existing key and the second the new one, each name, user,
        // program.
        return server_
            ->Call("ChangeConName", {Variant::ArrayOf({from, "DS", "TRQB58"}), Variant::ArrayOf({to, "DS", "TRQB58"})})
            .AsString();
    }
    // The provider's rows after LoadTable for the user: "name|date|controls|values" each.
    std::vector<std::string> Listed(const std::string& user = "DS") {
        const rtl::AutoObjectPtr server = ServerFor(user);
        // LoadTable fills the provider for this user and program; without it AS_GetRecords gives
        // no rows.
        server->Call("LoadTable", {Variant::ArrayOf({user, "TRQB58"})});
        return Rows(server->Call("AS_GetRecords", {"pvdConSave"}));
    }
    // The object serving the user: each signed-in user has its own.
    rtl::AutoObjectPtr ServerFor(const std::string& user) {
        // DS reuses the fixture's object; any other user is signed in to company VXDEMO, database
        // DEMO.
        return user == "DS" ? server_ : ServerAs({user, "VXDEMO", "DEMO"});
    }
    static std::vector<std::string> Rows(const Variant& packet) {
        std::vector<std::string> rows;
        // packet[0] describes the fields and packet[1] holds the rows; columns 0, 3, 4 and 5 are
        // NCONDITION, CREATE_DATE, SCONDITION and VCONDITION in the field order the first test
        // checks, e.g. "A方案|20240415|ed01.text;ed03.text;|A001\r\n202404".
        for (const Variant& row : packet[1].Elements())
            rows.push_back(row[0].AsString() + "|" + row[3].AsString() + "|" + row[4].AsString() + "|" + row[5].AsString());
        return rows;
    }
};

// Also shows the listing is ordered by name, not by insertion: A方案 is inserted second but listed
// first, and FIN01's scheme appears only in FIN01's listing.
TEST_F(SchemesTest, ProviderGivesTheChosenUsersSchemesByName) {
    const Variant before = server_->Call("AS_GetRecords", {"pvdConSave"});
    std::vector<std::string> fields;
    for (const Variant& field : before[0].Elements()) fields.push_back(field[0].AsString());
    EXPECT_EQ(fields, (std::vector<std::string>{"NCONDITION", "CREATOR", "PROGRAMME", "CREATE_DATE", "SCONDITION",
                                                "VCONDITION"}));
    EXPECT_EQ(before[1].Length(), 0) << "nothing before LoadTable";

    EXPECT_EQ(Insert("月结B", "A003\r\n202405", false), "");
    EXPECT_EQ(Insert("A方案", "A001\r\n202404", false, "DS", "20240415"), "");
    EXPECT_EQ(Insert("别人的", "A002\r\n202403", false, "FIN01"), "");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"A方案|20240415|ed01.text;ed03.text;|A001\r\n202404",
                                                  "月结B|20240601|ed01.text;ed03.text;|A003\r\n202405"}));
    EXPECT_EQ(Listed("FIN01").size(), 1u);
    // An unknown provider name raises rather than giving an empty packet.
    EXPECT_THROW(server_->Call("AS_GetRecords", {"pvdOther"}), rtl::EOleError);
}

TEST_F(SchemesTest, ExistingSchemeIsReplacedOnlyWhenAsked) {
    ASSERT_EQ(Insert("月结", "old", false), "");
    // Without replace, the second insert is refused and the stored values and date stay as they
    // were.
    EXPECT_EQ(Insert("月结", "new", false), "E;200237");
    EXPECT_EQ(Listed(), std::vector<std::string>{"月结|20240601|ed01.text;ed03.text;|old"});
    // With replace, the date given in the call is stored along with the new values.
    EXPECT_EQ(Insert("月结", "new", true, "DS", "20240702"), "");
    EXPECT_EQ(Listed(), std::vector<std::string>{"月结|20240702|ed01.text;ed03.text;|new"});
}

// The limit is 20 bytes: ten Chinese characters pass while one more letter fails, so each counts
// as two bytes, not the three UTF-8 would take.
TEST_F(SchemesTest, NamesAreMeasuredInBytesOfTheDatabaseCodePage) {
    struct Case {
        const char* name;
        std::string scheme;
        std::string refusal;
    };
    const Case cases[] = {
        {"20 ascii", std::string(20, 'a'), ""},
        {"21 ascii", std::string(21, 'b'), "E;200239"},
        {"10 Chinese", "一二三四五六七八九十", ""},
        {"10 Chinese and a letter", "一二三四五六七八九十c", "E;200239"},
        {"empty", "", "E;200238"},
        {"blank", "   ", "E;200238"},
        {"quotes and comment stay text", "a'b\"c;--", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Insert(c.scheme, "v", false), c.refusal);
    }
    // Three cases were accepted: 20 ascii, 10 Chinese, and the quotes and comment name.
    EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(SchemesTest, DeleteAndRenameAnswerWhyTheyRefuse) {
    ASSERT_EQ(Insert("甲", "1", false), "");
    ASSERT_EQ(Insert("乙", "2", false), "");
    // Renaming onto another existing name is refused as a duplicate, a missing source as not
    // found, an over-long target as too long.
    EXPECT_EQ(Rename("甲", "乙"), "E;200237");
    EXPECT_EQ(Rename("丙", "丁"), "E;200236");
    EXPECT_EQ(Rename("甲", std::string(21, 'x')), "E;200239");
    // Renaming a scheme to its own name is accepted and changes nothing.
    EXPECT_EQ(Rename("甲", "甲"), "");
    EXPECT_EQ(Rename("甲", "丙"), "");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"丙|20240601|ed01.text;ed03.text;|1",
                                                  "乙|20240601|ed01.text;ed03.text;|2"}));
    EXPECT_EQ(Delete("乙"), "");
    // The second delete finds nothing and answers not found instead of succeeding twice.
    EXPECT_EQ(Delete("乙"), "E;200236");
    EXPECT_EQ(Listed().size(), 1u);
}

// Each call here has the wrong shape: a bare string instead of an array, a dashed date, an empty
// user, too-short arrays, or a rename across users. Each must raise and leave a non-empty
// ErrorDescript.
TEST_F(SchemesTest, MalformedCallsRaiseAndAreDescribed) {
    ASSERT_EQ(Insert("甲", "1", false), "");
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"InsertConTable", {"甲"}},
        {"InsertConTable", {Variant::ArrayOf({"乙", "DS", "2024-06-01", "TRQB58", "", "", false})}},
        {"InsertConTable", {Variant::ArrayOf({"乙", "", "20240601", "TRQB58", "", "", false})}},
        {"DeleteConTable", {Variant::ArrayOf({"甲", "DS"})}},
        {"LoadTable", {Variant::ArrayOf({"DS"})}},
        {"ChangeConName", {Variant::ArrayOf({"甲", "DS", "TRQB58"}), Variant::ArrayOf({"甲", "FIN01", "TRQB58"})}},
    };
    for (const auto& [method, args] : calls) {
        SCOPED_TRACE(method);
        EXPECT_THROW(server_->Call(method, args), rtl::EOleError);
        EXPECT_NE(server_->Call("ErrorDescript").AsString(), "");
    }
    // None of the refused calls changed anything: 甲 keeps its values, no 乙 exists, and FIN01 has
    // no scheme.
    EXPECT_EQ(Listed(), std::vector<std::string>{"甲|20240601|ed01.text;ed03.text;|1"});
    EXPECT_TRUE(Listed("FIN01").empty());
}

}  // namespace
