#include "suite/libs/Vxlanguage/Vxlanguage.h"

#include "platform/rtl/CodePage.h"

#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>
#include <opencc/Exception.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// The conversion tables: Taiwan-standard traditional characters, which is what
// the Big5 script holds, with phrases deciding where one simplified character
// stands for several traditional ones.
constexpr const char* kToTraditional = "s2tw.json";
constexpr const char* kToSimplified = "tw2s.json";

// OpenCC's installed data folder (with a trailing "/"), set by the build.
constexpr const char* kDataFolder = VX_OPENCC_DATA_FOLDER;

// The configuration with every dictionary file it names made absolute in
// the data folder, so that OpenCC, which looks in the current directory
// first, never takes a stray file of that name in its place.
std::string WithAbsoluteFiles(const std::string& json) {
    constexpr std::string_view key = "\"file\"";
    std::string result = json;
    for (std::size_t at = result.find(key); at != std::string::npos; at = result.find(key, at)) {
        at = result.find_first_not_of(" \t\r\n", at + key.size());
        if (at == std::string::npos || result[at] != ':') continue;
        at = result.find_first_not_of(" \t\r\n", at + 1);
        if (at == std::string::npos || result[at] != '"') continue;
        ++at;
        if (at < result.size() && result[at] != '/') result.insert(at, kDataFolder);
    }
    return result;
}

// The converter of a configuration file of the data folder, opened by its absolute name.
opencc::ConverterPtr OpenConverter(const char* configuration) {
    const std::string file = std::string(kDataFolder) + configuration;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw opencc::FileNotFound(file);
    const std::string json((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    return opencc::Config().NewFromString(WithAbsoluteFiles(json), kDataFolder);
}

// The converters are opened on first use and kept while the library is
// loaded; a failed opening is tried again by the next call.
const opencc::Converter& ToTraditional() {
    static const opencc::ConverterPtr converter = OpenConverter(kToTraditional);
    return *converter;
}

const opencc::Converter& ToSimplified() {
    static const opencc::ConverterPtr converter = OpenConverter(kToSimplified);
    return *converter;
}

using TTables = const opencc::Converter& (*)();

// The tables stop at a zero byte, so the pieces between zero bytes are
// converted one by one and the zero bytes kept between them.
std::string ConvertPieces(const opencc::Converter& converter, std::string_view text) {
    std::string result;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\0', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) result += converter.Convert(std::string(piece));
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
