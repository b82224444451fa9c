// The counter, validator and lookup services, called late-bound as a module calls them.

#include "ShellTestFixture.h"

#include "platform/vcl/Forms.h"
#include "suite/shell/LookupForm.h"

#include <gmock/gmock.h>

namespace shell::test {
namespace {

using ::testing::HasSubstr;

// gtest builds a new fixture for each test, so every test gets its own TShellSession over
// Context().
class ServicesTest : public ShellTest {
protected:
    // Each service is the object held in a session property. Tests reach its methods by name
    // through Call or Invoke, the late-bound way a module does.
    rtl::AutoObjectPtr Service(const char* property) {
        return session_->GetProperty(property).AsObject();
    }

    std::shared_ptr<TShellSession> session_ = std::make_shared<TShellSession>(Context());
};

// ---- Counter ---------------------------------------------------------------------------

TEST_F(ServicesTest, GetSysInfoAnswersNamesInRowZeroAndValuesInRowOne) {
    // The answer is a two-dimensional array. The first index picks the row (0 for names, 1 for
    // values), and the second picks the setting, so At({1,0}) is the value of Sys001.
    const rtl::Variant info = Service("Com_Counter")->Call("GetSysInfo", {"TESTCO"});
    ASSERT_EQ(info.DimCount(), 2);
    EXPECT_EQ(info.LowBound(1), 0);
    EXPECT_EQ(info.HighBound(1), 1);
    ASSERT_EQ(info.HighBound(2), 1);
    EXPECT_EQ(info.At({0, 0}).AsString(), "Sys001");
    EXPECT_EQ(info.At({1, 0}).AsString(), "4");
    EXPECT_EQ(info.At({0, 1}).AsString(), "VXR002");
    EXPECT_EQ(info.At({1, 1}).AsString(), "Test Co.");
}

TEST_F(ServicesTest, GetSysInfoOfACompanyWithoutSettingsIsEmpty) {
    // A company with no settings answers an empty variant, not an error.
    EXPECT_TRUE(Service("Com_Counter")->Call("GetSysInfo", {"NOSUCHCO"}).IsEmpty());
}

TEST_F(ServicesTest, SimpleSqlResolvesTheQualifierAndAnswersTheListedColumnsInOrder) {
    // SIMPLESQL takes the SQL text and a comma list of output columns. The $$ qualifier on the
    // table is resolved for company TESTCO and database DEMO. Each row lists the columns in the
    // listed order (IT002 before IT001), with the spaces around names ignored.
    const rtl::Variant rows = Service("Com_Counter")->Call(
        "GetCounter", {"SIMPLESQL",
                       rtl::Variant::ArrayOf({"select IT001, IT002, IT003 FROM $$TSTITEM AS T where IT003='Y'",
                                              " IT002,IT001"}),
                       rtl::Variant::ArrayOf({"TESTCO", "DEMO"})});
    ASSERT_EQ(rows.Length(), 2);
    EXPECT_EQ(rows[0], rtl::Variant::ArrayOf({"Pencil", "P01"}));
    EXPECT_EQ(rows[1], rtl::Variant::ArrayOf({"Paper", "P02"}));
}

TEST_F(ServicesTest, CounterNamesIgnoreCaseAndAnUnknownNameAnswersEmpty) {
    const rtl::AutoObjectPtr counter = Service("Com_Counter");
    const rtl::Variant sql = rtl::Variant::ArrayOf({"SELECT IT001 FROM TSTITEM WHERE IT001 = 'R01'", "IT001"});
    // "SimpleSQL" matches SIMPLESQL. An unknown counter answers empty instead of throwing.
    EXPECT_EQ(counter->Call("GetCounter", {"SimpleSQL", sql, rtl::Variant::ArrayOf({"TESTCO", "DEMO"})}).Length(), 1);
    EXPECT_TRUE(counter->Call("GetCounter", {"NoSuchCounter", sql, rtl::Variant::ArrayOf({"TESTCO", "DEMO"})})
                    .IsEmpty());
}

TEST_F(ServicesTest, SimpleSqlRefusesEverythingButOneSelectAndChangesNothing) {
    const rtl::AutoObjectPtr counter = Service("Com_Counter");
    // Two statements, DELETE and UPDATE all throw EOleError. The select afterwards still finds all
    // three items, which shows none of them ran. That select passes an empty variant in place of
    // the company and database pair.
    for (const char* sql : {"DELETE FROM TSTITEM", "SELECT IT001 FROM TSTITEM; DELETE FROM TSTITEM",
                            "UPDATE TSTITEM SET IT002 = 'x'"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(counter->Call("GetCounter", {"SIMPLESQL", rtl::Variant::ArrayOf({sql, "IT001"}),
                                                  rtl::Variant::ArrayOf({"TESTCO", "DEMO"})}),
                     rtl::EOleError);
    }
    const rtl::Variant rows = counter->Call(
        "GetCounter", {"SIMPLESQL", rtl::Variant::ArrayOf({"SELECT IT002 FROM TSTITEM", "IT002"}), rtl::Variant()});
    ASSERT_EQ(rows.Length(), 3);
    EXPECT_EQ(rows[0][0].AsString(), "Pencil");
}

TEST_F(ServicesTest, ResultConnectStringNamesTheCompanyDatabase) {
    // The connection string names the company database file, and opening a connection with it must
    // succeed.
    const std::string text = Service("Com_Counter")
                                 ->Call("GetCounter", {"RESULTCONNECTSTRING", rtl::Variant::ArrayOf({""}),
                                                       rtl::Variant::ArrayOf({"TESTCO", "DEMO"})})
                                 .AsString();
    EXPECT_THAT(text, HasSubstr(Files().companyDatabase));
    ado::TVxADOConnection connection(text);
    EXPECT_NO_THROW(connection.Open());
}

TEST_F(ServicesTest, AnUnknownDatabaseIsAnErrorNamingIt) {
    try {
        // The database NOSUCHDB is unknown, so the error message must name it.
        Service("Com_Counter")
            ->Call("GetCounter", {"SIMPLESQL", rtl::Variant::ArrayOf({"SELECT 1 AS X", "X"}),
                                  rtl::Variant::ArrayOf({"TESTCO", "NOSUCHDB"})});
        FAIL() << "no error";
    } catch (const rtl::EOleError& e) {
        EXPECT_THAT(e.what(), HasSubstr("NOSUCHDB"));
    }
}

// ---- Validator -------------------------------------------------------------------------

TEST_F(ServicesTest, CheckValueAnswersTheFoundRecord) {
    // The arguments are table code, key, database, key values, and an output slot. Invoke is used
    // instead of Call because CheckValue writes the found record (code, name) back into args[4].
    std::vector<rtl::Variant> args{"TSTITEM", "01", "DEMO", rtl::Variant::ArrayOf({"P02"}), rtl::Variant()};
    EXPECT_TRUE(Service("Com_Validator")->Invoke("CheckValue", args).AsBoolean());
    EXPECT_EQ(args[4], rtl::Variant::ArrayOf({"P02", "Paper"}));
}

TEST_F(ServicesTest, CheckValueOfAMissingCodeIsFalseWithAnEmptyRow) {
    // A missing code answers false and clears the output slot even when it held "stale".
    std::vector<rtl::Variant> args{"TSTITEM", "01", "DEMO", rtl::Variant::ArrayOf({"P99"}), "stale"};
    EXPECT_FALSE(Service("Com_Validator")->Invoke("CheckValue", args).AsBoolean());
    EXPECT_TRUE(args[4].IsEmpty());
}

TEST_F(ServicesTest, CheckValueOfATableCodeWithoutDefinitionIsAnError) {
    // A table code with no definition throws instead of answering false.
    std::vector<rtl::Variant> args{"NOSUCH", "01", "DEMO", rtl::Variant::ArrayOf({"P01"}), rtl::Variant()};
    EXPECT_THROW(Service("Com_Validator")->Invoke("CheckValue", args), rtl::EOleError);
}

TEST_F(ServicesTest, CheckValueTakesTheDataEnginesDefinitions) {
    // NOTMB with key 02 takes three key values and is defined by the data engine. args[4][1] is
    // the second column of the found record.
    std::vector<rtl::Variant> args{"NOTMB", "02", "DEMO", rtl::Variant::ArrayOf({"A001", "USD", "Y"}), rtl::Variant()};
    ASSERT_TRUE(Service("Com_Validator")->Invoke("CheckValue", args).AsBoolean());
    EXPECT_EQ(args[4][1].AsString(), "美元");
}

TEST_F(ServicesTest, QueryDataAnswersEveryRowAndFalseWhenThereIsNone) {
    const rtl::AutoObjectPtr validator = Service("Com_Validator");
    // QueryData writes an array of rows into args[4]. An empty database name still finds both rows
    // of IT003 = 'Y', while a value no row has answers false.
    std::vector<rtl::Variant> found{"TSTITEM", "02", "", rtl::Variant::ArrayOf({"Y"}), rtl::Variant()};
    EXPECT_TRUE(validator->Invoke("QueryData", found).AsBoolean());
    ASSERT_EQ(found[4].Length(), 2);
    EXPECT_EQ(found[4][1][0].AsString(), "P02");
    std::vector<rtl::Variant> none{"TSTITEM", "02", "DEMO", rtl::Variant::ArrayOf({"Q"}), rtl::Variant()};
    EXPECT_FALSE(validator->Invoke("QueryData", none).AsBoolean());
}

TEST_F(ServicesTest, ValidatorKeepsTheProductAndTheDataRestriction) {
    const rtl::AutoObjectPtr validator = Service("Com_Validator");
    // Both properties read back exactly as set, including the \x03 separators.
    validator->SetProperty("ProductID", 7);
    validator->SetProperty("BaseLimited", "A\x03" "1\x03");
    EXPECT_EQ(validator->GetProperty("ProductID").AsInteger(), 7);
    EXPECT_EQ(validator->GetProperty("BaseLimited").AsString(), "A\x03" "1\x03");
}

// The codes (first columns) of a CheckValue row or of QueryData rows, "" for none.
std::string Codes(const std::string& method, const rtl::Variant& answer) {
    if (answer.IsEmpty()) return "";
    if (method == "CheckValue") return answer[0].AsString();
    std::string codes;
    for (const rtl::Variant& row : answer.Elements()) codes += (codes.empty() ? "" : ",") + row[0].AsString();
    return codes;
}

// The restriction the module sets before each call limits the records of
// queries over its table: one it does not allow is not found.
TEST_F(ServicesTest, TheValidatorFindsOnlyWhatTheDataRestrictionAllows) {
    // A restriction reads TABLE.COLUMN, then a count, then that many values, each field ending in
    // \x03. A count of 0 lets no record of that table through. Table and column names ignore case.
    // A restriction on another table (NOTMA), an empty one, or one with no table name limits
    // nothing. With P02 and R01 allowed, QueryData for 'Y' finds only P02, since R01 is not 'Y'.
    const struct {
        const char* restriction;
        const char* method;
        const char* key;
        const char* value;
        const char* found;
    } cases[] = {
        {"", "CheckValue", "01", "P02", "P02"},
        {"\x03" "0\x03", "QueryData", "02", "Y", "P01,P02"},
        {"TSTITEM.IT001\x03" "1\x03" "P01\x03", "CheckValue", "01", "P01", "P01"},
        {"TSTITEM.IT001\x03" "1\x03" "P01\x03", "CheckValue", "01", "P02", ""},
        {"tstitem.it001\x03" "2\x03" "P02\x03" "R01\x03", "QueryData", "02", "Y", "P02"},
        {"TSTITEM.IT001\x03" "0\x03", "QueryData", "02", "Y", ""},
        {"NOTMA.MA001\x03" "1\x03" "A001\x03", "QueryData", "02", "Y", "P01,P02"},
    };
    const rtl::AutoObjectPtr validator = Service("Com_Validator");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.restriction) + " " + c.method + " " + c.value);
        validator->SetProperty("BaseLimited", c.restriction);
        std::vector<rtl::Variant> args{"TSTITEM", c.key, "DEMO", rtl::Variant::ArrayOf({c.value}), "stale"};
        // The call answers true exactly when the case expects some code to be found.
        EXPECT_EQ(validator->Invoke(c.method, args).AsBoolean(), *c.found != '\0');
        EXPECT_EQ(Codes(c.method, args[4]), c.found);
    }
}

