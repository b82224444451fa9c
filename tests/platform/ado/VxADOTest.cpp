/*
 * Tests TVxADOConnection and TVxADOQuery over SQLite files. Every test gets a DEMO.db in a
 * temporary folder with a table T of three rows. A query bound to a connection takes T-SQL through
 * SetSQL, which is translated and whose :names become Parameters. Open reads rows for navigation
 * through Fields and FieldByName, and ExecSQL runs batches that change data. Further groups cover
 * SelectRows, scoped TTransaction, error texts, and locks held by other connections, built with
 * the helpers of AdoTestSupport.h.
 */
#include "platform/ado/VxADO.h"

#include "platform/rtl/DateTime.h"
#include "tests/platform/ado/AdoTestSupport.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace ado;
using rtl::Variant;

// A fresh company database "DEMO" in a temporary folder, with a table T.
class AdoTest : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        path_ = Folder() + "DEMO.db";
        // No Open precedes ExecSQL, so the connection opens on first use. Later tests close db and
        // call Count, relying on that same reopening.
        db.SetConnectionString(MakeConnectionString({path_, "DEMO", TOpenMode::ReadWriteCreate}));
        // Row 3 has a NULL NAME, which later tests read back as "" through AsString or as Null
        // through SelectRows.
        db.ExecSQL("CREATE TABLE T (ID INTEGER, NAME VARCHAR(20));"
                   "INSERT INTO T VALUES (1, 'one'); INSERT INTO T VALUES (2, 'two'); INSERT INTO T VALUES (3, NULL)");
    }

    // The argument is appended after FROM, so it may be any FROM tail such as "T WHERE NAME =
    // 'x'".
    int Count(const std::string& table) {
        TVxADOQuery q(&db);
        q.SetSQL("SELECT COUNT(*) N FROM " + table);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // The error text of running the body, "" when it succeeds.
    template <typename Body>
    static std::string ErrorOf(Body body) {
        // Only EDatabaseError is caught; any other exception leaves the test through ErrorOf.
        try {
            body();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        // An empty result means success, so callers test for "" or search the text for a phrase.
        return {};
    }

    // Kept so tests can open a second connection on the same file.
    std::string path_;
    TVxADOConnection db;
};

// ---- the module's statements ----

class TaskMessageSql : public AdoTest {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        // TMCMD holds three lines of M1/01: two with MD004 '6', one of them with a NULL MD007, and
        // one with '5'. So the filter on '6' yields two rows.
        db.ExecSQL(
            "CREATE TABLE TMCMC (MC001 VARCHAR(10), MC002 VARCHAR(10), MC005 VARCHAR(10));"
            "CREATE TABLE TMCMD (MD001 VARCHAR(10), MD002 VARCHAR(10), MD003 INTEGER, MD004 VARCHAR(1),"
            "                    MD006 VARCHAR(20), MD007 TEXT);"
            "CREATE TABLE ADMTC (TC001 VARCHAR(14), TC002 VARCHAR(10), TC003 TEXT, TC004 VARCHAR(17), TC005 VARCHAR(1),"
            "                    TC006 TEXT, TC007 TEXT, TC008 TEXT, TC009 VARCHAR(1), COMPANY VARCHAR(10),"
            "                    CREATOR VARCHAR(10), CREATE_DATE VARCHAR(17), FLAG INTEGER);"
            "CREATE TABLE ADMTD (TD001 VARCHAR(14), TD004 VARCHAR(17));"
            "INSERT INTO TMCMC VALUES ('M1', '01', 'trqb58');"
            "INSERT INTO TMCMD VALUES ('M1', '01', 1, '6', 'a', 'x||body||c');"
            "INSERT INTO TMCMD VALUES ('M1', '01', 2, '6', 'b', NULL);"
            "INSERT INTO TMCMD VALUES ('M1', '01', 3, '5', 'c', 'not read');");
    }

    // The numbering statement of a day, as the batch form composes it.
    static std::string NumberingSql(const std::string& day) {
        // Yields day + 000001 when neither table has a number for the day. Otherwise it yields the
        // higher of both maxima plus one, made 14 characters long by CONVERT. The day is matched
        // through TC004 and TD004 with LIKE.
        return " SELECT (SELECT CASE WHEN MAX(TC001) IS NULL THEN '" + day + "000001" + "' " +
               " ELSE CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1) END " + " FROM " +
               " (SELECT MAX(TC001) TC001 FROM ADMTC WHERE TC004 LIKE '" + day + "%' " + " UNION " +
               " SELECT MAX(TD001) TD001 FROM ADMTD WHERE TD004 LIKE '" + day + "%') B) SEQX ";
    }

    std::string NextNumber(const std::string& day) {
        TVxADOQuery q(&db);
        q.SetSQL(NumberingSql(day));
        q.Open();
        return q.FieldByName("SEQX").AsString();
    }
};

