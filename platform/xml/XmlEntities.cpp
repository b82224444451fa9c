/*
 * Resolves references in text and attribute values. The constructor scans a DOCTYPE's content for
 * each "<!ENTITY" and records quoted general entity values, with their character references
 * already replaced. Expand then copies text through ScanReferences, which hands each "&name;" body
 * to AppendReference. That tries character references, then the five predefined entities, then
 * declared entities, which expand recursively through AppendEntity. A reference nothing resolves
 * stays as written. The expander counts expanded bytes across every Expand call it serves and
 * tracks the stack of entities in use, so self-reference, deep nesting and oversized expansion all
 * throw EXmlError.
 */
#include "platform/xml/XmlEntities.h"

#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <array>
#include <utility>

namespace xml::detail {
namespace {

// Entity expansion is bounded so that a small document cannot declare its
// way to gigabytes of text (nested entities multiply).
constexpr std::size_t kMaxExpandedBytes = 4 * 1024 * 1024;
// Counted in entities in use at once: a seventeenth nested entity throws.
constexpr std::size_t kMaxNesting = 16;

// Bytes a reference name may span; every byte of a multi-byte UTF-8 character is at least 0x80, so
// non-ASCII names are accepted whole.
bool IsReferenceByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || c == '#' || c >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* PredefinedEntity(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 5> entities{{
        {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}}};
    for (const auto& [entity, text] : entities)
        if (entity == name) return text;
    return nullptr;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of a reference body "#65" or "#x41"; 0 when it names none.
char32_t CharacterOf(std::string_view body) {
    // Only a lowercase "x" marks hexadecimal, e.g. "#x41" gives 0x41 and "#65" gives 65, both "A";
    // "#X41" reads "X" as a decimal digit and yields 0.
    const bool hex = body.size() > 1 && body[1] == 'x';
    std::string_view digits = body.substr(hex ? 2 : 1);
    // At most 8 digits keeps the value within 32 bits: 8 hexadecimal digits are 32 bits and
    // 99999999 is below 2^32.
    if (digits.empty() || digits.size() > 8) return 0;
    char32_t value = 0;
    for (char c : digits) {
        int digit = c >= '0' && c <= '9'                   ? c - '0'
                    : hex && c >= 'a' && c <= 'f'          ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F'          ? c - 'A' + 10
                                                           : -1;
        if (digit < 0) return 0;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // 0 doubles as "no character", which is safe because U+0000 is not an XML character.
    return IsXmlChar(value) ? value : 0;
}

// Standard UTF-8 encoding by range, e.g. U+00E9: 0xE9 >> 6 = 3 gives 0xC3, and 0xE9 & 0x3F = 0x29
// gives 0xA9.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool AppendCharacter(std::string_view body, std::string& out) {
    char32_t c = CharacterOf(body);
    if (c == 0) return false;
    AppendUtf8(c, out);
    return true;
}

// Copies the text to out, handing every well-formed reference body (between
// "&" and ";") to onReference; a reference it does not take is copied as text.
template <class OnReference>
void ScanReferences(std::string_view text, std::string& out, OnReference onReference) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        out.append(text.substr(pos, amp - pos));
        if (amp == text.size()) return;
        std::size_t end = amp + 1;
        while (end < text.size() && IsReferenceByte(static_cast<unsigned char>(text[end]))) ++end;
        // The body must be non-empty and end at ";", e.g. "a &amp; b" gives the body "amp", while
        // "&;" and "& b" are not references.
        const bool terminated = end < text.size() && text[end] == ';' && end > amp + 1;
        if (terminated && onReference(text.substr(amp + 1, end - amp - 1), out)) {
            pos = end + 1;
        } else {
            // When the reference is refused, only the "&" is copied and scanning resumes after it,
            // so the name that follows is copied as plain text on the next pass.
            out += '&';
            pos = amp + 1;
        }
    }
}

// An entity's value as declared: character references are replaced at once,
// entity references when the entity is used.
std::string ReplaceCharacterReferences(std::string_view literal) {
    std::string value;
    ScanReferences(literal, value, [](std::string_view body, std::string& out) {
        // Only character references are replaced at declaration time; entity references stay
        // literal for AppendReference to resolve when used.
        return body[0] == '#' && AppendCharacter(body, out);
    });
    return value;
}

}  // namespace

