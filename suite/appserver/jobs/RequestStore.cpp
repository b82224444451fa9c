/*
 * Keeps requests and their logs in the server database through one open connection. Register
 * numbers a request and inserts it with its first log line in one transaction. The queue reads
 * numbers from DueRequests, claims one with ChangeState and ends it with Finish or Reschedule, and
 * every log line goes through AppendLine with a per-request sequence number. Times are stored as
 * 17-digit stamps and the request array as lowercase hex of its wire encoding; reading a row back
 * decodes both and raises ERequestError when either is malformed.
 */
#include "suite/appserver/jobs/RequestStore.h"

#include "platform/midas/WireProtocol.h"
#include "platform/rtl/StrUtils.h"
#include "support/Schedule.h"


namespace jobs {
namespace {

constexpr int kNumberDigits = 8;
constexpr char kHexDigits[] = "0123456789abcdef";

std::string StateText(TState state) { return std::string(1, static_cast<char>(state)); }

// Two lowercase hex digits per byte, high nibble first, so the stored form is twice as long as the
// encoded bytes.
std::string ToHex(std::string_view bytes) {
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        hex += kHexDigits[c >> 4];
        hex += kHexDigits[c & 0x0F];
    }
    return hex;
}

// Only lowercase digits are accepted, matching what ToHex writes; any other character, uppercase
// included, marks the stored request as damaged.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw ERequestError("the stored request is damaged");
}

std::string FromHex(std::string_view hex) {
    // An odd length cannot come from ToHex, which writes pairs.
    if (hex.size() % 2 != 0) throw ERequestError("the stored request is damaged");
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1]));
    return bytes;
}

int Digits(std::string_view stamp, std::size_t from, std::size_t count) {
    return rtl::StrToInt(stamp.substr(from, count));
}

// Indices follow Find's SELECT list column by column; a bad stamp or array in the row raises
// ERequestError.
TStoredRequest StoredRequestOf(const rtl::Variant& row) {
    TStoredRequest stored;
    stored.number = row[0].AsString();
    stored.origin = static_cast<TOrigin>(rtl::VarToStr(row[1]).c_str()[0]);
    stored.state = static_cast<TState>(rtl::VarToStr(row[2]).c_str()[0]);
    stored.planned = TimeStampToDateTime(rtl::VarToStr(row[3]));
    stored.runsDone = row[4].AsInteger();
    stored.message = rtl::VarToStr(row[5]);
    stored.array = DecodeRequestArray(rtl::VarToStr(row[6]));
    stored.registered = TimeStampToDateTime(rtl::VarToStr(row[7]));
    return stored;
}

std::vector<std::string> Numbers(const rtl::Variant& rows) {
    std::vector<std::string> numbers;
    for (const rtl::Variant& row : rows.Elements()) numbers.push_back(row[0].AsString());
    return numbers;
}

}  // namespace

std::string TimeStamp(rtl::TDateTime value) { return rtl::FormatDateTime("yyyymmddhhnnsszzz", value); }

rtl::TDateTime TimeStampToDateTime(std::string_view stamp) {
    rtl::TDateTime value;
    // Fields sit at fixed offsets: year 0-3, month 4-5, day 6-7, hour 8-9, minute 10-11, second
    // 12-13, milliseconds 14-16. The length check comes first, so fields are read only from a
    // 17-character stamp, and TryEncodeDateTime rejects out-of-range fields such as a month of 13.
    if (stamp.size() != 17 ||
        !rtl::TryEncodeDateTime(Digits(stamp, 0, 4), Digits(stamp, 4, 2), Digits(stamp, 6, 2), Digits(stamp, 8, 2),
                                Digits(stamp, 10, 2), Digits(stamp, 12, 2), Digits(stamp, 14, 3), value)) {
        throw ERequestError("\"" + std::string(stamp) + "\" is not a time stamp");
    }
    return value;
}

std::string SubRequestNumber(std::string_view number, int run) {
    // Run numbers wrap at 10000 and are padded to four digits, e.g. run 7 of request 00000012 is
    // 000000120007, and run 10003 gives the suffix 0003.
    const std::string digits = std::to_string(run % 10000);
    return std::string(number) + std::string(4 - digits.size(), '0') + digits;
}

std::string EncodeRequestArray(const rtl::Variant& array) {
    const std::string frame = midas::EncodeReply(midas::Reply::Answer(array));
    // Only the bytes after the frame header are kept, in hex.
    return ToHex(std::string_view(frame).substr(midas::kFrameHeaderSize));
}

