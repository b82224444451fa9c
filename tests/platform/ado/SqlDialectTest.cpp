/*
 * Checks the SQL dialect layer. TranslateSql rewrites T-SQL into SQLite SQL against the
 * connection's catalog, SqlParameterNames lists the :name parameters of a text, and IsSingleSelect
 * tells whether a text is exactly one SELECT. Most tests are tables of input and expected output
 * run in a loop, with SCOPED_TRACE naming the failing input.
 */
#include "platform/ado/SqlDialect.h"

#include "platform/ado/DatabaseError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ado;

// One translation: the T-SQL input and the exact SQLite text expected when the catalog is DEMO.
struct TranslationCase {
    const char* tsql;
    const char* sqlite;
};

// Qualifiers naming DEMO in any case, or dbo, are dropped, while another database keeps one dot,
// as in OTHER.TMCMD. The $$ prefix is removed and column qualifiers such as NOTTS.TS001 stay. Text
// inside quotes and comments is never rewritten, and the N prefix of a literal is dropped.
TEST(SqlDialect, TranslatesTheTSqlConstructs) {
    // CONVERT to CHAR(n) pads with printf then cuts to n, and VARCHAR(n) only cuts. A missing
    // length means 30, MAX casts to TEXT, and style 112 formats as %Y%m%d first. + becomes || only
    // beside a known text operand, so A + 1 and 1E+3 stay. TOP n turns into LIMIT n at the end of
    // its own SELECT, before a closing parenthesis or a semicolon. Before UNION, the limited
    // SELECT is wrapped in SELECT * FROM (...), because in SQLite a LIMIT placed there would bind
    // the whole union.
    const TranslationCase cases[] = {
        // qualifiers
        {"SELECT * FROM $$NOTTS AS NOTTS", "SELECT * FROM NOTTS AS NOTTS"},
        {"SELECT * FROM DEMO..TMCMD", "SELECT * FROM TMCMD"},
        {"SELECT * FROM demo..TMCMD", "SELECT * FROM TMCMD"},
        {"SELECT * FROM [DEMO]..[TMCMD]", "SELECT * FROM [TMCMD]"},
        {"SELECT * FROM DEMO.dbo.TMCMD", "SELECT * FROM TMCMD"},
        {"SELECT * FROM dbo.TMCMD", "SELECT * FROM TMCMD"},
        {"SELECT * FROM OTHER..TMCMD", "SELECT * FROM OTHER.TMCMD"},
        {"SELECT * FROM OTHER.dbo.TMCMD", "SELECT * FROM OTHER.TMCMD"},
        {"SELECT NOTTS.TS001 FROM NOTTS", "SELECT NOTTS.TS001 FROM NOTTS"},
        // literals
        {"SELECT N'银行' X", "SELECT '银行' X"},
        {"SELECT '$$NOTTS', 'GETDATE()', 'a' + 'b'", "SELECT '$$NOTTS', 'GETDATE()', 'a' || 'b'"},
        {"SELECT 1 -- GETDATE() in a comment\n", "SELECT 1 -- GETDATE() in a comment\n"},
        // functions
        {"SELECT ISNULL(MD007, '') MD007", "SELECT IFNULL(MD007, '') MD007"},
        {"SELECT isnull(ISNULL(a, b), 0)", "SELECT IFNULL(IFNULL(a, b), 0)"},
        {" SELECT GETDATE() DATEX ", " SELECT strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') DATEX "},
        {"SELECT CONVERT(CHAR(14), X)", "SELECT substr((X) || printf('%14s', ''), 1, 14)"},
        {"SELECT CONVERT(VARCHAR(3), X)", "SELECT substr((X), 1, 3)"},
        {"SELECT CONVERT(NVARCHAR, X)", "SELECT substr((X), 1, 30)"},
        {"SELECT CONVERT(VARCHAR(MAX), X)", "SELECT CAST((X) AS TEXT)"},
        {"SELECT CONVERT(CHAR(8), D, 112)", "SELECT substr(strftime('%Y%m%d', (D)) || printf('%8s', ''), 1, 8)"},
        {"SELECT CONVERT(INT, '12')", "SELECT CAST(('12') AS INTEGER)"},
        // concatenation
        {"SELECT A + 'x' + B", "SELECT A || 'x' || B"},
        {"SELECT RTRIM(A) + B", "SELECT RTRIM(A) || B"},
        {"SELECT T.A + (B + 'x')", "SELECT T.A || (B || 'x')"},
        {"SELECT ISNULL(A, '') + B", "SELECT IFNULL(A, '') || B"},
        {"SELECT CONVERT(CHAR(2), A) + B", "SELECT substr((A) || printf('%2s', ''), 1, 2) || B"},
        {"SELECT A + 1, B + C", "SELECT A + 1, B + C"},
        {"SELECT A * 2 + 1E+3", "SELECT A * 2 + 1E+3"},
        // TOP
        {"SELECT TOP 5 A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A LIMIT 5"},
        {"SELECT DISTINCT TOP (2) A FROM T", "SELECT DISTINCT A FROM T LIMIT 2"},
        {"SELECT A FROM T WHERE B IN (SELECT TOP 1 B FROM U)", "SELECT A FROM T WHERE B IN (SELECT B FROM U LIMIT 1)"},
        {"SELECT TOP 1 A FROM T UNION SELECT B FROM U",
         "SELECT * FROM (SELECT A FROM T LIMIT 1) UNION SELECT B FROM U"},
        {"SELECT TOP 1 A FROM T; SELECT B FROM U", "SELECT A FROM T LIMIT 1; SELECT B FROM U"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tsql);
        EXPECT_EQ(TranslateSql(c.tsql, "DEMO"), c.sqlite);
    }
}

