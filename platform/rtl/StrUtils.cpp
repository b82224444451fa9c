/*
 * String routines: ASCII and table-driven UTF-8 case mapping, trimming and case-insensitive
 * comparison, integer and float conversion, quoting, replacing, 1-based position helpers and a
 * small printf-like formatter. The Ansi* case functions and the ignore-case path of StringReplace
 * share MapCase. MapCase's ranges keep each character's UTF-8 byte length, so byte offsets stay
 * valid across a case change. The integer and float parsers share ParseUnsigned and
 * DecimalNumberLength; the Try forms answer false, while StrToInt and StrToFloat raise
 * EConvertError. FormatList drives a one-shot Formatter that takes its arguments left to right.
 */
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rtl {
namespace {

// ---- Case mapping ---------------------------------------------------------

// Upper-case letters from upperFirst to upperLast, every `step`-th one, whose
// lower-case letter lies `delta` code points further.
struct CaseRange {
    char32_t upperFirst;
    char32_t upperLast;
    int delta;
    char32_t step;
};

// ToLower adds delta to a code point inside a row's upper range; ToUpper looks for the code point
// inside the range shifted by delta and subtracts delta. Rows are searched in order and the first
// match wins. Example: the row {0x0100, 0x012E, 1, 2} lowers 0x0104 to 0x0105 and raises 0x0105 to
// 0x0104, while 0x0101 is not lowered because step 2 skips odd offsets.
constexpr CaseRange CaseRanges[] = {
    {0x0041, 0x005A, 0x20, 1},   // A-Z
    {0x00C0, 0x00D6, 0x20, 1},   // Latin-1 (without the multiplication sign)
    {0x00D8, 0x00DE, 0x20, 1},
    {0x0178, 0x0178, -0x79, 1},  // Y with diaeresis, lower case in Latin-1
    {0x0100, 0x012E, 1, 2},      // Latin Extended-A: upper and lower alternate
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0179, 0x017D, 1, 2},
    {0x0391, 0x03A1, 0x20, 1},   // Greek
    {0x03A3, 0x03A9, 0x20, 1},
    {0x0400, 0x040F, 0x50, 1},   // Cyrillic
    {0x0410, 0x042F, 0x20, 1},
    {0xFF21, 0xFF3A, 0x20, 1},   // full-width Latin
};

// Final sigma lies outside every lowered range, since capital sigma 0x03A3 lowers to 0x03C3, so
// ToUpper maps it separately and ToLower never yields it.
constexpr char32_t GreekFinalSigma = 0x03C2;
constexpr char32_t GreekCapitalSigma = 0x03A3;

// Step 1 accepts every code point in the range; step 2 accepts only those at an even distance from
// first.
bool InRange(char32_t c, char32_t first, char32_t last, char32_t step) {
    return c >= first && c <= last && (c - first) % step == 0;
}

// With a negative delta the unsigned arithmetic wraps: for the row 0x0178 with delta -0x79 the
// lowered range is 0x00FF alone, and 0x00FF - (-0x79) gives back 0x0178.
char32_t ToUpper(char32_t c) {
    if (c == GreekFinalSigma) return GreekCapitalSigma;
    for (const CaseRange& r : CaseRanges)
        if (InRange(c, r.upperFirst + r.delta, r.upperLast + r.delta, r.step)) return c - r.delta;
    return c;
}

char32_t ToLower(char32_t c) {
    for (const CaseRange& r : CaseRanges)
        if (InRange(c, r.upperFirst, r.upperLast, r.step)) return c + r.delta;
    return c;
}

// The length of a well-formed two- or three-byte UTF-8 sequence at `at`
// (every letter that changes case is one), else 0.
std::size_t MappableSequence(std::string_view text, std::size_t at) {
    // The caller guarantees at < text.size(); only the continuation bytes are bounds-checked.
    // Leads 0xC0 and 0xC1 are refused because they can only start overlong forms, and four-byte
    // leads answer 0.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    if ((byte(at) & 0xE0) == 0xC0 && byte(at) >= 0xC2 && continuation(at + 1)) return 2;
    if ((byte(at) & 0xF0) == 0xE0 && continuation(at + 1) && continuation(at + 2)) return 3;
    return 0;
}

char32_t DecodeSequence(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    // Example: the bytes C3 89 decode to (0x03 << 6) | 0x09 = 0xC9.
    if (length == 2) return (byte(at) & 0x1F) << 6 | (byte(at + 1) & 0x3F);
    return (byte(at) & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
}

// Writes exactly `length` bytes at out, over the sequence that was decoded; this works because
// each mapping stays in the same UTF-8 length class, e.g. 0xC9 lowers to 0xE9 and both take two
// bytes.
void EncodeSequence(char32_t c, std::size_t length, char* out) {
    if (length == 2) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Applies a case mapping to every character. The mapped ranges keep their
// UTF-8 length, so a character is rewritten in place.
std::string MapCase(std::string_view text, char32_t (*map)(char32_t)) {
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        const unsigned char lead = static_cast<unsigned char>(out[i]);
        if (lead < 0x80) {
            out[i] = static_cast<char>(map(lead));
            ++i;
            continue;
        }
        const std::size_t length = MappableSequence(out, i);
        // Bytes that begin no two- or three-byte sequence (stray continuation bytes, four-byte
        // leads and their tails, truncated sequences) are stepped over one at a time and left
        // unchanged.
        if (length == 0) {
            ++i;
            continue;
        }
        EncodeSequence(map(DecodeSequence(out, i, length)), length, &out[i]);
        i += length;
    }
    return out;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every byte up to the space, control characters included, is trimmed, while the number parsers
// skip only IsBlank's space and tab.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ---- Numbers --------------------------------------------------------------

bool ParseUnsigned(std::string_view digits, int base, std::uint64_t& value) {
    // from_chars for an unsigned type accepts no sign, so "-5" fails here; a value beyond 64 bits
    // gives result_out_of_range and is refused, as is any trailing byte.
    if (digits.empty()) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return error == std::errc() && end == digits.data() + digits.size();
}

// A decimal number: digits with an optional fraction, at least one digit,
// then an optional exponent. Answers the length read, 0 when there is none.
std::size_t DecimalNumberLength(std::string_view text) {
    const auto digitsFrom = [&](std::size_t i) {
        std::size_t end = i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        return end - i;
    };
    // Examples: "12.5e-3" gives 7, ".5" and "5." give 2, while ".", "1e", "inf" and "nan" give 0.
    std::size_t i = digitsFrom(0);
    std::size_t mantissaDigits = i;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = digitsFrom(i + 1);
        mantissaDigits += fraction;
        i += 1 + fraction;
    }
    if (mantissaDigits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const std::size_t exponent = digitsFrom(e);
        if (exponent == 0) return 0;
        i = e + exponent;
    }
    return i;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

}  // namespace

// ---- Case -----------------------------------------------------------------

std::string UpperCase(std::string_view text) {
    // Only a-z change; bytes from 0x80 up are kept as they are, so UTF-8 letters are untouched
    // (AnsiUpperCase maps them).
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperAscii);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

std::string AnsiUpperCase(std::string_view text) { return MapCase(text, ToUpper); }

std::string AnsiLowerCase(std::string_view text) { return MapCase(text, ToLower); }

// ---- Trimming and comparing -----------------------------------------------

std::string TrimLeft(std::string_view text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsTrimmed);
    return std::string(first, text.end());
}

std::string TrimRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

// Example: "\t a b \r\n" trims to "a b"; inner blanks are kept.
std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

int CompareText(std::string_view a, std::string_view b) {
    // Bytes are compared after ASCII upper-casing, as unsigned values, so non-ASCII letters
    // compare case-sensitively; on a common prefix the shorter text is smaller, so ("ab", "ABC")
    // gives -1.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int difference = static_cast<unsigned char>(UpperAscii(a[i])) -
                               static_cast<unsigned char>(UpperAscii(b[i]));
        if (difference != 0) return difference;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    // Because AnsiUpperCase keeps byte lengths, texts of different byte sizes can never match and
    // are refused before any mapping.
    return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

bool StartsText(std::string_view subText, std::string_view text) {
    // The prefix is cut by subText's byte length, which is enough because case-insensitive matches
    // have equal byte lengths.
    return subText.size() <= text.size() && AnsiSameText(subText, text.substr(0, subText.size()));
}

bool EndsText(std::string_view subText, std::string_view text) {
    return subText.size() <= text.size() &&
           AnsiSameText(subText, text.substr(text.size() - subText.size()));
}

// ---- Numbers --------------------------------------------------------------

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

// The 16-byte buffer holds the up to 16 hex digits of any 64-bit value. A digits value of zero or
// below (the formatter's -1) adds no padding; bits 0xFF with digits 4 give "00FF".
std::string HexDigits(std::uint64_t bits, int digits) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, bits, 16).ptr;
    std::string hex = UpperCase(std::string_view(buffer, end - buffer));
    if (static_cast<int>(hex.size()) < digits) hex.insert(0, digits - hex.size(), '0');
    return hex;
}