TEST_F(TaskMessageSql, DefinitionQueryReadsTheProgramsLinesWithQualifiersResolved) {
    TVxADOQuery q(&db);
    q.SetSQL(" SELECT MD001, MD002, MD003, MD006, ISNULL(MD007, '') MD007  FROM DEMO..TMCMD "
             " LEFT JOIN DEMO..TMCMC ON MC001 = MD001 AND MC002 = MD002  WHERE UPPER(MC005) = :MC005 "
             " AND MD004 = :MD004 ");
    ASSERT_EQ(q.Parameters().Count(), 2);
    // The lower-case name finds MC005, because parameter names are matched without regard to case.
    q.Parameters().ParamByName("mc005").Value = "TRQB58";
    q.Parameters().ParamByName("MD004").Value = "6";
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("MD007").AsString(), "x||body||c");
    q.Next();
    // IsString proves IFNULL gave an empty text rather than a Null.
    EXPECT_TRUE(q.FieldByName("MD007").Value().IsString());
    EXPECT_EQ(q.FieldByName("MD007").AsString(), "");
}

TEST_F(TaskMessageSql, DatabaseTimeIsTheLocalTimeToTheMillisecond) {
    TVxADOQuery q(&db);
    q.SetSQL(" SELECT GETDATE() DATEX ");
    const rtl::TDateTime before = rtl::Now();
    q.Open();
    const std::string text = q.FieldByName("DATEX").AsString();
    // 23 characters is the length of YYYY-MM-DD HH:MM:SS.SSS that strftime with %f produces.
    EXPECT_EQ(text.size(), 23u) << text;
    // The difference is in days, so multiplying by SecsPerDay gives seconds, allowing 5 seconds.
    EXPECT_LT(std::fabs(q.FieldByName("DATEX").AsDateTime() - before) * rtl::SecsPerDay, 5.0);
}

TEST_F(TaskMessageSql, NumbersFollowTheHighestOfBothTablesForTheDay) {
    // With both tables empty for the day, the CASE takes the first branch.
    EXPECT_EQ(NextNumber("20240501"), "20240501000001");
    db.ExecSQL("INSERT INTO ADMTC (TC001, TC004) VALUES ('20240501000004', '20240501120000000');"
               "INSERT INTO ADMTD (TD001, TD004) VALUES ('20240501000007', '20240501130000000');"
               "INSERT INTO ADMTD (TD001, TD004) VALUES ('20240502000009', '20240502130000000')");
    // The maxima are 20240501000004 and 20240501000007, so the result is 7 + 1 = 20240501000008.
    // The 20240502 row is skipped because its TD004 does not match the day.
    EXPECT_EQ(NextNumber("20240501"), "20240501000008");
    // No row carries 20240503, so numbering starts over at 000001.
    EXPECT_EQ(NextNumber("20240503"), "20240503000001");
}

