#pragma once
// Users' passwords and sign-in. A company database keeps each user's password
// as a SCRAM-SHA-256 verifier (a salted slow hash, never the password) in the
// table VXUSERPW; a user may sign in when VXRMA holds the user as active, the
// database holds settings of the company named (VXSETTING), and the password
// matches. The shell signs its user in with SignIn; the application server
// checks a connection's proof against FindVerifier.

#include "platform/crypto/Scram.h"
#include "platform/rtl/Principal.h"
#include "platform/rtl/SysUtils.h"

#include <optional>
#include <string>
#include <string_view>

namespace suite {

// A sign-in that was refused; the text says why, without telling whether the
// user id or the password was wrong.
class ESignInError : public rtl::Exception {
public:
    using Exception::Exception;
};

// The verifier of the principal's user, or nothing when the database does not
// serve the company, the user is unknown or inactive, or has no password.
// Database failures raise ado::EDatabaseError; a stored value that is no
// verifier raises crypto::ECryptoError naming the user.
std::optional<crypto::TScramVerifier> FindVerifier(const rtl::TPrincipal& principal);

// Checks the password of the principal's user and gives what the user's
// connections prove it with. ESignInError when refused.
crypto::TScramSecrets SignIn(const rtl::TPrincipal& principal, std::string_view password);

// Stores a new password of an existing user of the company database (by its
// name), as a verifier with a fresh salt. ESignInError for an unknown user or
// a password shorter than kMinPasswordLength characters.
inline constexpr std::size_t kMinPasswordLength = 6;
void SetPassword(std::string_view database, std::string_view user, std::string_view password,
                 int iterations = crypto::kScramDefaultIterations);

}  // namespace suite
