#pragma once
// References in text and attribute values: the five predefined entities,
// character references and the general entities a DOCTYPE's internal subset
// declares (<!ENTITY name "value">). A reference to an entity that is not
// declared stays in the text as it was written.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace xml::detail {

class EntityExpander {
public:
    // doctype: the content of a DOCTYPE declaration, e.g. SC[<!ENTITY a "b">];
    // empty when the document has none.
    explicit EntityExpander(std::string_view doctype);

    // The text with every reference it can resolve replaced. Throws EXmlError
    // for an entity that refers to itself or an expansion beyond the limit.
    std::string Expand(std::string_view raw);

private:
    void Declare(std::string_view doctype, std::size_t pos);
    void AppendExpanded(std::string_view raw, std::string& out);
    bool AppendReference(std::string_view body, std::string& out);
    void AppendEntity(const std::string& name, const std::string& value, std::string& out);

    std::map<std::string, std::string, std::less<>> entities_;
    std::vector<std::string_view> expanding_;  // names being expanded, innermost last
    std::size_t expandedBytes_ = 0;
};

}  // namespace xml::detail
