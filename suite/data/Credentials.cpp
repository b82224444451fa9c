/*
 * Looks up and checks users' passwords in a company database, and stores new ones. FindVerifier
 * first requires a valid database name, a VXSETTING row for the company and an active VXRMA row
 * for the user, and only then reads the stored verifier from VXUSERPW. SignIn builds on
 * FindVerifier and always runs the password check, so refusals take a similar time whatever their
 * cause. SetPassword replaces the user's row inside one transaction.
 */
#include "suite/data/Credentials.h"

#include "platform/ado/VxADO.h"
#include "suite/data/Databases.h"

namespace suite {
namespace {

// One shared text for every refusal, so the message never tells an unknown user apart from a wrong
// password.
constexpr std::string_view kRefused = "Wrong user id or password";

ado::TVxADOConnection OpenCompanyDatabase(std::string_view database, bool readOnly) {
    return ado::TVxADOConnection(DatabaseConnectionString(database) + (readOnly ? ";Mode=Read" : ""));
}

bool ServesCompany(ado::TVxADOConnection& db, const std::string& company) {
    // Only whether a row exists matters, hence LIMIT 1.
    return ado::SelectRows(db, "SELECT SY001 FROM VXSETTING WHERE SY001 = :COMPANY LIMIT 1", {{"COMPANY", company}})
               .Length() > 0;
}

// A user whose MA005 is not 'Y' counts as absent.
bool IsActiveUser(ado::TVxADOConnection& db, const std::string& user) {
    return ado::SelectRows(db, "SELECT MA001 FROM VXRMA WHERE MA001 = :USER AND MA005 = 'Y'", {{"USER", user}})
               .Length() > 0;
}

}  // namespace

std::optional<crypto::TScramVerifier> FindVerifier(const rtl::TPrincipal& principal) {
    // The name is checked before opening, so a bad name gives nothing instead of the
    // EDatabaseError that DatabaseFileName would raise.
    if (principal.User.empty() || !IsValidDatabaseName(principal.Database)) return std::nullopt;
    ado::TVxADOConnection db = OpenCompanyDatabase(principal.Database, true);
    if (!ServesCompany(db, principal.Company) || !IsActiveUser(db, principal.User)) return std::nullopt;
    const rtl::Variant rows =
        ado::SelectRows(db, "SELECT UP002 FROM VXUSERPW WHERE UP001 = :USER", {{"USER", principal.User}});
    // No password row gives nothing. With several rows, only the first is read.
    if (rows.Length() == 0) return std::nullopt;
    try {
        // A parse failure is raised again with the user and the database named.
        return crypto::TScramVerifier::Parse(rows[0][0].AsString());
    } catch (const crypto::ECryptoError& e) {
        throw crypto::ECryptoError("The stored password of user " + principal.User + " in database " +
                                   principal.Database + " is damaged: " + e.Message());
    }
}

crypto::TScramSecrets SignIn(const rtl::TPrincipal& principal, std::string_view password) {
    const std::optional<crypto::TScramVerifier> verifier = FindVerifier(principal);
    // An unknown user costs the same time as a wrong password.
    const crypto::TScramVerifier checked = verifier ? *verifier : crypto::MakeScramVerifier("", crypto::kScramDefaultIterations);
    std::optional<crypto::TScramSecrets> secrets = crypto::CheckPassword(checked, password);
    if (!verifier || !secrets)
        throw ESignInError(std::string(kRefused) + " (user " + principal.User + ", company " + principal.Company +
                           ", database " + principal.Database + ")");
    return *secrets;
}

void SetPassword(std::string_view database, std::string_view user, std::string_view password, int iterations) {
    // The length is counted in bytes of the view: a 5-byte password is refused.
    if (password.size() < kMinPasswordLength)
        throw ESignInError("A password has at least " + std::to_string(kMinPasswordLength) + " characters");
    ado::TVxADOConnection db = OpenCompanyDatabase(database, false);
    // Unlike FindVerifier, this only requires the user to exist. An inactive user can be given a
    // password.
    if (ado::SelectRows(db, "SELECT MA001 FROM VXRMA WHERE MA001 = :USER", {{"USER", std::string(user)}}).Length() == 0)
        throw ESignInError("Database " + std::string(database) + " has no user " + std::string(user));
    const rtl::Variant verifier(crypto::MakeScramVerifier(password, iterations).ToText());
    // The delete and the insert commit together, so a failure leaves the old password in place.
    ado::TTransaction transaction(db);
    ado::TVxADOQuery store(&db);
    store.SetSQL("DELETE FROM VXUSERPW WHERE UP001 = :USER; INSERT INTO VXUSERPW (UP001, UP002) VALUES (:USER, :VERIFIER)");
    store.Parameters().ParamByName("USER").Value = rtl::Variant(std::string(user));
    store.Parameters().ParamByName("VERIFIER").Value = verifier;
    store.ExecSQL();
    transaction.Commit();
}

}  // namespace suite