TEST_F(TaskMessageSql, MessageRowIsInsertedFromParameters) {
    TVxADOQuery q(&db);
    q.SetSQL(" INSERT INTO ADMTC (TC001, TC002, TC003, TC004, TC005, TC006, TC007, TC008, TC009,  COMPANY, CREATOR, "
             "CREATE_DATE, FLAG)  VALUES (:TC001, :TC002, :TC003, :TC004, :TC005, :TC006, :TC007, :TC008, "
             ":TC009,:COMPANY, :CREATOR, :CREATE_DATE, :FLAG) ");
    const Variant values[] = {"20240501000001", "DS", "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root/>",
                              "20240501120000123", "N", "月结", "c", "body; it's done", "4", "VX", "DS",
                              "20240501120000123", 1};
    ASSERT_EQ(q.Parameters().Count(), 13);
    // The parameters are bound by index in text order. The values include Chinese text, a
    // semicolon and a quote, which must pass through as values.
    for (int i = 0; i < 13; ++i) q.Parameters().Items(i).Value = values[i];
    EXPECT_EQ(q.ExecSQL(), 1);

    q.SetSQL("SELECT TC006, TC008, FLAG FROM ADMTC");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "月结");
    EXPECT_EQ(q.Fields(1).AsString(), "body; it's done");
    // FLAG, bound as the integer 1, reads back as an integer Variant and not as text.
    EXPECT_EQ(q.Fields(2).Value(), Variant(1));
}

TEST_F(AdoTest, ShellStatusQueryRunsWithTheCompanyQualifier) {
    db.ExecSQL("CREATE TABLE NOTTS (TS001 VARCHAR(10), TS002 VARCHAR(6), TS003 VARCHAR(4), TS012 VARCHAR(1));"
               "INSERT INTO NOTTS VALUES ('A01', '202405', 'RMB', 'N')");
    // $$NOTTS resolves to NOTTS, and SelectRows answers an array holding one array per row.
    const Variant rows = SelectRows(db, "select TS001,TS012 FROM $$NOTTS AS NOTTS where TS001='A01' AND "
                                        "TS002='202405' AND TS003='RMB'");
    ASSERT_EQ(rows.Length(), 1);
    EXPECT_EQ(rows[0], Variant::ArrayOf({"A01", "N"}));
}

// ---- parameters and values ----

TEST_F(AdoTest, ParameterValuesComeBackAsTheirKind) {
    struct Case {
        const char* name;
        Variant in;
        Variant out;
    };
    // A smallint widens to an int, true is stored as 1, and ANSI text reads back as plain text. A
    // date is bound as the text YYYY-MM-DD HH:MM:SS.mmm.
    const Case cases[] = {
        {"integer", Variant(42), Variant(42)},
        {"smallint", Variant(std::int16_t{-7}), Variant(-7)},
        {"boolean", Variant(true), Variant(1)},
        {"double", Variant(2.5), Variant(2.5)},
        {"null", Variant::Null(), Variant::Null()},
        {"wide text", Variant("银行 'q'"), Variant("银行 'q'")},
        {"ansi text", Variant::Ansi("abc"), Variant("abc")},
        {"date", Variant(rtl::EncodeDateTime(2024, 5, 1, 13, 4, 5, 67)), Variant("2024-05-01 13:04:05.067")},
    };
    TVxADOQuery q(&db);
    q.SetSQL("SELECT :V V");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q.Parameters().ParamByName("V").Value = c.in;
        // The same query is opened again for each case; a new value alone is enough for Open to
        // run with it.
        q.Open();
        EXPECT_EQ(q.Fields(0).Value(), c.out);
    }
}

TEST_F(AdoTest, LargeIntegersAndDatesReadBack) {
    TVxADOQuery q(&db);
    // 20240501000001 exceeds the 32-bit int range. AsString gives its digits, but AsInteger
    // throws. A full timestamp, a bare date and a number of days all convert through AsDateTime.
    q.SetSQL("SELECT 20240501000001 BIG, '2024-05-01 13:04:05.067' D, '2024-05-01' DAY, 45413.5 DAYS");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "20240501000001");
    EXPECT_EQ(q.Fields(1).AsDateTime(), rtl::EncodeDateTime(2024, 5, 1, 13, 4, 5, 67));
    EXPECT_EQ(q.Fields(2).AsDateTime(), rtl::EncodeDate(2024, 5, 1));
    EXPECT_EQ(q.Fields(3).AsDateTime(), rtl::TDateTime(45413.5));
    EXPECT_THROW(q.FieldByName("BIG").AsInteger(), rtl::Exception);
}

