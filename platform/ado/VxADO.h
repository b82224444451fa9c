#pragma once
// The ADO stand-in: TVxADOConnection opens a SQLite database named by a
// connection string (ConnectionString.h); TVxADOQuery runs parameterised SQL
// on it. SQL texts are written in T-SQL and pass through the dialect layer
// (SqlDialect.h) before SQLite sees them.
//
//   TVxADOConnection ado("Provider=SQLite;Data Source=/srv/DEMO.db;Initial Catalog=DEMO");
//   ado.Open();
//   TVxADOQuery q(&ado);
//   q.SetSQL("SELECT MB002 FROM $$ADMMB WHERE MB001 = :MB001");
//   q.Parameters().ParamByName("MB001").Value = "TRQB58";
//   for (q.Open(); !q.Eof(); q.Next()) use(q.FieldByName("MB002").AsString());
//
// Values cross as rtl::Variant: integers as Integer (a value beyond 32 bits as
// Double), reals as Double, texts as String, binary data as AnsiString, NULL as
// Null. Dates are stored as text "yyyy-mm-dd hh:nn:ss.zzz": GETDATE() gives
// that text, a Date parameter is bound as it, and TField::AsDateTime reads it.
//
// Every failure is an EDatabaseError with SQLite's message and the statement.
//
// Locks: a statement waits up to the connection string's Busy Timeout for a
// lock another connection holds (SQLite's busy handler). A statement that
// runs on its own, or the COMMIT of a transaction, that still finds the
// database busy before that time has passed (SQLite answers some conflicts at
// once, without waiting) is tried again after a short pause.

#include "platform/ado/ConnectionString.h"
#include "platform/ado/DatabaseError.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace ado {

class TVxADOConnection {
public:
    TVxADOConnection() = default;
    explicit TVxADOConnection(std::string connectionString);
    ~TVxADOConnection();
    TVxADOConnection(const TVxADOConnection&) = delete;
    TVxADOConnection& operator=(const TVxADOConnection&) = delete;

    const std::string& ConnectionString() const { return connectionString_; }
    // Raises EDatabaseError while connected.
    void SetConnectionString(std::string text);

    bool Connected() const { return db_ != nullptr; }
    void SetConnected(bool connected) { connected ? Open() : Close(); }
    // Opens the database the connection string names; nothing when already open.
    void Open();
    // Closes the database; an open transaction is rolled back.
    void Close();

    // The database's name for qualifiers (the connection string's Initial Catalog).
    const std::string& Catalog() const { return settings_.InitialCatalog; }
    // The T-SQL text in the dialect this connection runs.
    std::string Translate(std::string_view tsql) const;

    // Runs every statement of the text in turn and returns the number of rows
    // the last one changed. A failing statement stops the rest.
    int ExecSQL(std::string_view sql);

    // BEGIN IMMEDIATE: the transaction holds the write lock from its start.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    // Rolls back the open transaction, if there is one, and raises nothing:
    // for a path that is failing already, whose error must stay the one seen.
    void AbandonTrans() noexcept;
    bool InTransaction() const;

    // Milliseconds a statement waits for another connection's lock.
    int BusyTimeout() const { return settings_.BusyTimeout; }

    // The open database; raises EDatabaseError when the connection is closed.
    sqlite3* Handle() const;

private:
    void ApplySettings();

    std::string connectionString_;
    TConnectionSettings settings_;
    sqlite3* db_ = nullptr;
};

// A transaction for the length of a scope: begun when made (BeginTrans),
// kept by Commit, rolled back when the scope is left without it. That
// rollback raises nothing, so the error that leaves the scope is the one the
// caller sees, also when the failing statement has ended the transaction
// itself (SQLite does so on a full disk or an I/O error).
//
//   ado::TTransaction transaction(db);
//   ...statements...
//   transaction.Commit();
class TTransaction {
public:
    explicit TTransaction(TVxADOConnection& connection);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void Commit();

private:
    TVxADOConnection& connection_;
    bool open_ = true;
};

// Fault injection for tests: the hook is called with every connection of the
// process once it has opened (e.g. to set PRAGMA max_page_count and so
// simulate a full disk); a hook that raises fails the open. An empty hook
// removes it.
using TConnectionOpenedHook = std::function<void(TVxADOConnection&)>;
void SetConnectionOpenedHook(TConnectionOpenedHook hook);

