/*
 * Implements the scheme methods over the GENES table. LoadTable chooses a user and program.
 * GetRecords returns that owner's rows as a data packet through the pvdConSave provider.
 * InsertConTable, DeleteConTable and ChangeConName each change rows inside one transaction. The
 * chosen owner is state shared among one SchemeMethods call's methods, so GetRecords gives an
 * empty packet until LoadTable has run. Malformed arguments raise; refusals the user can act on
 * are answered as message codes, and an empty answer means success.
 */
#include "suite/appserver/ReportCounterS/Schemes.h"

#include "platform/ado/VxADO.h"
#include "platform/midas/DataPacket.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"
#include "suite/data/Databases.h"
#include "support/CoravelINI.h"

#include <memory>
#include <optional>
#include <string_view>

namespace appserver {
namespace {

// The name under which the scheme packet is offered to GetRecords.
constexpr std::string_view kSchemeProvider = "pvdConSave";
constexpr std::size_t kNameBytes = 20;  // GENES.NCONDITION
constexpr std::size_t kIdBytes = 10;    // GENES.CREATOR and PROGRAMME

// Refusals are message codes of the company's catalogue, which the client
// shows in its user's language.
constexpr const char* kSchemeMissing = "E;200236";
constexpr const char* kSchemeNameTaken = "E;200237";
constexpr const char* kSchemeNameEmpty = "E;200238";
constexpr const char* kSchemeNameTooLong = "E;200239";

// Whose schemes these are; once built by OwnerOf, both ids are 1 to 10 bytes long.
struct TSchemeOwner {
    std::string user;
    std::string program;
};

// A scheme's full key; the same name may exist under other owners.
struct TSchemeKey {
    std::string name;
    TSchemeOwner owner;
};

// The server database for one call.
std::unique_ptr<ado::TVxADOConnection> OpenServerDatabase(bool writable) {
    // Read-only unless the call changes rows; the connection lives as long as the returned
    // pointer.
    return std::make_unique<ado::TVxADOConnection>(suite::ServerDatabaseConnectionString() + (writable ? "" : ";Mode=Read"));
}

// The code page the server database's texts are measured in.
int DatabaseCodePage() {
    const std::string codePage = vx::TCoravelIniS().DBCodePage;
    // Any setting other than 950 or 437, an empty one included, is measured in 936; 437 is
    // measured in 1252.
    if (codePage == "950") return 950;
    return codePage == "437" ? 1252 : 936;
}

// The array's element `index` counted from its low bound, as text.
std::string TextAt(const rtl::Variant& array, int index) {
    // There is no bounds check here; callers run CheckArray first.
    return rtl::VarToStr(array[array.LowBound() + index]);
}

void CheckArray(const rtl::Variant& value, int count, std::string_view method, std::string_view shape) {
    // Longer arrays pass; only the first `count` elements are read.
    if (!value.IsArray() || value.DimCount() != 1 || value.Length() < count) {
        throw rtl::EOleError(std::string(method) + " takes the array " + std::string(shape));
    }
}

void CheckId(const std::string& id, std::string_view what) {
    // Ids are measured by the byte size of the string as received, not in the database code page
    // used for names.
    if (id.empty() || id.size() > kIdBytes) {
        throw rtl::EOleError("The " + std::string(what) + " \"" + id + "\" is not 1 to 10 characters long");
    }
}

TSchemeOwner OwnerOf(const std::string& user, const std::string& program) {
    CheckId(user, "user id");
    CheckId(program, "program id");
    return {user, program};
}

// [name, user, program] of a scheme.
TSchemeKey KeyOf(const rtl::Variant& key, std::string_view method) {
    CheckArray(key, 3, method, "[scheme name, user id, program id]");
    // Positions 0, 1 and 2 give name, user and program; only the ids are checked here, and names
    // only where one is stored.
    return {TextAt(key, 0), OwnerOf(TextAt(key, 1), TextAt(key, 2))};
}

// Why a new scheme name cannot be stored, or nothing.
std::optional<std::string> NameRefusal(const std::string& name) {
    // A blank name is refused before its length is measured; the length is taken untrimmed, so
    // trailing spaces count toward the 20 bytes.
    if (rtl::Trim(name).empty()) return kSchemeNameEmpty;
    if (rtl::ByteLength(name, DatabaseCodePage()) > kNameBytes) return kSchemeNameTooLong;
    return std::nullopt;
}

ado::TParameterValues KeyValues(const TSchemeKey& key) {
    return {{"NAME", key.name}, {"USER", key.owner.user}, {"PROGRAM", key.owner.program}};
}

bool SchemeExists(ado::TVxADOConnection& db, const TSchemeKey& key) {
    return ado::SelectRows(db, "SELECT 1 FROM GENES WHERE NCONDITION = :NAME AND CREATOR = :USER AND PROGRAMME = :PROGRAM",
                           KeyValues(key))
               .Length() > 0;
}

int Execute(ado::TVxADOConnection& db, const std::string& sql, const ado::TParameterValues& values) {
    ado::TVxADOQuery query(&db);
    query.SetSQL(sql);
    // Each value is bound by parameter name, so the order of `values` does not matter.
    for (const auto& [name, value] : values) query.Parameters().ParamByName(name).Value = value;
    // Answers the affected row count, which DeleteScheme relies on.
    return query.ExecSQL();
}

// Runs the body in one transaction, committed only when it answers "".
template <class Body>
rtl::Variant InTransaction(Body&& body) {
    const auto db = OpenServerDatabase(true);
    // Commit happens only on an empty answer, so a refusal or an exception from the body never
    // commits.
    ado::TTransaction transaction(*db);
    const std::string refusal = body(*db);
    if (refusal.empty()) transaction.Commit();
    return rtl::Variant(refusal);
}

bool IsStoredDate(const std::string& text) {
    // Only eight digits are checked, not a calendar date; eight nines pass.
    if (text.size() != 8) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

rtl::Variant InsertScheme(const rtl::Variant& scheme) {
    // The program id sits at position 3 here, unlike the [name, user, program] key arrays of the
    // other methods.
    CheckArray(scheme, 7, "InsertConTable",
               "[scheme name, user id, date \"YYYYMMDD\", program id, control list, value text, replace flag]");
    const TSchemeKey key{TextAt(scheme, 0), OwnerOf(TextAt(scheme, 1), TextAt(scheme, 3))};
    const std::string date = TextAt(scheme, 2);
    if (!IsStoredDate(date)) throw rtl::EOleError("The scheme date \"" + date + "\" is not \"YYYYMMDD\"");
    // Format errors raise, but a bad name is answered as a message code before the database is
    // opened.
    if (const auto refusal = NameRefusal(key.name)) return rtl::Variant(*refusal);
    const bool replace = scheme[scheme.LowBound() + 6].AsBoolean();
    ado::TParameterValues values = KeyValues(key);
    values.insert(values.end(), {{"DATE", date}, {"CONTROLS", TextAt(scheme, 4)}, {"VALUETEXT", TextAt(scheme, 5)}});
    return InTransaction([&](ado::TVxADOConnection& db) -> std::string {
        // The existence check and the write share one transaction and connection.
        if (!SchemeExists(db, key)) {
            Execute(db,
                    "INSERT INTO GENES (NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION) "
                    "VALUES (:NAME, :USER, :PROGRAM, :DATE, :CONTROLS, :VALUETEXT)",
                    values);
            return {};
        }
        // An existing name without the replace flag is refused rather than overwritten.
        if (!replace) return kSchemeNameTaken;
        Execute(db,
                "UPDATE GENES SET CREATE_DATE = :DATE, SCONDITION = :CONTROLS, VCONDITION = :VALUETEXT "
                "WHERE NCONDITION = :NAME AND CREATOR = :USER AND PROGRAMME = :PROGRAM",
                values);
        return {};
    });
}

rtl::Variant DeleteScheme(const rtl::Variant& keyArray) {
    const TSchemeKey key = KeyOf(keyArray, "DeleteConTable");
    return InTransaction([&](ado::TVxADOConnection& db) -> std::string {
        const int deleted = Execute(
            db, "DELETE FROM GENES WHERE NCONDITION = :NAME AND CREATOR = :USER AND PROGRAMME = :PROGRAM", KeyValues(key));
        // No deleted row means no such scheme; the refusal leaves the transaction uncommitted.
        return deleted == 0 ? kSchemeMissing : std::string();
    });
}

rtl::Variant RenameScheme(const rtl::Variant& oldKeyArray, const rtl::Variant& newKeyArray) {
    const TSchemeKey from = KeyOf(oldKeyArray, "ChangeConName");
    const TSchemeKey to = KeyOf(newKeyArray, "ChangeConName");
    // A scheme cannot be moved to another owner; this raises rather than answering a message code.
    if (from.owner.user != to.owner.user || from.owner.program != to.owner.program) {
        throw rtl::EOleError("ChangeConName renames a scheme within its own user and program");
    }
    // The new name is checked before any database is opened.
    if (const auto refusal = NameRefusal(to.name)) return rtl::Variant(*refusal);
    return InTransaction([&](ado::TVxADOConnection& db) -> std::string {
        // A missing source comes before other refusals; renaming to the same name then succeeds
        // without a write.
        if (!SchemeExists(db, from)) return kSchemeMissing;
        if (from.name == to.name) return {};
        // A target name already in use is refused rather than overwritten.
        if (SchemeExists(db, to)) return kSchemeNameTaken;
        ado::TParameterValues values = KeyValues(from);
        values.emplace_back("NEW_NAME", to.name);
        Execute(db,
                "UPDATE GENES SET NCONDITION = :NEW_NAME "
                "WHERE NCONDITION = :NAME AND CREATOR = :USER AND PROGRAMME = :PROGRAM",
                values);
        return {};
    });
}

// The schemes of one user and program, in name order; none when not chosen yet.
rtl::Variant SchemePacket(const std::optional<TSchemeOwner>& owner) {
    // With no owner chosen, an empty row array still yields a packet that carries the field
    // layout.
    rtl::Variant rows = rtl::Variant::ArrayOf({});
    if (owner) {
        const auto db = OpenServerDatabase(false);
        rows = ado::SelectRows(*db,
                               "SELECT NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, SCONDITION, VCONDITION FROM GENES "
                               "WHERE CREATOR = :USER AND PROGRAMME = :PROGRAM ORDER BY NCONDITION",
                               {{"USER", owner->user}, {"PROGRAM", owner->program}});
    }
    // The string sizes follow the byte limits above; the memo fields take no size.
    return midas::MakeDataPacket({{"NCONDITION", "ftString", 20},
                                  {"CREATOR", "ftString", 10},
                                  {"PROGRAMME", "ftString", 10},
                                  {"CREATE_DATE", "ftString", 8},
                                  {"SCONDITION", "ftMemo", 0},
                                  {"VCONDITION", "ftMemo", 0}},
                                 rows);
}

}  // namespace

// The owner that LoadTable chooses is shared only by the methods returned from this call.
std::vector<TServerMethod> SchemeMethods() {
    // LoadTable's choice, shared by the methods of one server object.
    auto chosen = std::make_shared<std::optional<TSchemeOwner>>();
    auto providers = std::make_shared<midas::TProviderList>();
    // The provider reads the choice when GetRecords runs, so it reflects the latest LoadTable.
    providers->Add(std::string(kSchemeProvider), [chosen] { return SchemePacket(*chosen); });
    using Args = rtl::DispatchArgs;
    // The user a scheme array names, at 0 for LoadTable and at 1 otherwise.
    const auto userAt = [](int index) {
        // Only the user is claimed; the program id and scheme name are not compared with the
        // principal.
        return [index](const Args& a) { return TClaims{.user = ElementText(a[0], index)}; };
    };
    // GetRecords has no claim check and answers for whatever owner LoadTable chose.
    // ChangeConName's claim covers only the old key's user, and RenameScheme requires the new
    // key's user to equal it.
    return {
        {"LoadTable", 1,
         [chosen](Args& a) {
             // Unlike the other arrays, LoadTable's starts with the user id.
             CheckArray(a[0], 2, "LoadTable", "[user id, program id]");
             *chosen = OwnerOf(TextAt(a[0], 0), TextAt(a[0], 1));
             return rtl::Variant();
         },
         userAt(0)},
        {std::string(midas::kGetRecordsMethod), 1, [providers](Args& a) { return providers->GetRecords(a[0]); }, {}},
        {"InsertConTable", 1, [](Args& a) { return InsertScheme(a[0]); }, userAt(1)},
        {"DeleteConTable", 1, [](Args& a) { return DeleteScheme(a[0]); }, userAt(1)},
        // The renaming refuses a new key of another user than the old one's.
        {"ChangeConName", 2, [](Args& a) { return RenameScheme(a[0], a[1]); }, userAt(1)},
    };
}

}  // namespace appserver