TEST_F(AdoTest, TextThatIsNoDateIsAConversionError) {
    TVxADOQuery q(&db);
    // The texts have month 13, no dashes, a one-digit hour and a non-digit fraction; each must
    // throw EConvertError.
    for (const char* text : {"2024-13-01", "20240501", "2024-05-01 1:00", "2024-05-01 10:00:00.x"}) {
        SCOPED_TRACE(text);
        q.SetSQL(std::string("SELECT '") + text + "' D");
        q.Open();
        EXPECT_THROW(q.Fields(0).AsDateTime(), rtl::EConvertError);
    }
}

TEST_F(AdoTest, ParameterValuesSurviveANewTextWithTheSameNames) {
    TVxADOQuery q(&db);
    q.SetSQL("SELECT NAME FROM T WHERE ID = :ID");
    q.Parameters().ParamByName("ID").Value = 2;
    // SetSQL keeps the value of a name that recurs without regard to case, so ID = 2 carries over
    // to :id. Rows ID 2 and NAME 'one' make 2.
    q.SetSQL("SELECT NAME FROM T WHERE ID = :id OR NAME = :NAME");
    q.Parameters().ParamByName("NAME").Value = "one";
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

// ---- navigation ----

TEST_F(AdoTest, WalksTheRowsAndReadsFieldsByIndexAndName) {
    TVxADOQuery q(&db);
    q.SetSQL("SELECT ID, NAME FROM T ORDER BY ID");
    q.Open();
    ASSERT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.Fields(1).FieldName(), "NAME");
    std::vector<std::string> seen;
    // FieldByName matches without regard to case, and row 3's NULL NAME reads "" through AsString.
    for (; !q.Eof(); q.Next()) seen.push_back(q.FieldByName("id").AsString() + q.FieldByName("Name").AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"1one", "2two", "3"}));
    // Past the last row, RecNo is 0 and fields read Null, while First goes back to record 1 with
    // Bof set.
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_TRUE(q.Fields(0).IsNull());
    q.First();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Close();
    EXPECT_EQ(q.FieldCount(), 0);
    // After Close no fields remain, and FindField answers nullptr where FieldByName would throw.
    EXPECT_EQ(q.FindField("ID"), nullptr);
}

TEST_F(AdoTest, EmptyResultIsAtEofAtOnce) {
    TVxADOQuery q(&db);
    q.SetSQL("SELECT ID FROM T WHERE ID > 99");
    q.Open();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.RecordCount(), 0);
    // An empty result still has its column, and it reads "".
    EXPECT_EQ(q.Fields(0).AsString(), "");
}

// ---- statements that change data ----

TEST_F(AdoTest, ExecSqlRunsABatchAndCountsTheLastStatementsRows) {
    TVxADOQuery q(&db);
    // Both statements share :ID. ExecSQL and RowsAffected report only the last statement's count,
    // the single row of ID 3, not the UPDATE's 2.
    q.SetSQL("UPDATE T SET NAME = 'x' WHERE ID < :ID; DELETE FROM T WHERE ID = :ID");
    q.Parameters().ParamByName("ID").Value = 3;
    EXPECT_EQ(q.ExecSQL(), 1);
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(Count("T WHERE NAME = 'x'"), 2);
    EXPECT_EQ(Count("T"), 2);
}

TEST_F(AdoTest, AFailingStatementStopsTheBatch) {
    // Without a transaction the first DELETE stays, the missing table stops the batch, and the
    // third statement never runs, leaving 3 - 1 = 2 rows.
    EXPECT_NE(ErrorOf([&] { db.ExecSQL("DELETE FROM T WHERE ID = 1; DELETE FROM NOPE; DELETE FROM T"); }), "");
    EXPECT_EQ(Count("T"), 2);
}

