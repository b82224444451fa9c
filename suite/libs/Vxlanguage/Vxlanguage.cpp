#include "suite/libs/Vxlanguage/Vxlanguage.h"

#include "platform/rtl/CodePage.h"

#include <opencc/Exception.hpp>
#include <opencc/opencc.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// The conversion tables: Taiwan-standard traditional characters, which is what
// the Big5 script holds, with phrases deciding where one simplified character
// stands for several traditional ones.
constexpr const char* kToTraditional = "s2tw.json";
constexpr const char* kToSimplified = "tw2s.json";

// The converters are opened on first use and kept while the library is
// loaded; a failed opening is tried again by the next call.
const opencc::SimpleConverter& ToTraditional() {
    static const opencc::SimpleConverter converter(kToTraditional);
    return converter;
}

const opencc::SimpleConverter& ToSimplified() {
    static const opencc::SimpleConverter converter(kToSimplified);
    return converter;
}

using TTables = const opencc::SimpleConverter& (*)();

// The tables stop at a zero byte, so the pieces between zero bytes are
// converted one by one and the zero bytes kept between them.
std::string ConvertPieces(const opencc::SimpleConverter& converter, std::string_view text) {
    std::string result;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\0', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) result += converter.Convert(piece.data(), piece.size());
        if (end == std::string_view::npos) return result;
        result += '\0';
        start = end + 1;
    }
}

bool Convert(TTables tables, const char* configuration, const char* text, std::size_t length, TVxTextSink sink,
             void* context) {
    std::string answer;
    bool converted = false;
    try {
        const std::string_view input(text ? text : "", text ? length : 0);
        if (!rtl::IsValidUtf8(input)) throw std::runtime_error("The text to convert is not valid UTF-8");
        answer = ConvertPieces(tables(), input);
        converted = true;
    } catch (const opencc::Exception& failure) {
        answer = std::string("The text cannot be converted with ") + configuration + ": " + failure.what();
    } catch (const std::exception& failure) {
        answer = failure.what();
    }
    sink(context, answer.data(), answer.size());
    return converted;
}

}  // namespace

extern "C" bool GBtoBIG5(const char* text, std::size_t length, TVxTextSink sink, void* context) {
    return Convert(&ToTraditional, kToTraditional, text, length, sink, context);
}

extern "C" bool BIG5toGB(const char* text, std::size_t length, TVxTextSink sink, void* context) {
    return Convert(&ToSimplified, kToSimplified, text, length, sink, context);
}