bool TryStrToInt(std::string_view text, int& value) {
    // Blanks are skipped only before the sign; a trailing blank makes ParseUnsigned fail, so " 12"
    // converts and "12 " does not.
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::string_view digits = text.substr(i);
    int base = 10;
    // '$' or "0x" after the sign selects hexadecimal: "-$10" gives -16.
    if (digits.starts_with('$')) {
        digits.remove_prefix(1);
        base = 16;
    } else if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    std::uint64_t magnitude = 0;
    if (!ParseUnsigned(digits, base, magnitude)) return false;
    // Decimal values must fit an int; hexadecimal ones its 32 bits.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    if (magnitude > limit) return false;
    // Negation is done modulo 2^64 and the low 32 bits are kept, so "-2147483648" gives the
    // smallest int and "$FFFFFFFF" gives -1.
    const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
    value = static_cast<std::int32_t>(bits);
    return true;
}

int StrToInt(std::string_view text) {
    int value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

int StrToIntDef(std::string_view text, int defaultValue) {
    int value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

std::string FloatToStr(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // -0.0 also passes this test and prints as "0".
    if (value == 0) return "0";
    char buffer[32];
    // 15 significant digits in shortest general style: 0.1 + 0.2 prints "0.3". Exponent form is
    // used from 1e15 up and below 0.0001, so 1e15 gives "1E15".
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    const std::string_view text(buffer, end - buffer);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) return std::string(text);
    // "1.5e-07" becomes "1.5E-7".
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return std::string(text.substr(0, e)) + "E" + std::to_string(exponent);
}

bool TryStrToFloat(std::string_view text, double& value) {
    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsBlank(text[last - 1])) --last;
    std::string_view number = text.substr(first, last - first);
    // The sign is taken off here because from_chars accepts '-' but not '+', and so that
    // DecimalNumberLength sees digits only; "--5" and "+-5" are refused.
    const bool negative = number.starts_with('-');
    if (negative || number.starts_with('+')) number.remove_prefix(1);
    // Requiring the whole text to be a plain decimal keeps out "inf" and "nan", which from_chars
    // alone would take; " -.5e+3 " gives -500.
    if (number.empty() || DecimalNumberLength(number) != number.size()) return false;
    double parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    // An exponent beyond double's range, such as "1e400", is refused through result_out_of_range.
    if (error != std::errc() || end != number.data() + number.size()) return false;
    value = negative ? -parsed : parsed;
    return true;
}