struct TParameter {
    std::string Name;   // without the colon
    rtl::Variant Value; // empty until set: running the statement then fails
};

// The ":NAME" parameters of a query's SQL text, in order of first appearance.
class TParameters {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParameter& Items(int index);
    // Without regard to case; raises EDatabaseError for an unknown name.
    TParameter& ParamByName(std::string_view name);
    TParameter* FindParam(std::string_view name);
    const TParameter* FindParam(std::string_view name) const;

    // Takes the names of a new SQL text; values of names that stay are kept.
    void Refresh(const std::vector<std::string>& names);

private:
    std::vector<TParameter> items_;
};

class TVxADOQuery;

// One column of a query's result, read at the query's current record.
class TField {
public:
    const std::string& FieldName() const { return name_; }
    int Index() const { return index_; }

    // The value at the current record; Null when there is none (Eof).
    rtl::Variant Value() const;
    bool IsNull() const { return Value().IsNull(); }
    // "" for Null.
    std::string AsString() const;
    // 0 for Null; a text that is not a number raises rtl::EVariantError.
    int AsInteger() const;
    double AsFloat() const;
    // A text "yyyy-mm-dd", optionally with " hh:nn", ":ss" and ".zzz" (or "T"
    // instead of the blank), or a number of days. Null gives 0; anything else
    // raises rtl::EConvertError.
    rtl::TDateTime AsDateTime() const;

private:
    friend class TVxADOQuery;
    TField(const TVxADOQuery& query, int index, std::string name)
        : query_(&query), index_(index), name_(std::move(name)) {}

    const TVxADOQuery* query_;
    int index_;
    std::string name_;
};

class TVxADOQuery {
public:
    explicit TVxADOQuery(TVxADOConnection* connection = nullptr) : connection_(connection) {}
    TVxADOQuery(const TVxADOQuery&) = delete;
    TVxADOQuery& operator=(const TVxADOQuery&) = delete;

    TVxADOConnection* Connection() const { return connection_; }
    // Closes the query first.
    void SetConnection(TVxADOConnection* connection);

    const std::string& SQL() const { return sql_; }
    // Closes the query and takes the parameters of the new text.
    void SetSQL(std::string text);
    TParameters& Parameters() { return parameters_; }

    // Runs the text, which must be one statement that returns rows, and
    // keeps every row; the first record becomes current. Opens the
    // connection when it is closed.
    void Open();
    void Close();
    bool Active() const { return active_; }
    void SetActive(bool active) { active ? Open() : Close(); }

    // Runs every statement of the text (rows they return are dropped) and
    // returns the number of rows the last one changed.
    int ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    // Navigation over the kept rows.
    bool Eof() const { return !active_ || current_ >= rows_.size(); }
    bool Bof() const { return !active_ || current_ == 0; }
    void First() { current_ = 0; }
    void Next();
    int RecordCount() const { return static_cast<int>(rows_.size()); }
    // 1-based number of the current record; 0 when there is none.
    int RecNo() const { return Eof() ? 0 : static_cast<int>(current_) + 1; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // Raises EDatabaseError for an index out of range.
    TField& Fields(int index);
    // Without regard to case; raises EDatabaseError for an unknown name.
    TField& FieldByName(std::string_view name);
    TField* FindField(std::string_view name);

private:
    friend class TField;
    const rtl::Variant& CurrentValue(int index) const;
    TVxADOConnection& OpenConnection();

    TVxADOConnection* connection_;
    std::string sql_;
    TParameters parameters_;
    bool active_ = false;
    std::vector<TField> fields_;
    std::vector<std::vector<rtl::Variant>> rows_;
    std::size_t current_ = 0;
    int rowsAffected_ = 0;
};

// Runs one read-only SELECT and answers its rows as an array [0..n-1] of row
// arrays [0..m-1] (an array without elements when nothing is found). With
// `columns`, each row holds those columns in that order (names without regard
// to case); without, every column of the select. Anything but a single SELECT
// is refused with EDatabaseError, before SQLite sees it and again when SQLite
// does not find the statement read-only. `parameters` give the values of the
// text's ":NAME" parameters.
using TParameterValues = std::vector<std::pair<std::string, rtl::Variant>>;
rtl::Variant SelectRows(TVxADOConnection& connection, std::string_view sql, const TParameterValues& parameters = {},
                        const std::vector<std::string>& columns = {});

}  // namespace ado
