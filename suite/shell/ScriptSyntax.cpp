/*
 * Splits a script line into words and turns key names and modal-answer names into VCL key codes,
 * shift states and modal results. SplitScriptWords walks the line once, skipping blanks, stopping
 * at a leading '#', and hands each quoted word to ReadQuoted, which throws EScriptError on a bad
 * escape or an unclosed quote. TryParseKey peels "Modifier+" prefixes off the name, then looks up
 * what is left in the named-key table, as a single letter or digit, or as F1 to F12. Names are
 * compared with rtl::SameText.
 */
#include "suite/shell/ScriptSyntax.h"

#include "platform/rtl/StrUtils.h"

#include <array>
#include <utility>

namespace shell {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads a quoted word starting after its opening quote; `pos` ends after the closing quote.
std::string ReadQuoted(std::string_view line, std::size_t& pos) {
    std::string word;
    while (pos < line.size()) {
        const char c = line[pos++];
        // A closing quote ends the word and leaves pos just past it, so "" yields an empty word.
        if (c == '"') return word;
        if (c != '\\') {
            word += c;
            continue;
        }
        if (pos >= line.size() || (line[pos] != '"' && line[pos] != '\\'))
            throw EScriptError("a backslash inside quotes must be followed by \" or \\");
        word += line[pos++];
    }
    throw EScriptError("the quoted word is not closed");
}

struct TNamedKey {
    const char* Name;
    vcl::WORD Key;
};

constexpr std::array kNamedKeys{
    TNamedKey{"Enter", vcl::VK_RETURN}, TNamedKey{"Return", vcl::VK_RETURN}, TNamedKey{"Esc", vcl::VK_ESCAPE},
    TNamedKey{"Escape", vcl::VK_ESCAPE}, TNamedKey{"Tab", vcl::VK_TAB},       TNamedKey{"Space", vcl::VK_SPACE},
    TNamedKey{"Backspace", vcl::VK_BACK}, TNamedKey{"Delete", vcl::VK_DELETE}, TNamedKey{"Del", vcl::VK_DELETE},
    TNamedKey{"Insert", vcl::VK_INSERT}, TNamedKey{"Ins", vcl::VK_INSERT},    TNamedKey{"Home", vcl::VK_HOME},
    TNamedKey{"End", vcl::VK_END},       TNamedKey{"PgUp", vcl::VK_PRIOR},    TNamedKey{"PageUp", vcl::VK_PRIOR},
    TNamedKey{"PgDn", vcl::VK_NEXT},     TNamedKey{"PageDown", vcl::VK_NEXT}, TNamedKey{"Up", vcl::VK_UP},
    TNamedKey{"Down", vcl::VK_DOWN},     TNamedKey{"Left", vcl::VK_LEFT},     TNamedKey{"Right", vcl::VK_RIGHT},
};

// F1 to F12.
bool TryParseFunctionKey(std::string_view name, vcl::WORD& key) {
    // Accepts "F" or "f" followed by one or two digits; for example "F12" builds number 12.
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f')) return false;
    int number = 0;
    for (char digit : name.substr(1)) {
        if (digit < '0' || digit > '9') return false;
        number = number * 10 + (digit - '0');
    }
    if (number < 1 || number > 12) return false;
    // Relies on VK_F1 to VK_F12 being consecutive codes; "F3" gives VK_F1 + 2.
    key = static_cast<vcl::WORD>(vcl::VK_F1 + number - 1);
    return true;
}

bool TryParseKeyName(std::string_view name, vcl::WORD& key) {
    for (const TNamedKey& named : kNamedKeys) {
        if (rtl::SameText(name, named.Name)) {
            key = named.Key;
            return true;
        }
    }
    if (name.size() == 1) {
        // A letter is upper-cased because its virtual key code is the upper-case character's code,
        // so "a" and "A" both give 'A'; a digit's code is the digit's character code.
        const char c = rtl::UpperCase(name)[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            key = static_cast<vcl::WORD>(c);
            return true;
        }
    }
    return TryParseFunctionKey(name, key);
}

bool TryParseModifier(std::string_view name, vcl::TShiftState& shift) {
    if (rtl::SameText(name, "Ctrl")) shift.Include(vcl::ssCtrl);
    else if (rtl::SameText(name, "Shift")) shift.Include(vcl::ssShift);
    else if (rtl::SameText(name, "Alt")) shift.Include(vcl::ssAlt);
    else return false;
    return true;
}

}  // namespace

std::vector<std::string> SplitScriptWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (true) {
        while (pos < line.size() && IsBlank(line[pos])) ++pos;
        if (pos >= line.size()) break;
        // '#' only starts a comment before the first word; inside later words, as in `type #1`, it
        // is an ordinary character.
        if (words.empty() && line[pos] == '#') break;
        if (line[pos] == '"') {
            ++pos;
            words.push_back(ReadQuoted(line, pos));
            // A word such as "a"b throws rather than being joined into one word.
            if (pos < line.size() && !IsBlank(line[pos]))
                throw EScriptError("a quoted word must be followed by a blank");
            continue;
        }
        const std::size_t start = pos;
        while (pos < line.size() && !IsBlank(line[pos])) ++pos;
        // Only a leading quote starts a quoted word, so a"b stays the single word a"b.
        words.emplace_back(line.substr(start, pos - start));
    }
    return words;
}

bool TryParseKey(std::string_view name, TKeyStroke& stroke) {
    TKeyStroke parsed;
    std::string_view rest = name;
    // The loop stops when no '+' is left or the '+' is the last character, so "Ctrl+Shift+F5"
    // reads Ctrl, then Shift, then the key F5, while in "Ctrl++" the last '+' is left as the key
    // name and fails.
    for (std::size_t plus = rest.find('+'); plus != std::string_view::npos && plus + 1 < rest.size();
         plus = rest.find('+')) {
        // An unknown or empty modifier, as in "+A", fails the whole name.
        if (!TryParseModifier(rest.substr(0, plus), parsed.Shift)) return false;
        rest.remove_prefix(plus + 1);
    }
    if (!TryParseKeyName(rest, parsed.Key)) return false;
    // The stroke is written only on success, so a failed parse leaves the caller's value
    // unchanged.
    stroke = parsed;
    return true;
}

bool TryParseModalResult(std::string_view name, vcl::TModalResult& result) {
    static constexpr std::array<std::pair<const char*, vcl::TModalResult>, 10> kResults{{
        {"OK", vcl::mrOk},
        {"Cancel", vcl::mrCancel},
        {"Abort", vcl::mrAbort},
        {"Retry", vcl::mrRetry},
        {"Ignore", vcl::mrIgnore},
        {"Yes", vcl::mrYes},
        {"No", vcl::mrNo},
        {"All", vcl::mrAll},
        {"NoToAll", vcl::mrNoToAll},
        {"YesToAll", vcl::mrYesToAll},
    }};
    // The first match wins; no two names in this table differ only in case.
    for (const auto& [text, value] : kResults) {
        if (rtl::SameText(name, text)) {
            result = value;
            return true;
        }
    }
    return false;
}

}  // namespace shell
