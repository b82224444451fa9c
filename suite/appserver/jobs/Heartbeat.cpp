/*
 * Keeps one VXWORKER row per machine and reads them back. Beat creates the table when it is
 * missing, then tries an update keyed by the machine name and inserts only when no row changed,
 * both in one transaction. WorkerBeats returns every row, ordered by last beat, and LastBeat takes
 * the first of them. Times go in as TimeStamp text and come back through TimeStampToDateTime, and
 * the role is stored as its one-character enum value.
 */
#include "suite/appserver/jobs/Heartbeat.h"

#include "suite/appserver/jobs/RequestStore.h"

namespace jobs {
namespace {

// The same table as in the server database's script, for a database made before it.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS VXWORKER (WK001 VARCHAR(60) NOT NULL PRIMARY KEY, WK002 INTEGER NOT NULL, "
    "WK003 VARCHAR(1) NOT NULL, WK004 VARCHAR(17) NOT NULL, WK005 VARCHAR(17) NOT NULL)";

// Looks the table up in sqlite_master, so a database made before VXWORKER existed answers false
// here instead of failing in the select that follows.
bool HasTable(ado::TVxADOConnection& connection) {
    return ado::SelectRows(connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'VXWORKER'")[0][0]
               .AsInteger() > 0;
}

// Binds each value to its parameter by name and returns the row count from ExecSQL, which Beat
// uses to choose between update and insert.
int Execute(ado::TVxADOConnection& connection, const std::string& sql, const ado::TParameterValues& parameters) {
    ado::TVxADOQuery query(&connection);
    query.SetSQL(sql);
    for (const auto& [name, value] : parameters) query.Parameters().ParamByName(name).Value = value;
    return query.ExecSQL();
}

}  // namespace

void Beat(ado::TVxADOConnection& connection, const TWorkerBeat& beat) {
    if (!HasTable(connection)) connection.ExecSQL(kCreateTable);
    // The role is stored as the enum's underlying character, for example 'D' for Daemon;
    // WorkerBeats casts the first character back to the enum.
    const ado::TParameterValues values{{"MACHINE", beat.machine},
                                       {"PID", beat.processId},
                                       {"ROLE", std::string(1, static_cast<char>(beat.role))},
                                       {"STARTED", TimeStamp(beat.started)},
                                       {"BEAT", TimeStamp(beat.lastBeat)}};
    ado::TTransaction transaction(connection);
    const int changed = Execute(connection,
                                "UPDATE VXWORKER SET WK002 = :PID, WK003 = :ROLE, WK004 = :STARTED, WK005 = :BEAT "
                                "WHERE WK001 = :MACHINE",
                                values);
    // No row changed means this machine has no row yet, so it is inserted; WK001 is the key, so a
    // later process on the same machine overwrites that row.
    if (changed == 0) {
        Execute(connection,
                "INSERT INTO VXWORKER (WK001, WK002, WK003, WK004, WK005) VALUES (:MACHINE, :PID, :ROLE, :STARTED, :BEAT)",
                values);
    }
    transaction.Commit();
}

std::vector<TWorkerBeat> WorkerBeats(ado::TVxADOConnection& connection) {
    std::vector<TWorkerBeat> beats;
    // Without the table there are no beats, so LastBeat answers none.
    if (!HasTable(connection)) return beats;
    // Rows are sorted by beat, latest first, with ties broken by machine name.
    const rtl::Variant rows =
        ado::SelectRows(connection, "SELECT WK001, WK002, WK003, WK004, WK005 FROM VXWORKER ORDER BY WK005 DESC, WK001");
    for (const rtl::Variant& row : rows.Elements()) {
        beats.push_back({row[0].AsString(), row[1].AsInteger(), static_cast<TWorkerRole>(row[2].AsString().c_str()[0]),
                         TimeStampToDateTime(row[3].AsString()), TimeStampToDateTime(row[4].AsString())});
    }
    return beats;
}

std::optional<rtl::TDateTime> LastBeat(ado::TVxADOConnection& connection) {
    const std::vector<TWorkerBeat> beats = WorkerBeats(connection);
    if (beats.empty()) return std::nullopt;
    // The front row is the latest beat because of the ORDER BY in WorkerBeats.
    return beats.front().lastBeat;
}

}  // namespace jobs
