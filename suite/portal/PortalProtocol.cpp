/*
 * Turns the body of a user-list request into a TUsersRequest and builds the XML answers the
 * service sends back. ParseUsersRequest checks the bytes are UTF-8, parses them with pugixml,
 * requires a Request root and reads three attributes below it. Any failure on the way becomes an
 * EBadRequest with status 400. UsersAnswer and StatusAnswer both start from ResponseWithStatus,
 * which writes the declaration and the Status element, and both end in Text, which turns the tree
 * into a string.
 */
#include "suite/portal/PortalProtocol.h"

#include "platform/rtl/CodePage.h"

#include <pugixml.hpp>

#include <sstream>

namespace portal {
namespace {

constexpr unsigned kParseOptions = pugi::parse_default;  // no DOCTYPE, no entity expansion

EBadRequest Malformed(const std::string& why) { return EBadRequest(400, "Malformed request: " + why); }

// The attribute of the element the path names below the root; "" when either is missing.
std::string AttributeAt(const pugi::xml_node& root, const char* path, const char* attribute) {
    // A missing element or attribute gives pugixml's empty node or attribute, whose value() is "",
    // so the caller sees "" instead of an error.
    return root.first_element_by_path(path).attribute(attribute).value();
}

// The match is exact and case-sensitive, so "zh_cn" or a missing Locale (an empty string) is
// refused with 400.
TPortalLanguage LanguageOf(const std::string& locale) {
    if (locale == "zh_CN") return TPortalLanguage::Simplified;
    if (locale == "zh_TW") return TPortalLanguage::Traditional;
    if (locale == "ch_US") return TPortalLanguage::English;
    throw Malformed("unknown locale \"" + locale + "\" (zh_CN, zh_TW or ch_US)");
}

std::string Text(const pugi::xml_document& document) {
    std::ostringstream text;
    // format_raw writes no indentation or line breaks between elements, so the whole answer is one
    // line of text.
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return text.str();
}

pugi::xml_node ResponseWithStatus(pugi::xml_document& document, const std::string& code, const std::string& description) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node response = document.append_child("Response");
    pugi::xml_node status = response.append_child("Status");
    status.append_attribute("code") = code.c_str();
    status.append_attribute("Description") = description.c_str();
    return response;
}

}  // namespace

TUsersRequest ParseUsersRequest(std::string_view body) {
    // Checked before parsing so that the UTF-8 encoding given to load_buffer is true of every byte
    // of the body.
    if (!rtl::IsValidUtf8(body)) throw Malformed("the body is not UTF-8 text");
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        throw Malformed(std::string("not XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) + ")");
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "Request")
        throw Malformed("the root element is \"" + std::string(root.name()) + "\", not \"Request\"");
    TUsersRequest request;
    request.organization = AttributeAt(root, "Access/Organization", "name");
    // Only the organization is required: the user may be "", and the locale is checked next by
    // LanguageOf.
    if (request.organization.empty()) throw Malformed("no organization (Access/Organization/@name)");
    request.user = AttributeAt(root, "Access/Authentication", "user");
    request.language = LanguageOf(AttributeAt(root, "Access/Locale", "language"));
    return request;
}

std::string UsersAnswer(const std::vector<TPortalUser>& users) {
    pugi::xml_document document;
    // Records is appended even when users is empty, so an empty list still answers status 0 with
    // an empty Records element.
    pugi::xml_node records = ResponseWithStatus(document, "0", "OK").append_child("Records");
    for (const TPortalUser& user : users) {
        pugi::xml_node record = records.append_child("Record");
        pugi::xml_node id = record.append_child("Field");
        id.append_attribute("name") = "Id";
        id.append_attribute("value") = user.id.c_str();
        pugi::xml_node name = record.append_child("Field");
        name.append_attribute("name") = "Name";
        name.append_attribute("value") = user.name.c_str();
    }
    return Text(document);
}

std::string StatusAnswer(int code, const std::string& description) {
    pugi::xml_document document;
    ResponseWithStatus(document, std::to_string(code), description);
    return Text(document);
}

}  // namespace portal
