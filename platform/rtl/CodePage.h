#pragma once
// Code pages. Every text in memory is UTF-8; bytes in a code page exist only at
// the boundary (files, ansi strings, byte-length rules). Code page 936 is GBK,
// 950 is Big5, 1252 is Western; 437 stands for "English and every other system
// code page" and is handled as 1252.

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

constexpr int CP_GBK = 936;
constexpr int CP_BIG5 = 950;
constexpr int CP_ENGLISH = 437;
constexpr int CP_WESTERN = 1252;
constexpr int CP_UTF8 = 65001;

// The process's system (ansi) code page: the VX_CODEPAGE environment variable
// when set to a number, otherwise derived from the locale (zh_CN 936, zh_TW and
// zh_HK 950, anything else 1252). SetSystemCodePage overrides it for the process.
int SystemCodePage();
void SetSystemCodePage(int codePage);

// The iconv name of a code page; throws EConvertError for an unknown one.
const char* CodePageCharset(int codePage);

// UTF-8 text to bytes of the code page. A character the code page cannot hold
// becomes '?' (as an ansi conversion loses it), or, when strict, an EConvertError.
std::string ToCodePage(std::string_view utf8, int codePage, bool strict = false);

// Bytes of the code page to UTF-8. An undecodable byte becomes '?', or, when
// strict, an EConvertError naming its offset.
std::string FromCodePage(std::string_view bytes, int codePage, bool strict = false);

// Conversions between two iconv charsets by name (used for declared encodings).
std::string ConvertCharset(std::string_view input, const char* from, const char* to, bool strict);

// The number of bytes the text takes in the code page (a double-byte character counts two).
std::size_t ByteLength(std::string_view utf8, int codePage);

// Through the system code page: what an ansi string would keep of a text.
inline std::string ToAnsi(std::string_view utf8) { return ToCodePage(utf8, SystemCodePage()); }
inline std::string FromAnsi(std::string_view bytes) { return FromCodePage(bytes, SystemCodePage()); }

// True when the text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace rtl

namespace rtl {
// What survives of a text stored as an ansi string of the code page and read
// back: characters the code page cannot hold become '?'.
std::string AnsiRoundTrip(std::string_view utf8, int codePage);
}  // namespace rtl