rtl::Variant DecodeRequestArray(std::string_view stored) {
    try {
        // Protocol errors become ERequestError; FromHex raises it itself for an odd length or a
        // non-hex character.
        return midas::DecodeReply(FromHex(stored)).result;
    } catch (const midas::EProtocolError&) {
        throw ERequestError("the stored request is damaged");
    }
}

// The connection is opened here, so a store can be used as soon as it exists.
TRequestStore::TRequestStore(const std::string& connectionString) : connection_(connectionString) {
    connection_.Open();
}

// Binds each named value, then answers the number of rows changed, which ChangeState relies on.
int TRequestStore::Execute(const std::string& sql, const ado::TParameterValues& parameters) {
    ado::TVxADOQuery query(&connection_);
    query.SetSQL(sql);
    for (const auto& [name, value] : parameters) query.Parameters().ParamByName(name).Value = value;
    return query.ExecSQL();
}

std::string TRequestStore::NextNumber() {
    const rtl::Variant rows = ado::SelectRows(connection_, "SELECT MAX(CAST(RQ001 AS INTEGER)) FROM VXREQUEST");
    const rtl::Variant& highest = rows[0][0];
    // An empty table yields NULL and so number 1; otherwise the highest number plus one, e.g. 41
    // gives 00000042.
    const long long next = (highest.IsNull() ? 0LL : static_cast<long long>(highest.AsDouble())) + 1;
    if (next >= 100000000LL) throw ERequestError("the server database holds no more request numbers");
    const std::string digits = std::to_string(next);
    return std::string(kNumberDigits - digits.size(), '0') + digits;
}

std::string TRequestStore::Register(const TRequest& request, TOrigin origin, TState state, std::string_view machine,
                                    rtl::TDateTime planned, rtl::TDateTime now, std::string_view note) {
    const TRequestEnvironment& env = request.environment;
    // The number is chosen, the row inserted and the first log line written inside one
    // transaction, and Commit runs only after all three, so the number is returned only once both
    // rows are committed.
    ado::TTransaction transaction(connection_);
    const std::string number = NextNumber();
    Execute("INSERT INTO VXREQUEST (RQ001, RQ002, RQ003, RQ004, RQ005, RQ006, RQ007, RQ008, RQ009, RQ010, RQ012, RQ014) "
            "VALUES (:NUMBER, :PROGRAM, :COMPANY, :USERID, :DB, :MACHINE, :MODE, :STATE, :PLANNED, :ARRAY, :NOW, :ORIGIN)",
            {{"NUMBER", number}, {"PROGRAM", env.programId}, {"COMPANY", env.company}, {"USERID", env.user},
             {"DB", env.database}, {"MACHINE", std::string(machine)}, {"MODE", static_cast<int>(env.runMode)},
             {"STATE", StateText(state)}, {"PLANNED", TimeStamp(planned)}, {"ARRAY", EncodeRequestArray(request.array)},
             {"NOW", TimeStamp(now)}, {"ORIGIN", std::string(1, static_cast<char>(origin))}});
    Log(number, "", false, note, now);
    transaction.Commit();
    return number;
}

std::string ShownTime(rtl::TDateTime planned) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vx::schedule::ValidLocalTime(planned));
}

std::optional<TStoredRequest> TRequestStore::Find(std::string_view number) {
    const rtl::Variant rows = ado::SelectRows(
        connection_, "SELECT RQ001, RQ014, RQ008, RQ009, RQ015, RQ011, RQ010, RQ012 FROM VXREQUEST WHERE RQ001 = :NUMBER",
        {{"NUMBER", std::string(number)}});
    // An unknown number gives an empty result, not an error.
    if (rows.Length() == 0) return std::nullopt;
    return StoredRequestOf(rows[0]);
}

std::vector<std::string> TRequestStore::DueRequests(rtl::TDateTime now) {
    // Planned times are fixed-width stamps, so comparing them as text against now's stamp follows
    // time order; ties are ordered by number.
    return Numbers(ado::SelectRows(connection_,
                                   "SELECT RQ001 FROM VXREQUEST WHERE RQ008 = 'W' AND RQ014 = 'Q' AND RQ009 <= :NOW "
                                   "ORDER BY RQ009, RQ001",
                                   {{"NOW", TimeStamp(now)}}));
}

