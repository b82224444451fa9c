#pragma once
// Writing a node and everything inside it as XML text, as it was read: no
// indentation is added and every text escapes what a parser would change.

#include <pugixml.hpp>

#include <string>

namespace xml::detail {

void WriteXml(pugi::xml_node node, std::string& out);

}  // namespace xml::detail
