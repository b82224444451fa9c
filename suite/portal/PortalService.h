#pragma once
// What the portal service answers to an HTTP request, apart from the HTTP
// transport (PortalServer.h): the path, method, content type, body size,
// action and body are checked in that order, and the first fault is answered
// with its HTTP status and a description.

#include "suite/portal/PortalProtocol.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

// The one path the service answers on.
inline constexpr std::string_view kServicePath = "/portal/ws";
// The largest request body taken; the user list request is a few hundred bytes.
inline constexpr std::size_t kMaxBodySize = 64 * 1024;

struct THttpRequest {
    std::string method;
    std::string path;
    std::string contentType;  // "" when the header is missing
    std::string soapAction;   // the SOAPAction header as sent, "" when missing
    std::string body;
};

struct THttpAnswer {
    int status = 200;
    std::string body;      // XML (PortalProtocol.h)
    std::string allow;     // the Allow header of a 405 answer
    std::string logNote;   // what the service's log says about the request (never the body)
};

// The users of an organization (ReadPortalUsers in the service); nullopt for
// an organization the portal does not serve. May raise: the request is then
// answered with 503.
using TUserSource = std::function<std::optional<std::vector<TPortalUser>>(const std::string& organization,
                                                                          TPortalLanguage language)>;

// The refusal of a request that its headers (and the body length, when known)
// already rule out; nullopt when its body is to be read and answered.
std::optional<THttpAnswer> RefuseByHeaders(const THttpRequest& request, std::optional<std::size_t> bodyLength);

// The answer to a whole request: a refusal by its headers, else by its body,
// else the users of the organization it names.
THttpAnswer AnswerRequest(const THttpRequest& request, const TUserSource& users);

}  // namespace portal