// A restriction that cannot be read or applied lets nothing through: the
// call fails with the reason (the module takes a failure for "not found").
TEST_F(ServicesTest, ARestrictionThatCannotBeAppliedFailsTheCheckWithItsReason) {
    // The restriction cases lack a dot, count 2 values but list only one, and name IT003, a column
    // the check's query does not answer.
    const struct {
        const char* restriction;
        const char* says;
    } cases[] = {
        {"TSTITEM\x03" "1\x03" "P01\x03", "names no TABLE.COLUMN"},
        {"TSTITEM.IT001\x03" "2\x03" "P01\x03", "counts 2 values but lists 1"},
        {"TSTITEM.IT003\x03" "1\x03" "Y\x03", "does not answer the column IT003"},
    };
    const rtl::AutoObjectPtr validator = Service("Com_Validator");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restriction);
        validator->SetProperty("BaseLimited", c.restriction);
        std::vector<rtl::Variant> args{"TSTITEM", "01", "DEMO", rtl::Variant::ArrayOf({"P01"}), rtl::Variant()};
        try {
            validator->Invoke("CheckValue", args);
            ADD_FAILURE() << "checked";
        } catch (const rtl::EOleError& e) {
            EXPECT_THAT(e.Message(), HasSubstr(c.says));
        }
    }
}

