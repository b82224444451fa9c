/*
 * Decides the answer to an HTTP request without touching the transport. RefuseByHeaders runs its
 * checks in a fixed order and returns the first refusal. AnswerRequest repeats those checks with
 * the body's real size, then parses the body and asks the user source. A refusal carries an XML
 * status body whose code is the HTTP status; an organization the source does not know gets HTTP
 * 200 with status code 1.
 */
#include "suite/portal/PortalService.h"

#include "platform/rtl/StrUtils.h"

#include <exception>

namespace portal {
namespace {

THttpAnswer Refusal(int status, const std::string& description) {
    THttpAnswer answer;
    answer.status = status;
    answer.body = StatusAnswer(status, description);
    answer.logNote = description;
    return answer;
}

// "text/xml; charset=utf-8" -> "text/xml"
std::string MediaType(const std::string& contentType) {
    // Keeps what comes before the first ';', trimmed and lowercased, so "Text/XML ; charset=UTF-8"
    // gives "text/xml"; without a ';', find returns npos and substr keeps the whole string.
    return rtl::LowerCase(rtl::Trim(contentType.substr(0, contentType.find(';'))));
}

bool IsXmlMediaType(const std::string& contentType) {
    const std::string media = MediaType(contentType);
    return media == "text/xml" || media == "application/xml" || media == "application/soap+xml";
}

// The charset the content type declares, "" when none.
std::string DeclaredCharset(const std::string& contentType) {
    const std::string lower = rtl::LowerCase(contentType);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // Takes the text after "charset=" up to the next ';' or the end; with npos the count is huge
    // and substr stops at the end. One pair of quotes is then dropped: 'text/xml; charset="UTF-8"'
    // gives utf-8.
    std::string charset = rtl::Trim(lower.substr(at + 8, lower.find(';', at) - at - 8));
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') charset = charset.substr(1, charset.size() - 2);
    return charset;
}

// The SOAPAction header without its quotes.
std::string ActionOf(const std::string& header) {
    std::string action = rtl::Trim(header);
    if (action.size() >= 2 && action.front() == '"' && action.back() == '"') action = action.substr(1, action.size() - 2);
    return action;
}

THttpAnswer AnswerUsers(const std::string& body, const TUserSource& users) {
    const TUsersRequest request = ParseUsersRequest(body);
    const std::string who = "user \"" + request.user + "\", organization \"" + request.organization + "\"";
    std::optional<std::vector<TPortalUser>> found;
    try {
        // Any std::exception from the source, such as a database error, becomes a 503 whose log
        // note keeps the exception text while the body does not.
        found = users(request.organization, request.language);
    } catch (const std::exception& error) {
        THttpAnswer answer = Refusal(503, "The portal's user table cannot be read now");
        answer.logNote = who + ": " + error.what();
        return answer;
    }
    THttpAnswer answer;
    if (!found) {
        answer.body = StatusAnswer(kUnknownOrganization,
                                   "The portal does not serve organization \"" + request.organization + "\"");
        answer.logNote = who + ": no such organization";
        return answer;
    }
    answer.body = UsersAnswer(*found);
    answer.logNote = who + ": " + std::to_string(found->size()) + " users";
    return answer;
}

}  // namespace

std::optional<THttpAnswer> RefuseByHeaders(const THttpRequest& request, std::optional<std::size_t> bodyLength) {
    if (request.path != kServicePath)
        return Refusal(404, "No service at " + request.path + "; the portal answers on " + std::string(kServicePath));
    if (request.method != "POST") {
        THttpAnswer answer = Refusal(405, "The portal's service takes POST requests only, not " + request.method);
        answer.allow = "POST";
        return answer;
    }
    if (!IsXmlMediaType(request.contentType))
        return Refusal(415, "The request must be XML (text/xml), not \"" + request.contentType + "\"");
    // Only an exact "utf-8" passes: "utf8" or "iso-8859-1" is refused, and a content type with no
    // charset at all is accepted.
    if (const std::string charset = DeclaredCharset(request.contentType); !charset.empty() && charset != "utf-8")
        return Refusal(415, "The request must be UTF-8, not " + charset);
    // When bodyLength is nullopt (no usable Content-Length yet), the size check is skipped here
    // and made later with the number of bytes received.
    if (bodyLength && *bodyLength > kMaxBodySize)
        return Refusal(413, "The request is larger than " + std::to_string(kMaxBodySize) + " bytes");
    const std::string action = ActionOf(request.soapAction);
    if (action != kUsersAction)
        return Refusal(400, action.empty() ? "The request names no action (SOAPAction header)"
                                           : "Unknown action \"" + action + "\"; the portal answers " +
                                                 std::string(kUsersAction));
    return std::nullopt;
}

THttpAnswer AnswerRequest(const THttpRequest& request, const TUserSource& users) {
    // The header checks run again with the body's real size, so a body over kMaxBodySize is
    // refused even when its length was not known beforehand.
    if (auto refusal = RefuseByHeaders(request, request.body.size())) return *refusal;
    try {
        return AnswerUsers(request.body, users);
    } catch (const EBadRequest& error) {
        // Only EBadRequest from parsing becomes a refusal here; errors of the user source are
        // already caught inside AnswerUsers.
        return Refusal(error.Status(), error.Message());
    }
}

}  // namespace portal
