/*
 * Writes the end notice of a request into its company database. SendEndNotice opens the database
 * the request names and, inside one transaction, takes the next notice number for the day and
 * inserts the ADMTC row. It commits and then returns that number. NextNoticeNumber takes the
 * highest number the day has in ADMTC or ADMTD, so both tables share one sequence.
 */
#include "suite/appserver/jobs/Notice.h"

#include "platform/ado/VxADO.h"
#include "suite/appserver/jobs/RequestStore.h"
#include "suite/data/Databases.h"

namespace jobs {
namespace {

// The next task message number of the day "YYYYMMDD".
std::string NextNoticeNumber(ado::TVxADOConnection& company, const std::string& day) {
    // Each table gives its own maximum for the day's stamps (day followed by "%"), and the outer
    // MAX picks the higher of the two.
    const rtl::Variant rows = ado::SelectRows(
        company,
        "SELECT MAX(N) FROM (SELECT MAX(TC001) N FROM ADMTC WHERE TC004 LIKE :DAY "
        "UNION SELECT MAX(TD001) N FROM ADMTD WHERE TD004 LIKE :DAY) B",
        {{"DAY", day + "%"}});
    const std::string highest = rtl::VarToStr(rows[0][0]);
    // The first notice of a day gets the day followed by 000001.
    if (highest.empty()) return day + "000001";
    // The text is raised as a number, so YYYYMMDD000041 becomes YYYYMMDD000042; a value that is
    // not a number makes stoll throw, and SendEndNotice passes that on.
    return std::to_string(std::stoll(highest) + 1);
}

std::string Subject(const TRequest& request, std::string_view number, bool succeeded) {
    return "Request " + std::string(number) + " (" + request.environment.programId + ") " +
           (succeeded ? "ended" : "failed");
}

}  // namespace

std::string SendEndNotice(const TRequest& request, std::string_view number, bool succeeded, std::string_view message,
                          rtl::TDateTime now) {
    const TRequestEnvironment& env = request.environment;
    ado::TVxADOConnection company(suite::DatabaseConnectionString(env.database));
    company.Open();
    // The same stamp fills TC004 and CREATE_DATE, and its first eight characters are taken as the
    // day.
    const std::string stamp = TimeStamp(now);
    ado::TTransaction transaction(company);
    // The number is read inside the same transaction as the insert that uses it.
    const std::string notice = NextNoticeNumber(company, stamp.substr(0, 8));
    ado::TVxADOQuery insert(&company);
    insert.SetSQL("INSERT INTO ADMTC (TC001, TC002, TC003, TC004, TC005, TC006, TC007, TC008, TC009, COMPANY, CREATOR, "
                  "CREATE_DATE, FLAG) VALUES (:TC001, :TC002, :TC003, :TC004, 'N', :TC006, :TC007, :TC008, '4', "
                  ":COMPANY, :CREATOR, :CREATE_DATE, 1)");
    // TC005, TC009 and FLAG are fixed in the SQL; the other columns are bound by name below.
    const ado::TParameterValues values{{"TC001", notice},         {"TC002", env.user},
                                       {"TC003", env.receivers},  {"TC004", stamp},
                                       {"TC006", Subject(request, number, succeeded)},
                                       {"TC007", env.programId},  {"TC008", std::string(message)},
                                       {"COMPANY", env.company},  {"CREATOR", env.user},
                                       {"CREATE_DATE", stamp}};
    for (const auto& [name, value] : values) insert.Parameters().ParamByName(name).Value = value;
    insert.ExecSQL();
    transaction.Commit();
    return notice;
}

}  // namespace jobs
