/*
 * Keeps the client's credentials process-wide and runs both ends of the SCRAM sign-in. On the
 * client, AuthenticateClient sends two Authenticate requests through a caller-supplied exchange
 * and checks the server's answers. On the server, one TServerAuthentication per connection takes
 * each Authenticate request through Step: the first starts the exchange, the second finishes it,
 * and any failure marks the object failed for good. The host reads Failed, Authenticated and
 * Principal after each step.
 */
#include "platform/midas/Authentication.h"

#include <mutex>

namespace midas {
namespace {

std::mutex credentialsMutex;

// A function-local static shared by the setter and getter, read and written only under
// credentialsMutex; ClientCredentials returns a copy.
std::optional<TClientCredentials>& StoredCredentials() {
    static std::optional<TClientCredentials> credentials;
    return credentials;
}

// An empty or null argument reads as empty text, so a missing company or database becomes "".
std::string Text(const rtl::Variant& value) { return value.IsEmptyOrNull() ? std::string() : value.AsString(); }

// The text a step of the exchange answered; a fault or anything else ends it.
std::string StepAnswer(const Reply& reply) {
    if (reply.IsFault()) throw crypto::EAuthenticationError(reply.error);
    if (!reply.result.IsString()) throw crypto::EAuthenticationError("The application server answered the sign-in with no text");
    return reply.result.AsString();
}

}  // namespace

void SetClientCredentials(std::optional<TClientCredentials> credentials) {
    std::lock_guard lock(credentialsMutex);
    StoredCredentials() = std::move(credentials);
}

std::optional<TClientCredentials> ClientCredentials() {
    std::lock_guard lock(credentialsMutex);
    return StoredCredentials();
}

// The first request carries company, database and the client's first message; its answer feeds
// FinalMessage, and the second answer goes to CheckServerFinal. A fault or non-text answer at
// either step throws EAuthenticationError.
void AuthenticateClient(const TClientCredentials& credentials, const std::function<Reply(const Request&)>& exchange) {
    const rtl::TPrincipal& who = credentials.Principal;
    crypto::TScramClient client(who.User, credentials.Secrets);
    const std::string mechanism(crypto::kScramMechanism);
    const std::string serverFirst = StepAnswer(
        exchange(Request::Authenticate(mechanism, {rtl::Variant(who.Company), rtl::Variant(who.Database),
                                                   rtl::Variant(client.FirstMessage())})));
    const std::string clientFinal = client.FinalMessage(serverFirst);
    client.CheckServerFinal(StepAnswer(exchange(Request::Authenticate(mechanism, {rtl::Variant(clientFinal)}))));
}

TServerAuthentication::TServerAuthentication(TVerifierLookup lookup, std::string decoyKey)
    : lookup_(std::move(lookup)), decoyKey_(std::move(decoyKey)) {}

// Whether scram_ is set picks the step: Begin first, Finish after. A step on a signed-in
// connection also goes through Fail and so sets failed_.
Reply TServerAuthentication::Step(const Request& request) {
    if (failed_) return Fail("The sign-in has failed already");
    if (authenticated_) return Fail("This connection is signed in already");
    if (request.name != crypto::kScramMechanism)
        return Fail("This application server signs in with " + std::string(crypto::kScramMechanism) + " only, not \"" +
                    request.name + "\"");
    // Crypto and rtl errors become a fault reply instead of escaping, and Fail marks the sign-in
    // failed.
    try {
        return scram_ ? Finish(request) : Begin(request);
    } catch (const crypto::ECryptoError& e) {
        return Fail(e.Message());
    } catch (const rtl::Exception& e) {
        return Fail(e.Message());
    }
}

Reply TServerAuthentication::Begin(const Request& request) {
    if (request.args.size() != 3) return Fail("A malformed sign-in: the first step takes company, database and message");
    claimed_.Company = Text(request.args[0]);
    claimed_.Database = Text(request.args[1]);
    scram_.emplace(
        [this](const std::string& user) {
            rtl::TPrincipal who = claimed_;
            who.User = user;
            return lookup_(who);
        },
        decoyKey_);
    const std::string serverFirst = scram_->FirstMessage(Text(request.args[2]));
    // The user is known only once FirstMessage has parsed the client's message.
    claimed_.User = scram_->User();
    return Reply::Answer(rtl::Variant(serverFirst));
}

Reply TServerAuthentication::Finish(const Request& request) {
    if (request.args.size() != 1) return Fail("A malformed sign-in: the second step takes one message");
    const std::string serverFinal = scram_->FinalMessage(Text(request.args[0]));
    // Reached only when FinalMessage did not throw, so principal_ is set only for a completed
    // exchange.
    principal_ = claimed_;
    authenticated_ = true;
    return Reply::Answer(rtl::Variant(serverFinal));
}

Reply TServerAuthentication::Fail(const std::string& why) {
    failed_ = true;
    return Reply::Fault("Sign-in refused: " + why);
}

}  // namespace midas