std::vector<std::string> TRequestStore::InterruptedRequests(TOrigin origin) {
    return Numbers(ado::SelectRows(connection_,
                                   "SELECT RQ001 FROM VXREQUEST WHERE RQ008 = 'R' AND RQ014 = :ORIGIN ORDER BY RQ001",
                                   {{"ORIGIN", std::string(1, static_cast<char>(origin))}}));
}

bool TRequestStore::ChangeState(std::string_view number, TState from, TState to) {
    // The update matches only while the row is still in `from`, so a caller whose row has already
    // left that state changes nothing and gets false.
    return Execute("UPDATE VXREQUEST SET RQ008 = :TOSTATE WHERE RQ001 = :NUMBER AND RQ008 = :FROMSTATE",
                   {{"TOSTATE", StateText(to)}, {"NUMBER", std::string(number)}, {"FROMSTATE", StateText(from)}}) == 1;
}

void TRequestStore::Finish(std::string_view number, TState state, std::string_view message, rtl::TDateTime end,
                           int runsDone) {
    Execute("UPDATE VXREQUEST SET RQ008 = :STATE, RQ011 = :MESSAGE, RQ013 = :ENDED, RQ015 = :RUNS WHERE RQ001 = :NUMBER",
            {{"STATE", StateText(state)}, {"MESSAGE", std::string(message)}, {"ENDED", TimeStamp(end)},
             {"RUNS", runsDone}, {"NUMBER", std::string(number)}});
}

void TRequestStore::Reschedule(std::string_view number, rtl::TDateTime next, int runsDone, std::string_view message) {
    // The state goes back to W, so DueRequests returns the request again once the new planned time
    // is reached.
    Execute("UPDATE VXREQUEST SET RQ008 = 'W', RQ009 = :PLANNED, RQ015 = :RUNS, RQ011 = :MESSAGE WHERE RQ001 = :NUMBER",
            {{"PLANNED", TimeStamp(next)}, {"RUNS", runsDone}, {"MESSAGE", std::string(message)},
             {"NUMBER", std::string(number)}});
}

void TRequestStore::SetPlanned(std::string_view number, rtl::TDateTime planned) {
    Execute("UPDATE VXREQUEST SET RQ009 = :PLANNED WHERE RQ001 = :NUMBER",
            {{"PLANNED", TimeStamp(planned)}, {"NUMBER", std::string(number)}});
}

void TRequestStore::SetMessage(std::string_view number, std::string_view message) {
    Execute("UPDATE VXREQUEST SET RQ011 = :MESSAGE WHERE RQ001 = :NUMBER",
            {{"MESSAGE", std::string(message)}, {"NUMBER", std::string(number)}});
}

void TRequestStore::Log(std::string_view number, std::string_view subRequest, bool error, std::string_view text,
                        rtl::TDateTime at) {
    AppendLine(number, subRequest, error ? 'E' : 'I', text, at);
}

void TRequestStore::LogMissed(std::string_view number, std::string_view text, rtl::TDateTime at) {
    AppendLine(number, "", 'M', text, at);
}

void TRequestStore::AppendLine(std::string_view number, std::string_view subRequest, char kind, std::string_view text,
                               rtl::TDateTime at) {
    // The sequence number is the request's highest so far plus one, starting at 1; the aggregate
    // SELECT yields one row even when the request has no lines yet, so one line is always
    // inserted.
    Execute("INSERT INTO VXREQUESTLOG (RL001, RL002, RL003, RL004, RL005, RL006) "
            "SELECT :NUMBER, COALESCE(MAX(RL002), 0) + 1, :STAMP, :SUB, :KIND, :TEXT FROM VXREQUESTLOG WHERE RL001 = :NUMBER",
            {{"NUMBER", std::string(number)}, {"STAMP", TimeStamp(at)}, {"SUB", std::string(subRequest)},
             {"KIND", std::string(1, kind)}, {"TEXT", std::string(text)}});
}

std::vector<TRequestStore::TLogLine> TRequestStore::LogOf(std::string_view number) {
    const rtl::Variant rows = ado::SelectRows(
        connection_, "SELECT RL004, RL005, RL006 FROM VXREQUESTLOG WHERE RL001 = :NUMBER ORDER BY RL002",
        {{"NUMBER", std::string(number)}});
    std::vector<TLogLine> lines;
    for (const rtl::Variant& row : rows.Elements()) {
        const std::string kind = row[1].AsString();
        lines.push_back({row[0].AsString(), kind == "E", row[2].AsString(), kind == "M"});
    }
    return lines;
}

}  // namespace jobs
