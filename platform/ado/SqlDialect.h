#pragma once
// The T-SQL dialect layer: the SQL texts of the module and the shell are
// written for the company's SQL Server database; this rewrites them, token by
// token (never inside literals, quoted names or comments), into SQLite's
// dialect:
//
//   $$TABLE, DB..TABLE, DB.dbo.TABLE  TABLE when DB is the connection's own
//                                     database (or the connection names none),
//                                     else DB.TABLE (an attached database)
//   dbo.TABLE                         TABLE
//   N'text'                           'text'
//   GETDATE()                         the local date and time as text
//                                     "yyyy-mm-dd hh:nn:ss.zzz"
//   ISNULL(a, b)                      IFNULL(a, b)
//   CONVERT(CHAR(n), x)               x as text, padded with blanks or cut to n
//   CONVERT(VARCHAR(n), x)            x as text, cut to n (NCHAR, NVARCHAR alike;
//                                     without n, 30 characters)
//   CONVERT(CHAR(n), d, style)        the date d formatted by the style: 8/108
//                                     hh:nn:ss, 23 yyyy-mm-dd, 102 yyyy.mm.dd,
//                                     111 yyyy/mm/dd, 112 yyyymmdd, 20/120
//                                     yyyy-mm-dd hh:nn:ss, 21/121 and 126 with
//                                     milliseconds (126 with "T")
//   CONVERT(INT, x)                   x as integer (also BIGINT, SMALLINT, TINYINT)
//   a + 'b' + c                       a || 'b' || c: a chain of "+" becomes
//                                     concatenation when one of its operands is
//                                     visibly text (a literal, a text function
//                                     such as RTRIM or UPPER, a converted text)
//   SELECT [DISTINCT] TOP n ...       SELECT ... LIMIT n (a member of a UNION
//                                     becomes a sub-select of its own)
//
// Everything else passes unchanged. A construct the layer cannot translate
// (an unknown CONVERT type or style, TOP with PERCENT or WITH TIES) raises
// EDatabaseError naming the statement.

#include <string>
#include <string_view>
#include <vector>

namespace ado {

// The text in SQLite's dialect. `ownCatalog` is the name of the connection's
// own database; qualifiers naming it disappear.
std::string TranslateSql(std::string_view tsql, std::string_view ownCatalog);

// The names of the text's ":NAME" parameters, without the colon, in order of
// first appearance; a name used twice is listed once (names compare without
// regard to case).
std::vector<std::string> SqlParameterNames(std::string_view sql);

// True when the text is exactly one SELECT statement: it starts with SELECT
// and holds no ";" except one at its end. Text that cannot be read as SQL
// (an unterminated literal, say) is not.
bool IsSingleSelect(std::string_view sql);

}  // namespace ado