double StrToFloat(std::string_view text) {
    double value = 0;
    if (!TryStrToFloat(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return value;
}

// ---- Editing --------------------------------------------------------------

std::string QuotedStr(std::string_view text) {
    // Example: it's becomes 'it''s'.
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags) {
    // An empty pattern would match at every position, so the text is returned unchanged.
    if (oldPattern.empty()) return std::string(text);
    const bool ignoreCase = flags & rfIgnoreCase;
    // Upper-casing keeps byte lengths, so positions in `haystack` are positions in `text`.
    const std::string haystack = ignoreCase ? AnsiUpperCase(text) : std::string(text);
    const std::string needle = ignoreCase ? AnsiUpperCase(oldPattern) : std::string(oldPattern);
    std::string out;
    std::size_t from = 0;
    // Each search starts after the previous match, so replaced text is never searched again and
    // matches do not overlap: "aaa" with "aa" replaced by "b" under rfReplaceAll gives "ba".
    // Without rfReplaceAll only the first match is replaced.
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, from)) {
        out.append(text.substr(from, at - from)).append(newPattern);
        from = at + needle.size();
        if (!(flags & rfReplaceAll)) break;
    }
    return out.append(text.substr(from));
}

int Pos(std::string_view subText, std::string_view text, int offset) {
    // Positions are 1-based in both directions and 0 means not found: Pos("b", "abc", 1) is 2. An
    // empty subText or an offset outside 1..size answers 0.
    if (subText.empty() || offset < 1 || static_cast<std::size_t>(offset) > text.size()) return 0;
    const std::size_t at = text.find(subText, offset - 1);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string Copy(std::string_view text, int index, int count) {
    // An index below 1 counts as 1 and a count past the end is cut off: Copy("hello", 4, 10) is
    // "lo" and Copy("hello", 0, 3) is "hel".
    const std::size_t start = static_cast<std::size_t>(std::max(index, 1)) - 1;
    if (count < 1 || start >= text.size()) return {};
    return std::string(text.substr(start, static_cast<std::size_t>(count)));
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    if (path.ends_with('\\') || path.ends_with('/')) return std::string(path);
    const std::size_t last = path.find_last_of("\\/");
    // The delimiter used last in the path is repeated, else '/': "C:\data" gains '\', "data" gains
    // '/', and an empty path becomes "/".
    const char delimiter = last == std::string_view::npos ? '/' : path[last];
    return std::string(path) + delimiter;
}

// ---- Format ---------------------------------------------------------------

namespace {

// One "%..." item of a format text.
struct FormatSpec {
    bool leftAlign = false;
    int width = 0;
    int precision = -1;  // none given
    char type = 0;       // upper case
};

std::size_t CharacterCount(std::string_view text) {
    // Counts UTF-8 characters by skipping continuation bytes; Pad measures width with it, so "%5s"
    // of one two-byte letter adds four spaces.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `characters` characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t characters) {
    std::size_t i = 0;
    // Stops at the lead byte of character number `characters`, counting from 0, or at the end:
    // "héllo" with 2 gives "hé".
    for (std::size_t seen = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters) break;
    }
    return text.substr(0, i);
}

// Walks the format once, copying literal text and replacing each item with the next argument. The
// format and the arguments are viewed, not copied, so they must outlive the object. Run moves its
// output out, so one Formatter serves one Run.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args) : format_(format), args_(args) {}

    std::string Run() {
        std::size_t i = 0;
        while (i < format_.size()) {
            const std::size_t percent = format_.find('%', i);
            // When no '%' remains, percent is npos and substr copies up to the end.
            out_.append(format_.substr(i, percent - i));
            if (percent == std::string_view::npos) break;
            i = AppendItem(percent + 1);
        }
        return std::move(out_);
    }

private:
    // Formats the item after a "%"; answers the position after it.
    std::size_t AppendItem(std::size_t at) {
        if (at < format_.size() && format_[at] == '%') {
            out_ += '%';
            return at + 1;
        }
        FormatSpec spec;
        at = ParseSpec(at, spec);
        // The spec is parsed before arguments are checked, so a malformed item reports invalid
        // even when arguments run out. Arguments are taken strictly in order; any left over at the
        // end are never read.
        if (nextArg_ >= args_.size())
            throw EConvertError("No argument for format '" + std::string(format_) + "'");
        const FormatArg& arg = args_[nextArg_++];
        Pad(Convert(spec, arg), spec);
        return at;
    }

    // Reads [-][width][.precision]type: "%-8.3s" gives leftAlign, width 8, precision 3 and type
    // 'S'. A '.' with no digits sets precision 0, and a format that ends before the type is
    // invalid.
    std::size_t ParseSpec(std::size_t at, FormatSpec& spec) {
        if (at < format_.size() && format_[at] == '-') {
            spec.leftAlign = true;
            ++at;
        }
        at = ParseNumber(at, spec.width);
        if (at < format_.size() && format_[at] == '.') {
            spec.precision = 0;
            at = ParseNumber(at + 1, spec.precision);
        }
        if (at >= format_.size()) Invalid();
        spec.type = UpperAscii(format_[at]);
        return at + 1;
    }

    std::size_t ParseNumber(std::size_t at, int& value) {
        // Width and precision above 9999 are refused as invalid.
        constexpr int MaxNumber = 9999;
        for (; at < format_.size() && format_[at] >= '0' && format_[at] <= '9'; ++at) {
            value = value * 10 + (format_[at] - '0');
            if (value > MaxNumber) Invalid();
        }
        return at;
    }

    std::string Convert(const FormatSpec& spec, const FormatArg& arg) {
        const FormatArg::Kind kind = arg.kind();
        // Each type needs one argument kind; a mismatch or any other type letter goes to Invalid,
        // which does not return.
        switch (spec.type) {
            case 'D':
                if (kind != FormatArg::Kind::Integer) Invalid();
                // The sign comes before the zero-padded digits of the magnitude, so a negative
                // value of magnitude 42 with precision 4 prints "-0042".
                return (arg.negative() ? "-" : "") + ZeroPadded(std::to_string(arg.magnitude()), spec.precision);
            case 'X':
                if (kind != FormatArg::Kind::Integer) Invalid();
                return HexDigits(arg.bits(), spec.precision);
            case 'S':
                if (kind != FormatArg::Kind::Text) Invalid();
                return std::string(spec.precision < 0 ? arg.text() : FirstCharacters(arg.text(), spec.precision));
            case 'F':
                if (kind != FormatArg::Kind::Float) Invalid();
                // Without a precision two decimals are used: "%f" of 3.14159 gives "3.14".
                return Fixed(arg.floating(), spec.precision < 0 ? 2 : spec.precision);
            default:
                Invalid();
        }
    }

    static std::string ZeroPadded(std::string digits, int precision) {
        if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
        return digits;
    }

    static std::string Fixed(double value, int decimals) {
        if (!std::isfinite(value)) return NonFiniteText(value);
        // The first call only measures the text; the buffer gets one more byte for the terminating
        // NUL that the second call writes, and pop_back then removes it.
        const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
        text.pop_back();
        return text;
    }

    void Pad(const std::string& text, const FormatSpec& spec) {
        const std::size_t characters = CharacterCount(text);
        // Width is counted in characters; a text already wider than the width is kept whole, never
        // cut.
        const std::size_t padding = static_cast<std::size_t>(spec.width) > characters ? spec.width - characters : 0;
        if (!spec.leftAlign) out_.append(padding, ' ');
        out_ += text;
        if (spec.leftAlign) out_.append(padding, ' ');
    }

    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '" + std::string(format_) + "' invalid or incompatible with argument");
    }

    std::string_view format_;
    std::span<const FormatArg> args_;
    std::size_t nextArg_ = 0;
    std::string out_;
};

}  // namespace

// A new Formatter per call keeps no state between calls.
std::string FormatList(std::string_view format, std::span<const FormatArg> args) {
    return Formatter(format, args).Run();
}

}  // namespace rtl
