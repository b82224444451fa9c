#include "platform/ado/VxADO.h"

#include "platform/ado/SqlDialect.h"
#include "platform/ado/SqlLexer.h"
#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace ado {
namespace {

// Guards openedHook, which SetConnectionOpenedHook may replace while other threads are opening
// connections.
std::mutex hookMutex;
TConnectionOpenedHook openedHook;

// Returns a copy, so the hook runs after the lock is released. A hook that itself calls
// SetConnectionOpenedHook therefore cannot deadlock.
TConnectionOpenedHook OpenedHook() {
    const std::lock_guard lock(hookMutex);
    return openedHook;
}

// The pauses between tries of a statement that found the database busy:
// short and scattered, so that waiting connections do not retry in step.
class TBusyRetry {
public:
    // The deadline is fixed at construction, and Step makes a new one for each call, so all
    // retries of one step share a single time budget.
    explicit TBusyRetry(int timeoutMs)
        : deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    // Pauses and answers true while the timeout has not passed.
    bool PauseBeforeRetry() {
        if (std::chrono::steady_clock::now() >= deadline_) return false;
        // Each thread seeds its own generator once, so threads draw their pauses without sharing
        // state.
        thread_local std::minstd_rand random(std::random_device{}());
        // The pause limit doubles with each try and is capped at 80 ms. Tries 0 to 4 allow 5, 10,
        // 20, 40 and 80 ms, and every later try allows 80; the actual pause is 1 to limit ms.
        const int limit = std::min(5 << std::min(tries_++, 4), 80);
        std::this_thread::sleep_for(std::chrono::milliseconds(1 + static_cast<int>(random() % static_cast<unsigned>(limit))));
        return true;
    }

private:
    std::chrono::steady_clock::time_point deadline_;
    int tries_ = 0;
};

// Extended codes keep the primary code in the low byte, so busy variants such as
// SQLITE_BUSY_SNAPSHOT match as well.
bool IsBusy(int rc) { return (rc & 0xFF) == SQLITE_BUSY; }

// SQLite's message, and for a lock that did not come free, how long was waited.
std::string FailureReason(sqlite3* db, int rc, int busyTimeoutMs) {
    std::string reason = sqlite3_errmsg(db);
    if (IsBusy(rc)) {
        reason += ": another connection held the lock longer than this one waits (" + std::to_string(busyTimeoutMs) + " ms)";
    }
    return reason;
}

std::string DateText(rtl::TDateTime value) {
    int year, month, day, hour, minute, second, msec;
    rtl::DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour, minute, second, msec);
    return text;
}

// Reads `count` digits at `pos` of the text into `value`.
bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
    // Fails before reading when the text is too short for all the digits.
    if (pos + count > text.size()) return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "yyyy-mm-dd", optionally followed by " hh:nn", ":ss" and a fraction of a second.
bool TryParseDateText(std::string_view text, rtl::TDateTime& result) {
    // The time parts start at 0, so a text with only a date gives midnight.
    int year, month, day, hour = 0, minute = 0, second = 0, msec = 0;
    if (!ReadDigits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !ReadDigits(text, 5, 2, month) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, day)) {
        return false;
    }
    std::size_t pos = 10;
    if (pos < text.size()) {
        // ReadDigits already ensures pos + 3 <= size, and the explicit check makes reading
        // text[pos + 3] stay inside the text.
        if ((text[pos] != ' ' && text[pos] != 'T') || !ReadDigits(text, pos + 1, 2, hour) || pos + 3 >= text.size() ||
            text[pos + 3] != ':' || !ReadDigits(text, pos + 4, 2, minute)) {
            return false;
        }
        pos += 6;
        if (pos < text.size()) {
            if (text[pos] != ':' || !ReadDigits(text, pos + 1, 2, second)) return false;
            pos += 3;
        }
        if (pos < text.size()) {
            // A trailing "." with no digits after it is rejected.
            if (text[pos] != '.' || pos + 1 == text.size()) return false;
            // Milliseconds from up to three digits; further digits must still be digits.
            const std::string_view fraction = text.substr(pos + 1);
            if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
            // Example: ".5" gives "500" and so 500 ms, while ".1234" is cut to "123".
            const std::string padded = (std::string(fraction) + "000").substr(0, 3);
            msec = std::stoi(padded);
        }
    }
    // Month, day and clock ranges are not checked here; the result of rtl::TryEncodeDateTime
    // decides.
    return rtl::TryEncodeDateTime(year, month, day, hour, minute, second, msec, result);
}