// ---- Lookup window ----------------------------------------------------------------------

// The 19-element request of F2GetData.
rtl::Variant LookupRequest(const char* tableCode, const char* key, rtl::Variant keys, const char* text,
                           bool several = false, const char* restriction = "") {
    // Index 0 is the table code, 1 the key, 2 the key values, 3 whether several rows may be
    // chosen, 4 the current text, and 5 and 6 the company and database. Index 14 is the
    // restriction and 18 the user; the rest stay fixed for these tests.
    std::vector<rtl::Variant> request{tableCode, key, std::move(keys), several, text, "TESTCO", "DEMO", 0, 1, false,
                                      0, "", "", "", restriction, true, true, rtl::Variant(), "DS"};
    return rtl::Variant::ArrayOf(std::move(request));
}

// The lookup window lists only the rows the request's data restriction allows.
TEST_F(ServicesTest, F2GetDataOffersOnlyWhatTheDataRestrictionAllows) {
    const struct {
        const char* restriction;
        const char* shown;
    } cases[] = {
        {"", "P01,P02"},
        {"TSTITEM.IT001\x03" "1\x03" "P02\x03", "P02"},
        {"TSTITEM.IT001\x03" "1\x03" "R01\x03", ""},  // R01 is not among the lookup's rows anyway
        {"NOTMA.MA001\x03" "1\x03" "A001\x03", "P01,P02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restriction);
        std::string shown;
        // The queued action runs on the next modal form the driver shows. It collects the listed
        // captions and then cancels, so F2GetData returns.
        vcl::HeadlessDriver().QueueAction([&shown](vcl::TCustomForm& form) {
            const vcl::TListItems& items = *dynamic_cast<TfrmLookup&>(form).lvRows->Items();
            for (int i = 0; i < items.Count(); ++i) shown += (i ? "," : "") + items[i]->Caption();
            form.SetModalResult(vcl::mrCancel);
        });
        Service("Com_F2Window")
            ->Call("F2GetData",
                   {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}), "", false, c.restriction)});
        EXPECT_EQ(shown, c.shown);
    }
    // Reset clears queued actions and the record of shown windows. An unreadable count ("x") must
    // then throw before any window opens, which leaves Shown empty.
    vcl::HeadlessDriver().Reset();
    EXPECT_THROW(Service("Com_F2Window")
                     ->Call("F2GetData", {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}), "", false,
                                                        "TSTITEM.IT001\x03" "x\x03")}),
                 rtl::EOleError);
    EXPECT_TRUE(vcl::HeadlessDriver().Shown().empty()) << "no window for a restriction that cannot be read";
}