TEST_F(AdoTest, RolledBackWorkIsGoneAndClosingRollsBack) {
    db.BeginTrans();
    EXPECT_TRUE(db.InTransaction());
    db.ExecSQL("DELETE FROM T");
    db.RollbackTrans();
    EXPECT_EQ(Count("T"), 3);

    db.BeginTrans();
    db.ExecSQL("DELETE FROM T");
    // Closing inside a transaction rolls back; Count then reopens db and finds all 3 rows.
    db.Close();
    EXPECT_EQ(Count("T"), 3);

    db.BeginTrans();
    db.ExecSQL("DELETE FROM T WHERE ID = 1");
    db.CommitTrans();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count("T"), 2);
}

// ---- errors ----

TEST_F(AdoTest, ErrorsCarrySqlitesMessageAndTheStatement) {
    TVxADOQuery q(&db);
    q.SetSQL("SELECT * FROM $$NOPE");
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // Reason is SQLite's own message, and Statement is the translated text without the $$.
        EXPECT_EQ(e.Reason(), "no such table: NOPE");
        EXPECT_EQ(e.Statement(), "SELECT * FROM NOPE");
    }
    // A failed Open leaves the query inactive.
    EXPECT_FALSE(q.Active());
}

TEST_F(AdoTest, MisuseOfQueriesIsRefused) {
    TVxADOQuery q(&db);
    // A query with no connection, so Open has nothing to run on.
    TVxADOQuery unbound;
    unbound.SetSQL("SELECT 1");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"value missing", [&] { q.SetSQL("SELECT :V"); q.Open(); }},
        {"unknown parameter", [&] { q.SetSQL("SELECT :V"); q.Parameters().ParamByName("W"); }},
        {"array value", [&] { q.SetSQL("SELECT :V"); q.Parameters().Items(0).Value = Variant::ArrayOf({1}); q.Open(); }},
        {"positional parameter", [&] { q.SetSQL("SELECT ?"); q.Open(); }},
        {"T-SQL variable", [&] { q.SetSQL("SELECT @V"); q.Open(); }},
        {"open without rows", [&] { q.SetSQL("DELETE FROM T"); q.Open(); }},
        {"open two statements", [&] { q.SetSQL("SELECT 1; SELECT 2"); q.Open(); }},
        {"open nothing", [&] { q.SetSQL(" -- nothing"); q.Open(); }},
        {"unknown field", [&] { q.SetSQL("SELECT 1 A"); q.Open(); q.FieldByName("B"); }},
        {"field index", [&] { q.SetSQL("SELECT 1 A"); q.Open(); q.Fields(1); }},
        {"no connection", [&] { unbound.Open(); }},
        {"connection string while open", [&] { db.Open(); db.SetConnectionString("Data Source=/x.db"); }},
    };
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_NE(ErrorOf(body), "");
    }
    // T still holding 3 rows shows that "open without rows" was refused before its DELETE ran.
    EXPECT_EQ(Count("T"), 3);
}

TEST_F(AdoTest, OpeningNeedsAnExistingDatabaseUnlessAskedToCreate) {
    const std::string missing = Folder() + "missing.db";
    // ReadWrite does not create: the error names the file, the connection stays closed, and no
    // file appears.
    TVxADOConnection c(MakeConnectionString({missing, "", TOpenMode::ReadWrite}));
    EXPECT_NE(ErrorOf([&] { c.Open(); }).find("missing.db"), std::string::npos);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(std::filesystem::exists(missing));

    const std::string text = WriteFile("text.db", "this is no database, just some text of a file\n");
    TVxADOConnection notDb(MakeConnectionString({text, "", TOpenMode::ReadWrite}));
    EXPECT_NE(ErrorOf([&] { notDb.Open(); }).find("not a database"), std::string::npos);
}