// One prepared statement; the first one of `sql` from `offset`, which moves
// past it, on a connection that waits `busyTimeoutMs` for locks.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, std::size_t& offset, int busyTimeoutMs)
        : db_(db), busyTimeoutMs_(busyTimeoutMs) {
        const char* tail = nullptr;
        const char* start = sql.data() + offset;
        // Only the text from offset onward is passed. SQLite compiles the first statement in it
        // and points tail just past that statement.
        const int rc = sqlite3_prepare_v2(db, start, static_cast<int>(sql.size() - offset), &stmt_, &tail);
        if (rc != SQLITE_OK) throw EDatabaseError(FailureReason(db, rc, busyTimeoutMs), sql);
        // Turns tail back into an absolute offset. When only blanks or comments remain, SQLite
        // leaves stmt_ null, which Empty reports.
        offset = static_cast<std::size_t>(tail - sql.data());
    }
    // Finalizing a null statement is a no-op in SQLite, so an Empty statement is destroyed without
    // harm.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Only blanks or comments were left.
    bool Empty() const { return stmt_ == nullptr; }
    bool ReadOnly() const { return sqlite3_stmt_readonly(stmt_) != 0; }
    std::string Text() const { return sqlite3_sql(stmt_); }

    void Bind(const TParameters& parameters) {
        // SQLite numbers parameters from 1.
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt_); ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt_, i);
            // A positional "?" parameter has no name.
            if (!name) Fail("Parameters must be named, as :NAME");
            // Skips the prefix character; the lookup ignores case.
            const TParameter* parameter = parameters.FindParam(name + 1);
            // Only ':' names are accepted; a name with another prefix is refused even when a
            // parameter of that name exists.
            if (!parameter || name[0] != ':') Fail(std::string("Parameter '") + name + "' is not defined");
            BindValue(i, *parameter);
        }
    }

    // Runs to the next row: true when there is one, false when done. A
    // statement that finds the database busy before its first row is tried
    // again when that is safe: it ran on its own (its work was undone
    // whole) or it is the COMMIT, which leaves the transaction open.
    bool Step() {
        TBusyRetry retry(busyTimeoutMs_);
        for (;;) {
            // Read before stepping: a nonzero value means no transaction was open, so a failure
            // undid this statement's work on its own.
            const bool alone = sqlite3_get_autocommit(db_) != 0;
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_ROW) {
                stepped_ = true;
                return true;
            }
            if (rc == SQLITE_DONE) return false;
            // A retry needs all four conditions: the failure is busy, no row has been returned
            // yet, it is safe to repeat, and time remains. Otherwise the error is thrown.
            if (!IsBusy(rc) || stepped_ || !(alone || EndsTransaction()) || !retry.PauseBeforeRetry()) {
                Fail(FailureReason(db_, rc, busyTimeoutMs_));
            }
            // The statement must be reset before it can be stepped again after a failure.
            sqlite3_reset(stmt_);
        }
    }

    int ColumnCount() const { return sqlite3_column_count(stmt_); }
    std::string ColumnName(int index) const { return sqlite3_column_name(stmt_, index); }

    rtl::Variant Column(int index) const {
        switch (sqlite3_column_type(stmt_, index)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 value = sqlite3_column_int64(stmt_, index);
                // An integer outside int, such as 3000000000, becomes a Double.
                if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
                    return rtl::Variant(static_cast<int>(value));
                }
                return rtl::Variant(static_cast<double>(value));
            }
            case SQLITE_FLOAT: return rtl::Variant(sqlite3_column_double(stmt_, index));
            case SQLITE_TEXT: return rtl::Variant(Bytes(index));
            case SQLITE_BLOB: return rtl::Variant::Ansi(Bytes(index));
            default: return rtl::Variant::Null();
        }
    }