TEST_F(ServicesTest, F2GetDataAnswersThePickedRow) {
    // Picking row 2 and clicking OK answers an array of picked rows, each holding code and name.
    vcl::HeadlessDriver().QueueAction([](vcl::TCustomForm& form) {
        auto& lookup = dynamic_cast<TfrmLookup&>(form);
        EXPECT_EQ(lookup.Caption(), "Items");
        EXPECT_EQ(lookup.lvRows->Items()->Count(), 2);
        lookup.ChooseFromScript("2");
        vcl::ClickControl(*lookup.btnOk);
    });
    const rtl::Variant rows =
        Service("Com_F2Window")->Call("F2GetData", {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}), "")});
    ASSERT_EQ(rows.Length(), 1);
    EXPECT_EQ(rows[0], rtl::Variant::ArrayOf({"P02", "Paper"}));
}

TEST_F(ServicesTest, F2GetDataAfterCancelIsEmpty) {
    // A queued Cancel answers empty, and the driver records exactly one shown window, of class
    // TfrmLookup.
    vcl::HeadlessDriver().QueueAnswer(vcl::mrCancel);
    EXPECT_TRUE(Service("Com_F2Window")
                    ->Call("F2GetData", {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}), "")})
                    .IsEmpty());
    ASSERT_EQ(vcl::HeadlessDriver().Shown().size(), 1u);
    EXPECT_EQ(vcl::HeadlessDriver().Shown()[0].ClassName, "TfrmLookup");
}