EntityExpander::EntityExpander(std::string_view doctype) {
    static constexpr std::string_view kDeclaration = "<!ENTITY";
    for (std::size_t pos = doctype.find(kDeclaration); pos != std::string_view::npos;
         pos = doctype.find(kDeclaration, pos)) {
        // Declare gets its own copy of pos, so the search resumes just after this keyword, not
        // after the declaration.
        pos += kDeclaration.size();
        Declare(doctype, pos);
    }
}

// Reads one declaration after "<!ENTITY". Parameter entities (%) and external
// entities (SYSTEM, PUBLIC) are not used in content and are skipped; the first
// declaration of a name wins, and the predefined entities cannot be redeclared.
void EntityExpander::Declare(std::string_view doctype, std::size_t pos) {
    auto skipBlanks = [&] {
        while (pos < doctype.size() && IsBlank(doctype[pos])) ++pos;
    };
    skipBlanks();
    const std::size_t nameStart = pos;
    // "%" is not a reference byte, so a parameter entity yields an empty name and is dropped
    // below.
    while (pos < doctype.size() && IsReferenceByte(static_cast<unsigned char>(doctype[pos])) &&
           doctype[pos] != '#')
        ++pos;
    std::string_view name = doctype.substr(nameStart, pos - nameStart);
    skipBlanks();
    if (name.empty() || pos >= doctype.size() || PredefinedEntity(name)) return;
    const char quote = doctype[pos];
    // After the name, anything but a quote, such as SYSTEM or PUBLIC, ends the declaration
    // unrecorded.
    if (quote != '"' && quote != '\'') return;
    std::size_t close = doctype.find(quote, pos + 1);
    if (close == std::string_view::npos) return;
    // try_emplace leaves an earlier value of the same name in place.
    entities_.try_emplace(std::string(name), ReplaceCharacterReferences(doctype.substr(pos + 1, close - pos - 1)));
}

std::string EntityExpander::Expand(std::string_view raw) {
    std::string out;
    AppendExpanded(raw, out);
    return out;
}

void EntityExpander::AppendExpanded(std::string_view raw, std::string& out) {
    ScanReferences(raw, out, [this](std::string_view body, std::string& sink) { return AppendReference(body, sink); });
}

bool EntityExpander::AppendReference(std::string_view body, std::string& out) {
    // Character references are tried first, so "#..." bodies never reach the entity table; a body
    // that names no valid character is left as text.
    if (body[0] == '#') return AppendCharacter(body, out);
    if (const char* text = PredefinedEntity(body)) {
        out += text;
        return true;
    }
    auto entity = entities_.find(body);
    if (entity == entities_.end()) return false;
    AppendEntity(entity->first, entity->second, out);
    return true;
}

void EntityExpander::AppendEntity(const std::string& name, const std::string& value, std::string& out) {
    // The stack check catches both direct and indirect cycles, e.g. a whose value uses b and b
    // whose value uses a.
    if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end())
        throw EXmlError("The entity \"" + name + "\" refers to itself");
    if (expanding_.size() >= kMaxNesting) throw EXmlError("Entities are nested too deeply at \"" + name + "\"");
    // The declared value's length is counted on every use, before expansion, and never reset, so
    // the limit covers every Expand call on this expander.
    expandedBytes_ += value.size();
    if (expandedBytes_ > kMaxExpandedBytes) throw EXmlError("Entity expansion exceeds the size limit");
    // The name is pushed only for the recursive expansion, so sibling uses of the same entity are
    // not mistaken for self-reference.
    expanding_.push_back(name);
    AppendExpanded(value, out);
    expanding_.pop_back();
}

}  // namespace xml::detail
