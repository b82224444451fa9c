#pragma once
// The translator library of the suite: converts Chinese text between the GB
// script (simplified characters) and the Big5 script (traditional characters,
// Taiwan standard). Texts are UTF-8 on both sides; a character without a
// counterpart in the other script (Latin letters, digits, kana, characters
// both scripts share) stays as it is. The module loads the library at run time
// and calls its two exports through this declaration.

#include <cstddef>

extern "C" {

// Receives the answer of a conversion: `length` bytes at `text`, valid during
// the call only; `context` is the caller's, passed through unchanged.
using TVxTextSink = void (*)(void* context, const char* text, std::size_t length);

// Converts `length` bytes of UTF-8 text and hands the answer to `sink`: on
// success the converted text and true; on failure (text that is not UTF-8,
// conversion tables that cannot be opened) the reason and false. The library
// keeps nothing between calls, so threads may convert at the same time.
using TVxConvertText = bool (*)(const char* text, std::size_t length, TVxTextSink sink, void* context);

// Simplified characters to traditional ones.
bool GBtoBIG5(const char* text, std::size_t length, TVxTextSink sink, void* context);
// Traditional characters to simplified ones.
bool BIG5toGB(const char* text, std::size_t length, TVxTextSink sink, void* context);

}

#ifdef __cplusplus
#include <string>

// A sink that keeps the answer in the std::string its context points at.
inline void VxKeepText(void* context, const char* text, std::size_t length) {
    static_cast<std::string*>(context)->assign(text, length);
}
#endif