TEST_F(AdoTest, ReadOnlyConnectionRefusesWrites) {
    // db is closed first, so the reader is the only connection open on the file.
    db.Close();
    TVxADOConnection reader(MakeConnectionString({path_, "DEMO", TOpenMode::Read}));
    // A Read connection refuses the DELETE with SQLite's "readonly" message, and the rows stay.
    EXPECT_NE(ErrorOf([&] { reader.ExecSQL("DELETE FROM T"); }).find("readonly"), std::string::npos);
    EXPECT_EQ(Count("T"), 3);
}

// ---- the read-only helper ----

TEST_F(AdoTest, SelectRowsAnswersRowArraysOfTheChosenColumns) {
    // Parameter names match without regard to case, as "max" finds :MAX.
    const Variant all = SelectRows(db, "SELECT ID, NAME FROM T WHERE ID <= :MAX ORDER BY ID", {{"max", 2}});
    EXPECT_EQ(all, Variant::ArrayOf({Variant::ArrayOf({1, "one"}), Variant::ArrayOf({2, "two"})}));
    // Columns are picked by name in the given order. TOP 1 with DESC gives row 3, so NAME comes
    // first as Null, then ID 3.
    const Variant picked = SelectRows(db, "SELECT TOP 1 ID, NAME FROM T ORDER BY ID DESC", {}, {"name", "ID"});
    EXPECT_EQ(picked, Variant::ArrayOf({Variant::ArrayOf({Variant::Null(), 3})}));
    const Variant none = SelectRows(db, "SELECT ID FROM T WHERE ID = 0");
    // An empty result is an empty array, not Null.
    ASSERT_TRUE(none.IsArray());
    EXPECT_EQ(none.Length(), 0);
    // An unknown column and an unknown parameter are both errors.
    EXPECT_NE(ErrorOf([&] { SelectRows(db, "SELECT ID FROM T", {}, {"NOPE"}); }), "");
    EXPECT_NE(ErrorOf([&] { SelectRows(db, "SELECT ID FROM T", {{"NOPE", 1}}); }), "");
}

TEST_F(AdoTest, SelectRowsRefusesAnythingButOneSelect) {
    const char* const statements[] = {
        "DELETE FROM T",
        "SELECT 1; DELETE FROM T",
        "SELECT 1; DELETE FROM T;",
        "UPDATE T SET NAME = 'x'",
        "INSERT INTO T SELECT * FROM T",
        "WITH X AS (SELECT 1) DELETE FROM T",
        "DROP TABLE T",
        "ATTACH DATABASE 'other.db' AS other",
        "PRAGMA writable_schema = ON",
        "",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // Each must fail with the "Only a single SELECT" text, empty input included, and T keeps
        // its 3 rows afterwards.
        EXPECT_NE(ErrorOf([&] { SelectRows(db, sql); }).find("Only a single SELECT"), std::string::npos);
    }
    EXPECT_EQ(Count("T"), 3);
}

// ---- transactions of a scope ----