// With an empty catalog, every database qualifier is dropped, so OTHER..T reads T of the
// connection's own file.
TEST(SqlDialect, AnyQualifierIsTheOwnDatabaseWhenTheConnectionNamesNone) {
    EXPECT_EQ(TranslateSql("SELECT * FROM OTHER..T", ""), "SELECT * FROM T");
}

TEST(SqlDialect, RefusesWhatItCannotTranslate) {
    // These are refused: unclosed quotes, brackets or comments, unbalanced parentheses, a bare $$,
    // wrong argument counts, unsupported CONVERT types or styles, a non-numeric length, and TOP
    // with PERCENT, WITH TIES or no count.
    const char* const statements[] = {
        "SELECT 'open",
        "SELECT [open",
        "SELECT 1 /* open",
        "SELECT (1",
        "SELECT 1)",
        "SELECT * FROM $$",
        "SELECT ISNULL(A)",
        "SELECT GETDATE(1)",
        "SELECT CONVERT(DATETIME, A)",
        "SELECT CONVERT(CHAR(8), A, 999)",
        "SELECT CONVERT(INT, A, 112)",
        "SELECT CONVERT(CHAR(X), A)",
        "SELECT TOP 10 PERCENT A FROM T",
        "SELECT TOP 1 WITH TIES A FROM T",
        "SELECT TOP A FROM T",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        try {
            TranslateSql(sql, "DEMO");
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            // The error carries the original T-SQL text, not a partial translation.
            EXPECT_EQ(e.Statement(), sql);
        }
    }
}

TEST(SqlDialect, DeepNestingIsRefusedNotOverflowed) {
    // 100000 nested parentheses must end in EDatabaseError rather than exhaust the stack. 50
    // levels still translate, and the + inside them becomes || because 'a' is text.
    const std::string deep = "SELECT " + std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_THROW(TranslateSql(deep, ""), EDatabaseError);
    const std::string fine = "SELECT " + std::string(50, '(') + "'a' + 1" + std::string(50, ')');
    EXPECT_EQ(TranslateSql(fine, ""), "SELECT " + std::string(50, '(') + "'a' || 1" + std::string(50, ')'));
}

TEST(SqlDialect, ListsParametersOnceInOrderOutsideLiterals) {
    // Names are listed by first appearance and compared without regard to case, so :b and :A add
    // nothing. ':X' in quotes, :Y in a comment and the ::TEXT cast are not parameters.
    EXPECT_EQ(SqlParameterNames("SELECT :B, ':X', :a -- :Y\n WHERE C = :b AND D = :A::TEXT"),
              (std::vector<std::string>{"B", "a"}));
}

TEST(SqlDialect, RecognisesASingleSelect) {
    const std::pair<const char*, bool> cases[] = {
        {"SELECT 1", true},
        {" select A FROM T ; ", true},
        {"/* note */ SELECT ';' FROM T", true},
        {"SELECT 1; SELECT 2", false},
        {"SELECT 1; DELETE FROM T", false},
        {"DELETE FROM T", false},
        {"WITH X AS (SELECT 1) DELETE FROM T", false},
        {"PRAGMA writable_schema = ON", false},
        {"", false},
        {";", false},
        {"SELECT '", false},
        {"!'", false},
    };
    for (const auto& [sql, single] : cases) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(IsSingleSelect(sql), single);
    }
}

}  // namespace