TEST_F(ServicesTest, TheCurrentTextNarrowsTheRowsAndOkTakesTheFirstMatch) {
    // The current text "pen" leaves only Pencil (P01) shown, and Enter takes the first shown row.
    vcl::HeadlessDriver().QueueAction([](vcl::TCustomForm& form) {
        auto& lookup = dynamic_cast<TfrmLookup&>(form);
        EXPECT_EQ(lookup.ShownRows().size(), 1u);
        vcl::PressKey(lookup, vcl::VK_RETURN);
    });
    const rtl::Variant rows = Service("Com_F2Window")
                                  ->Call("F2GetData", {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}),
                                                                     "pen")});
    ASSERT_EQ(rows.Length(), 1);
    EXPECT_EQ(rows[0][0].AsString(), "P01");
}

TEST_F(ServicesTest, SeveralRowsCanBeChosenWhenTheRequestAllowsIt) {
    // Index 3 of the request is true, so "1,2" is accepted and both rows come back.
    vcl::HeadlessDriver().QueueAction([](vcl::TCustomForm& form) {
        dynamic_cast<TfrmLookup&>(form).ChooseFromScript("1,2");
        form.SetModalResult(vcl::mrOk);
    });
    const rtl::Variant rows = Service("Com_F2Window")
                                  ->Call("F2GetData", {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}),
                                                                     "", true)});
    EXPECT_EQ(rows.Length(), 2);
}

TEST_F(ServicesTest, AChoiceTheLookupCannotTakeIsRefused) {
    // Without "several", a second row is refused; so are a row beyond the two listed and text that
    // is no number.
    vcl::HeadlessDriver().QueueAction([](vcl::TCustomForm& form) {
        auto& lookup = dynamic_cast<TfrmLookup&>(form);
        EXPECT_THROW(lookup.ChooseFromScript("3"), EScriptError);
        EXPECT_THROW(lookup.ChooseFromScript("1,2"), EScriptError);
        EXPECT_THROW(lookup.ChooseFromScript("x"), EScriptError);
        form.SetModalResult(vcl::mrCancel);
    });
    Service("Com_F2Window")->Call("F2GetData", {LookupRequest("TSTITEM", "01", rtl::Variant::ArrayOf({"Y"}), "")});
}

TEST_F(ServicesTest, F2GetDataWithoutTheLookupArrayIsAnError) {
    // A bare table code in place of the 19-element request array throws.
    EXPECT_THROW(Service("Com_F2Window")->Call("F2GetData", {"TSTITEM"}), rtl::EOleError);
}

TEST_F(ServicesTest, GetPhraseAnswersTheChosenPhraseOrEmpty) {
    // GetPhrase opens the same lookup window. Picking row 2 answers "Paper", and a Cancel answers
    // an empty string.
    vcl::HeadlessDriver().QueueAction([](vcl::TCustomForm& form) {
        dynamic_cast<TfrmLookup&>(form).ChooseFromScript("2");
        form.SetModalResult(vcl::mrOk);
    });
    const rtl::AutoObjectPtr lookup = Service("Com_F2Window");
    EXPECT_EQ(lookup->Call("GetPhrase", {"DS", "DEMO", 0}).AsString(), "Paper");
    vcl::HeadlessDriver().QueueAnswer(vcl::mrCancel);
    EXPECT_EQ(lookup->Call("GetPhrase", {"DS", "DEMO", 0}).AsString(), "");
}

}  // namespace
}  // namespace shell::test
