#pragma once
// The translator library of the suite: converts Chinese text between the GB
// script (simplified characters) and the Big5 script (traditional characters,
// Taiwan standard). Texts are UTF-8 on both sides; a character without a
// counterpart in the other script (Latin letters, digits, kana, characters
// both scripts share) stays as it is. The module loads the library at run time
// and calls its two exports through this declaration.

#include <cstddef>

extern "C" {

// Converts `length` bytes of UTF-8 text. On success it returns true and points
// `*result` at the converted text of `*resultLength` bytes, valid until the
// next call on the same thread. On failure (text that is not UTF-8, conversion
// tables that cannot be opened) it returns false and points `*result` at the
// reason, a zero-terminated text valid until the next call on the same thread.
using TVxConvertText = bool (*)(const char* text, std::size_t length, const char** result,
                                std::size_t* resultLength);

// Simplified characters to traditional ones.
bool GBtoBIG5(const char* text, std::size_t length, const char** result, std::size_t* resultLength);
// Traditional characters to simplified ones.
bool BIG5toGB(const char* text, std::size_t length, const char** result, std::size_t* resultLength);

}
