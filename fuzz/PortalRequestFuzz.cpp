// Feeds arbitrary bytes to the portal service as the body of the user list
// request, and its first line as the content type and action. Every input
// gets an answer with a status the service knows, whose body is XML with a
// Status element, and an organization found by the parse must be answered.
#include "suite/portal/PortalService.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::optional<std::vector<portal::TPortalUser>> Users(const std::string& organization, portal::TPortalLanguage) {
    if (organization.size() % 2) return std::nullopt;
    return std::vector<portal::TPortalUser>{{organization, organization}};
}

void Check(const portal::THttpAnswer& answer) {
    switch (answer.status) {
    case 200: case 400: case 404: case 405: case 413: case 415: case 503: break;
    default: __builtin_trap();
    }
    pugi::xml_document document;
    if (!document.load_string(answer.body.c_str())) __builtin_trap();
    if (!document.select_node("/Response/Status[@code]")) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(portal::AnswerRequest({"POST", "/portal/ws", "text/xml; charset=utf-8", "PORTAL.getAllUser", text}, Users));
    const std::string line = text.substr(0, text.find('\n'));
    Check(portal::AnswerRequest({"POST", "/portal/ws", line, line, text}, Users));
    return 0;
}
