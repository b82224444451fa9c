#pragma once
// Text helpers in the manner of the class library. Texts are UTF-8; positions
// and lengths count bytes, as the class library counts the characters of an
// ansi string.

#include "platform/rtl/SysUtils.h"

#include <array>
#include <climits>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace rtl {

// ---- Case -----------------------------------------------------------------

// ASCII letters only; every other byte is kept.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Also the letters of Latin-1, Latin Extended-A, Greek, Cyrillic and the
// full-width Latin letters; other characters (CJK among them) and invalid
// UTF-8 are kept. The byte length never changes, so positions found in the
// converted text hold in the original.
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// ---- Trimming and comparing -----------------------------------------------

// Remove blanks and control characters (bytes up to ' ') at the ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// ASCII case-insensitive: negative, zero or positive as a sorts before,
// with or after b.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Case-insensitive by AnsiUpperCase.
bool AnsiSameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view subText, std::string_view text);
bool EndsText(std::string_view subText, std::string_view text);

// ---- Numbers --------------------------------------------------------------

std::string IntToStr(std::int64_t value);

// Upper-case hexadecimal digits of the value's bits (a negative value in the
// two's complement of its type), at least `digits` of them.
std::string HexDigits(std::uint64_t bits, int digits);
template <std::integral T>
std::string IntToHex(T value, int digits) {
    return HexDigits(static_cast<std::make_unsigned_t<T>>(value), digits);
}

// Optional leading blanks, an optional sign, then decimal digits or "$" / "0x"
// and hexadecimal digits (a hexadecimal value up to FFFFFFFF wraps into the
// negative range). Nothing may follow. StrToInt raises EConvertError
// "'<text>' is not a valid integer value".
bool TryStrToInt(std::string_view text, int& value);
int StrToInt(std::string_view text);
int StrToIntDef(std::string_view text, int defaultValue);

// Up to 15 significant digits with "." as decimal point, in scientific form
// ("1.5E-7", "1E20") when the exponent is below -4 or above 14.
std::string FloatToStr(double value);
// Optional blanks around an optional sign, digits with an optional "."
// fraction and an optional exponent ("1.5", "-.5", "2e10"). StrToFloat raises
// EConvertError "'<text>' is not a valid floating point value".
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);

// ---- Editing --------------------------------------------------------------

// The text in single quotes, each quote inside doubled.
std::string QuotedStr(std::string_view text);

enum TReplaceFlags : unsigned { rfNone = 0, rfReplaceAll = 1, rfIgnoreCase = 2 };
constexpr TReplaceFlags operator|(TReplaceFlags a, TReplaceFlags b) {
    return static_cast<TReplaceFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Replaces the first (or, with rfReplaceAll, every) occurrence of oldPattern;
// rfIgnoreCase compares by AnsiUpperCase. An empty pattern replaces nothing.
std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);

// The 1-based position of subText in text at or after `offset`; 0 when it is
// absent, empty, or the offset lies outside the text.
int Pos(std::string_view subText, std::string_view text, int offset = 1);
// `count` bytes from the 1-based `index`: an index below 1 counts as 1, and
// the count is clipped to the text's end; nothing for an index past the end
// or a count below 1.
std::string Copy(std::string_view text, int index, int count = INT_MAX);

// The path with a trailing delimiter: kept when it ends with "\" or "/",
// otherwise the delimiter the path already uses is added ("/" when none).
std::string IncludeTrailingPathDelimiter(std::string_view path);

// ---- Format ---------------------------------------------------------------

// One argument of Format: an integer, a floating-point number or a text.
// Booleans and single characters are refused at compile time.
class FormatArg {
public:
    enum class Kind { Integer, Float, Text };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value)
        : kind_(Kind::Integer),
          negative_(std::cmp_less(value, 0)),
          bits_(static_cast<std::make_unsigned_t<T>>(value)),
          magnitude_(negative_ ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value)) {}
    template <std::floating_point T>
    FormatArg(T value) : kind_(Kind::Float), float_(static_cast<double>(value)) {}
    FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
    FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}

    Kind kind() const { return kind_; }
    bool negative() const { return negative_; }
    // The integer's bits in the two's complement of its own type.
    std::uint64_t bits() const { return bits_; }
    std::uint64_t magnitude() const { return magnitude_; }
    double floating() const { return float_; }
    std::string_view text() const { return text_; }

private:
    Kind kind_;
    bool negative_ = false;
    std::uint64_t bits_ = 0;
    std::uint64_t magnitude_ = 0;
    double float_ = 0.0;
    std::string_view text_;
};

// Formats like the class library's Format: "%" ["-"] [width] ["." precision]
// type, the type being (in either case)
//   d  a decimal integer, precision = minimum digits (zero padded)
//   x  upper-case hexadecimal digits, precision = minimum digits
//   s  a text, precision = maximum characters
//   f  a fixed-point number, precision = decimals (2 when not given)
// and "%%" a percent sign. Width pads with blanks on the left ("-": right);
// widths and precisions of texts count characters, not bytes. A type that
// does not fit the argument, an unknown type or a missing argument raises
// EConvertError; arguments beyond those used are ignored.
std::string FormatList(std::string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(format, list);
}

}  // namespace rtl