private:
    // Names the single prepared statement rather than the whole text it came from.
    [[noreturn]] void Fail(const std::string& reason) const { throw EDatabaseError(reason, Text()); }

    bool EndsTransaction() const {
        // Trimming and upper-casing make " commit" and "End" match too.
        const std::string text = rtl::UpperCase(rtl::Trim(Text()));
        return text.starts_with("COMMIT") || text.starts_with("END");
    }

    std::string Bytes(int index) const {
        // The blob or text pointer is fetched before sqlite3_column_bytes, the order SQLite needs
        // for the byte count to match that form.
        const void* data = sqlite3_column_type(stmt_, index) == SQLITE_BLOB ? sqlite3_column_blob(stmt_, index)
                                                                            : sqlite3_column_text(stmt_, index);
        return std::string(static_cast<const char*>(data), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
    }

    void BindText(int i, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the caller's string may be a
        // temporary such as the result of DateText.
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

    void BindValue(int i, const TParameter& parameter) {
        const rtl::Variant& v = parameter.Value;
        switch (v.Type()) {
            // Fail throws, so this case never falls into the next one.
            case rtl::varEmpty: Fail("No value given for parameter '" + parameter.Name + "'");
            case rtl::varNull: sqlite3_bind_null(stmt_, i); return;
            case rtl::varBoolean: sqlite3_bind_int(stmt_, i, v.AsBoolean() ? 1 : 0); return;
            case rtl::varByte:
            case rtl::varSmallint:
            case rtl::varInteger: sqlite3_bind_int64(stmt_, i, v.AsInteger()); return;
            case rtl::varDouble: sqlite3_bind_double(stmt_, i, v.AsDouble()); return;
            // Dates are bound as text in the form TryParseDateText reads back.
            case rtl::varDate: BindText(i, DateText(v.AsDate())); return;
            case rtl::varOleStr:
            case rtl::varString: BindText(i, v.AsString()); return;
            default: Fail("Parameter '" + parameter.Name + "' cannot take a value of type " + rtl::Variant::TypeName(v.Type()));
        }
    }

    sqlite3* db_;
    int busyTimeoutMs_;
    sqlite3_stmt* stmt_ = nullptr;
    bool stepped_ = false;
};

// Whether only blanks and comments are left of the text from `offset`.
bool OnlySpaceLeft(const std::string& sql, std::size_t offset) {
    // Tokenizing, rather than only skipping blanks, lets trailing comments also count as empty.
    const std::vector<SqlToken> rest = TokenizeSql(std::string_view(sql).substr(offset));
    return std::all_of(rest.begin(), rest.end(), [](const SqlToken& t) { return t.kind == TokenKind::Space; });
}

// Runs every statement of the (translated) text; the rows changed by the last one.
int RunStatements(sqlite3* db, int busyTimeoutMs, const std::string& sql, const TParameters& parameters) {
    // Stays 0 when the text holds no statement.
    int changed = 0;
    for (std::size_t offset = 0;;) {
        // The constructor moves offset past this statement, and an Empty statement ends the loop.
        Statement statement(db, sql, offset, busyTimeoutMs);
        if (statement.Empty()) return changed;
        statement.Bind(parameters);
        // Any rows are stepped through and discarded.
        while (statement.Step()) {
        }
        // sqlite3_changes still reports the last write after a SELECT, so read-only statements
        // count as 0.
        changed = statement.ReadOnly() ? 0 : sqlite3_changes(db);
    }
}

// The first column of the first row of a statement of SQLite's own, as text.
std::string FirstValue(sqlite3* db, int busyTimeoutMs, const std::string& sql) {
    std::size_t offset = 0;
    Statement statement(db, sql, offset, busyTimeoutMs);
    // Gives "" when there is no statement or no row.
    return !statement.Empty() && statement.Step() ? rtl::VarToStr(statement.Column(0)) : std::string();
}

int OpenFlags(TOpenMode mode) {
    switch (mode) {
        case TOpenMode::Read: return SQLITE_OPEN_READONLY;
        case TOpenMode::ReadWriteCreate: return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        case TOpenMode::ReadWrite: break;
    }
    return SQLITE_OPEN_READWRITE;
}

}  // namespace

// ---- TVxADOConnection -------------------------------------------------------

TVxADOConnection::TVxADOConnection(std::string connectionString) : connectionString_(std::move(connectionString)) {}