TEST_F(AdoTest, ScopedTransactionKeepsCommittedWorkAndLetsTheFirstErrorThrough) {
    // 20000 characters are more than one page of SQLite's default page size, so the insert cannot
    // fit under max_page_count 1.
    const std::string big(20000, 'x');
    struct Case {
        const char* name;
        std::function<void()> body;  // runs inside the transaction
        bool commit;
        const char* error;  // "" when the scope ends well
        int rowsAfter;
    };
    const Case cases[] = {
        {"left without commit", [&] { db.ExecSQL("DELETE FROM T WHERE ID = 1"); }, false, "", 3},
        {"failing statement", [&] { db.ExecSQL("DELETE FROM T WHERE ID = 1; DELETE FROM NOPE"); }, true, "no such table", 3},
        // SQLite ends the transaction itself on a full disk; the rollback on
        // the way out must not replace that error with its own.
        {"full disk",
         [&] {
             db.ExecSQL("DELETE FROM T WHERE ID = 1; PRAGMA max_page_count = 1");
             TVxADOQuery insert(&db);
             insert.SetSQL("INSERT INTO T VALUES (4, :NAME)");
             insert.Parameters().ParamByName("NAME").Value = big;
             insert.ExecSQL();
         },
         true, "database or disk is full", 3},
        {"committed", [&] { db.ExecSQL("DELETE FROM T WHERE ID = 1"); }, true, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ErrorOf([&] {
            TTransaction transaction(db);
            c.body();
            // Without Commit, the TTransaction's destructor rolls back, as the first case shows
            // with 3 rows kept.
            if (c.commit) transaction.Commit();
        });
        if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else EXPECT_EQ(error, "");
        // Every case, failing or not, must leave no transaction open.
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(Count("T"), c.rowsAfter);
        db.Close();  // a fresh connection for the next case, without the page limit
    }
}

// ---- locks of other connections ----

TEST_F(AdoTest, ALockThatStaysIsReportedAfterTheBusyTimeoutInWords) {
    // The lock holds for the whole test, so the reader's Open must fail rather than wait forever.
    const adotest::ScopedExclusiveLock lock(db.ConnectionString());
    TConnectionSettings settings = ReadConnectionSettings(db.ConnectionString());
    settings.BusyTimeout = 200;
    TVxADOConnection reader(MakeConnectionString(settings));
    const std::string error = ErrorOf([&] { reader.Open(); });
    EXPECT_NE(error.find("database is locked"), std::string::npos) << error;
    // The message must name the 200 ms busy timeout set in the reader's settings.
    EXPECT_NE(error.find("200 ms"), std::string::npos) << error;
}

// SQLite answers some conflicts at once, without its busy handler; a
// statement that runs alone then waits for the lock all the same.
TEST_F(AdoTest, AStatementThatFindsTheDatabaseBusyIsTriedAgainUntilTheLockComesFree) {
    db.Open();
    // db.Open comes first so Handle returns the connection SQLite uses.
    sqlite3_busy_handler(db.Handle(), nullptr, nullptr);  // every conflict answered at once
    // optional lets the other thread release the lock through reset after 300 ms.
    std::optional<adotest::ScopedExclusiveLock> lock(std::in_place, db.ConnectionString());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lock.reset();
    });
    // ExecSQL must retry until the lock goes, so it returns no error and its DELETE leaves 2 rows.
    EXPECT_EQ(ErrorOf([&] { db.ExecSQL("DELETE FROM T WHERE ID = 1"); }), "");
    release.join();
    EXPECT_EQ(Count("T"), 2);
}

TEST_F(AdoTest, JournalModeIsSetByWritableConnectionsOnlyAndReadersStillRead) {
    db.Close();
    const auto journalMode = [&] {  // as a connection that opens now finds it
        TVxADOConnection fresh(db.ConnectionString());
        TVxADOQuery q(&fresh);
        q.SetSQL("PRAGMA journal_mode");
        q.Open();
        return q.Fields(0).AsString();
    };
    TConnectionSettings settings = ReadConnectionSettings(db.ConnectionString());
    settings.JournalMode = "WAL";
    settings.Synchronous = "FULL";
    settings.Mode = TOpenMode::Read;
    TVxADOConnection reader(MakeConnectionString(settings));
    // Opening a reader with WAL settings leaves the file's journal mode as it was.
    reader.Open();
    EXPECT_EQ(journalMode(), "delete");

    settings.Mode = TOpenMode::ReadWrite;
    TVxADOConnection writer(MakeConnectionString(settings));
    // The writer's first statement sets WAL, which a fresh connection then reports as "wal".
    writer.ExecSQL("DELETE FROM T WHERE ID = 1");
    EXPECT_EQ(journalMode(), "wal");
    reader.Close();
    // SelectRows reopens the closed reader, and it still reads the WAL database, counting 2 rows.
    EXPECT_EQ(SelectRows(reader, "SELECT COUNT(*) FROM T")[0][0], Variant(2));
}

}  // namespace