TVxADOConnection::~TVxADOConnection() { Close(); }

void TVxADOConnection::SetConnectionString(std::string text) {
    // Settings are read only in Open, so a change while open would not match the database in use.
    if (db_) throw EDatabaseError("The connection string cannot change while the connection is open");
    connectionString_ = std::move(text);
}

void TVxADOConnection::Open() {
    if (db_) return;
    settings_ = ReadConnectionSettings(connectionString_);
    const std::string path = os::NativePath(settings_.DataSource);
    // sqlite3_open_v2 can return a handle even when it fails; its message is then read from that
    // handle.
    const int rc = sqlite3_open_v2(path.c_str(), &db_, OpenFlags(settings_.Mode), nullptr);
    try {
        // db_ can be null when no handle was allocated, so the message comes from the code
        // instead.
        if (rc != SQLITE_OK) throw EDatabaseError(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        ApplySettings();
        if (const TConnectionOpenedHook hook = OpenedHook()) hook(*this);
    } catch (const EDatabaseError& e) {
        // Both handlers close the handle and clear db_, so a failed Open leaves Connected false.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EDatabaseError("Cannot open the database \"" + settings_.DataSource + "\": " + e.Reason());
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

// The busy timeout; a touch of the schema, so that a file that is not a
// database fails here rather than at the first query (SQLite reads the file
// lazily); then the journal settings.
void TVxADOConnection::ApplySettings() {
    sqlite3_busy_timeout(db_, settings_.BusyTimeout);
    // The result is discarded; only the failure matters.
    FirstValue(db_, settings_.BusyTimeout, "SELECT count(*) FROM sqlite_master");
    if (!settings_.JournalMode.empty() && settings_.Mode != TOpenMode::Read) {
        const std::string mode = FirstValue(db_, settings_.BusyTimeout, "PRAGMA journal_mode = " + settings_.JournalMode);
        if (!rtl::SameText(mode, settings_.JournalMode))
            throw EDatabaseError("the journal mode " + settings_.JournalMode + " cannot be set; it stays " + mode);
    }
    if (!settings_.Synchronous.empty()) FirstValue(db_, settings_.BusyTimeout, "PRAGMA synchronous = " + settings_.Synchronous);
}

void TVxADOConnection::Close() {
    if (!db_) return;
    // Rolls back an open transaction before the handle is released.
    AbandonTrans();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string TVxADOConnection::Translate(std::string_view tsql) const { return TranslateSql(tsql, Catalog()); }

int TVxADOConnection::ExecSQL(std::string_view sql) {
    Open();
    // No parameters are passed, so a ":NAME" in the text fails in Bind as not defined.
    return RunStatements(db_, BusyTimeout(), Translate(sql), TParameters());
}

// IMMEDIATE takes the write lock at BEGIN, so a later write in the transaction does not meet a
// busy lock.
void TVxADOConnection::BeginTrans() { ExecSQL("BEGIN IMMEDIATE"); }
void TVxADOConnection::CommitTrans() { ExecSQL("COMMIT"); }
void TVxADOConnection::RollbackTrans() { ExecSQL("ROLLBACK"); }
// SQLite's autocommit flag is zero exactly while a transaction is open.
bool TVxADOConnection::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

void TVxADOConnection::AbandonTrans() noexcept {
    // The result of the rollback is ignored, which keeps this noexcept.
    if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// ---- TTransaction -----------------------------------------------------------

TTransaction::TTransaction(TVxADOConnection& connection) : connection_(connection) { connection_.BeginTrans(); }

TTransaction::~TTransaction() {
    // open_ is still true if COMMIT threw, so a failed commit is rolled back here.
    if (open_) connection_.AbandonTrans();
}

void TTransaction::Commit() {
    connection_.CommitTrans();
    // Cleared only after CommitTrans returns without throwing.
    open_ = false;
}

void SetConnectionOpenedHook(TConnectionOpenedHook hook) {
    const std::lock_guard lock(hookMutex);
    openedHook = std::move(hook);
}

sqlite3* TVxADOConnection::Handle() const {
    if (!db_) throw EDatabaseError("The connection is not open");
    return db_;
}

// ---- TParameters ------------------------------------------------------------

TParameter& TParameters::Items(int index) {
    if (index < 0 || index >= Count()) throw EDatabaseError("Parameter index " + std::to_string(index) + " out of range");
    return items_[static_cast<std::size_t>(index)];
}

TParameter& TParameters::ParamByName(std::string_view name) {
    if (TParameter* parameter = FindParam(name)) return *parameter;
    throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

TParameter* TParameters::FindParam(std::string_view name) {
    // Delegates to the const lookup; the const_cast is sound because *this is not const here.
    return const_cast<TParameter*>(std::as_const(*this).FindParam(name));
}

const TParameter* TParameters::FindParam(std::string_view name) const {
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const TParameter& p) { return rtl::SameText(p.Name, name); });
    return found == items_.end() ? nullptr : &*found;
}

// Example: with old names A and B and new names B and C, B keeps its value, C is empty and A is
// dropped. The order follows names.
void TParameters::Refresh(const std::vector<std::string>& names) {
    std::vector<TParameter> items;
    for (const std::string& name : names) {
        const TParameter* old = FindParam(name);
        items.push_back({name, old ? old->Value : rtl::Variant()});
    }
    items_ = std::move(items);
}

// ---- TField -----------------------------------------------------------------

rtl::Variant TField::Value() const { return query_->CurrentValue(index_); }

std::string TField::AsString() const { return rtl::VarToStr(Value()); }

int TField::AsInteger() const {
    const rtl::Variant v = Value();
    // Null gives 0.
    return v.IsNull() ? 0 : v.AsInteger();
}

double TField::AsFloat() const {
    const rtl::Variant v = Value();
    return v.IsNull() ? 0.0 : v.AsDouble();
}

rtl::TDateTime TField::AsDateTime() const {
    const rtl::Variant v = Value();
    // Null gives a default TDateTime.
    if (v.IsNull()) return rtl::TDateTime();
    // A number is taken as a count of days.
    if (v.IsNumeric()) return rtl::TDateTime(v.AsDouble());
    rtl::TDateTime result;
    if (!TryParseDateText(v.AsString(), result)) {
        throw rtl::EConvertError("'" + v.AsString() + "' of field " + name_ + " is not a valid date");
    }
    return result;
}

// ---- TVxADOQuery ------------------------------------------------------------

void TVxADOQuery::SetConnection(TVxADOConnection* connection) {
    // Drops the kept rows before the query points at another connection.
    Close();
    connection_ = connection;
}

void TVxADOQuery::SetSQL(std::string text) {
    Close();
    // The parameter names come from the untranslated text.
    parameters_.Refresh(SqlParameterNames(text));
    sql_ = std::move(text);
}

TVxADOConnection& TVxADOQuery::OpenConnection() {
    if (!connection_) throw EDatabaseError("The query has no connection", sql_);
    connection_->Open();
    return *connection_;
}

void TVxADOQuery::Open() {
    // Clears any earlier result, so a throw in any later step leaves the query inactive and empty.
    Close();
    TVxADOConnection& connection = OpenConnection();
    const std::string sql = connection.Translate(sql_);
    std::size_t offset = 0;
    Statement statement(connection.Handle(), sql, offset, connection.BusyTimeout());
    if (statement.Empty()) throw EDatabaseError("The query has no statement", sql_);
    // Checks the text after the prepared statement, so a second statement is refused before
    // anything runs.
    if (!OnlySpaceLeft(sql, offset)) throw EDatabaseError("A query opens a single statement; run several with ExecSQL", sql_);
    // A statement with no result columns, such as an INSERT, is refused here.
    if (statement.ColumnCount() == 0) throw EDatabaseError("The statement returns no rows; run it with ExecSQL", sql_);
    statement.Bind(parameters_);
    std::vector<std::vector<rtl::Variant>> rows;
    // All rows are read before the fields are made, so a failing step leaves the query closed.
    while (statement.Step()) {
        std::vector<rtl::Variant> row;
        for (int c = 0; c < statement.ColumnCount(); ++c) row.push_back(statement.Column(c));
        rows.push_back(std::move(row));
    }
    // Each TField holds a pointer to this query, which cannot be copied, so that pointer stays
    // valid.
    for (int c = 0; c < statement.ColumnCount(); ++c) fields_.push_back(TField(*this, c, statement.ColumnName(c)));
    rows_ = std::move(rows);
    current_ = 0;
    active_ = true;
}

void TVxADOQuery::Close() {
    active_ = false;
    fields_.clear();
    rows_.clear();
    current_ = 0;
}

int TVxADOQuery::ExecSQL() {
    Close();
    TVxADOConnection& connection = OpenConnection();
    rowsAffected_ = RunStatements(connection.Handle(), connection.BusyTimeout(), connection.Translate(sql_), parameters_);
    return rowsAffected_;
}

void TVxADOQuery::Next() {
    // Stops at Eof, so current_ never passes the row count.
    if (!Eof()) ++current_;
}

TField& TVxADOQuery::Fields(int index) {
    if (index < 0 || index >= FieldCount()) throw EDatabaseError("Field index " + std::to_string(index) + " out of range", sql_);
    return fields_[static_cast<std::size_t>(index)];
}

TField& TVxADOQuery::FieldByName(std::string_view name) {
    if (TField* field = FindField(name)) return *field;
    throw EDatabaseError("Field '" + std::string(name) + "' not found", sql_);
}

TField* TVxADOQuery::FindField(std::string_view name) {
    const auto found = std::find_if(fields_.begin(), fields_.end(), [&](const TField& f) { return rtl::SameText(f.FieldName(), name); });
    return found == fields_.end() ? nullptr : &*found;
}

const rtl::Variant& TVxADOQuery::CurrentValue(int index) const {
    // A static Null gives the returned reference an object that outlives the call.
    static const rtl::Variant null = rtl::Variant::Null();
    if (Eof()) return null;
    // at() throws std::out_of_range for a column index outside the row.
    return rows_[current_].at(static_cast<std::size_t>(index));
}

// ---- SelectRows ---------------------------------------------------------------

namespace {

[[noreturn]] void RefuseStatement(std::string_view sql) {
    throw EDatabaseError("Only a single SELECT statement may run here", std::string(sql));
}

// The positions of the named columns in the statement's result.
std::vector<int> ColumnIndexes(const Statement& statement, const std::vector<std::string>& columns) {
    std::vector<int> indexes;
    // Runs only when columns is empty, adding every column in order.
    for (int c = 0; columns.empty() && c < statement.ColumnCount(); ++c) indexes.push_back(c);
    for (const std::string& name : columns) {
        int c = 0;
        while (c < statement.ColumnCount() && !rtl::SameText(statement.ColumnName(c), name)) ++c;
        if (c == statement.ColumnCount()) throw EDatabaseError("Column '" + name + "' is not in the result", statement.Text());
        indexes.push_back(c);
    }
    return indexes;
}

}  // namespace

rtl::Variant SelectRows(TVxADOConnection& connection, std::string_view sql, const TParameterValues& parameters,
                        const std::vector<std::string>& columns) {
    // The first check runs on the untranslated text before SQLite sees it.
    if (!IsSingleSelect(sql)) RefuseStatement(sql);
    TParameters values;
    values.Refresh(SqlParameterNames(sql));
    // ParamByName throws for a given name that does not appear in the text.
    for (const auto& [name, value] : parameters) values.ParamByName(name).Value = value;

    connection.Open();
    const std::string translated = connection.Translate(sql);
    std::size_t offset = 0;
    Statement statement(connection.Handle(), translated, offset, connection.BusyTimeout());
    // Second check: SQLite must also find the prepared statement read-only, with nothing after it
    // but blanks and comments.
    if (statement.Empty() || !statement.ReadOnly() || !OnlySpaceLeft(translated, offset)) RefuseStatement(sql);
    statement.Bind(values);
    // Column names are resolved before stepping, so an unknown name fails before any row is read.
    const std::vector<int> indexes = ColumnIndexes(statement, columns);
    std::vector<rtl::Variant> rows;
    while (statement.Step()) {
        std::vector<rtl::Variant> row;
        for (int c : indexes) row.push_back(statement.Column(c));
        // Each row becomes an array holding the chosen columns in the requested order.
        rows.push_back(rtl::Variant::ArrayOf(std::move(row)));
    }
    return rtl::Variant::ArrayOf(std::move(rows));
}

}  // namespace ado
