/*
 * Picks the process's ansi code page and converts text between UTF-8 and code pages through iconv.
 * SystemCodePage returns the override stored by SetSystemCodePage, or else a value taken once from
 * VX_CODEPAGE or the locale variables. ConvertCharset takes an iconv descriptor from a per-thread
 * cache and converts through a 1024-byte buffer. On bad input it either throws or writes '?' and
 * skips past the bad bytes; ToCodePage, FromCodePage, ByteLength and AnsiRoundTrip are built on
 * it.
 */
#include "platform/rtl/CodePage.h"

#include "platform/rtl/SysUtils.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace rtl {
namespace {

// 0 means no override, so SetSystemCodePage(0) brings back the environment's value.
std::atomic<int> g_overrideCodePage{0};

int CodePageFromLocale() {
    const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides on its own: with LC_CTYPE=en_US.UTF-8 and
        // LANG=zh_CN.GBK the result is 1252.
        if (!value || !*value) continue;
        std::string locale(value);
        if (locale.rfind("zh_CN", 0) == 0 || locale.rfind("zh_SG", 0) == 0) return CP_GBK;
        if (locale.rfind("zh_TW", 0) == 0 || locale.rfind("zh_HK", 0) == 0) return CP_BIG5;
        return CP_WESTERN;
    }
    return CP_WESTERN;
}

int CodePageFromEnvironment() {
    const char* value = std::getenv("VX_CODEPAGE");
    if (value && *value) {
        char* end = nullptr;
        long cp = std::strtol(value, &end, 10);
        // The whole text must be a positive decimal number: "936" gives 936, while "936x" or "0"
        // fall back to the locale. An unknown number passes here and is rejected by
        // CodePageCharset when a conversion needs it.
        if (end && *end == '\0' && cp > 0) return static_cast<int>(cp);
    }
    return CodePageFromLocale();
}

// One open conversion descriptor per direction and thread; iconv_open is costly.
class IconvCache {
public:
    iconv_t Get(const char* from, const char* to) {
        auto key = std::make_pair(std::string(from), std::string(to));
        auto it = handles_.find(key);
        if (it != handles_.end()) {
            // Resets the reused descriptor's shift state so nothing left by the previous
            // conversion affects this one.
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
            return it->second;
        }
        iconv_t cd = iconv_open(to, from);
        // A failed open is not cached, so the next call tries again.
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw EConvertError(std::string("Unsupported conversion from ") + from + " to " + to);
        handles_.emplace(std::move(key), cd);
        return cd;
    }
    ~IconvCache() {
        for (auto& entry : handles_) iconv_close(entry.second);
    }

private:
    std::map<std::pair<std::string, std::string>, iconv_t> handles_;
};

iconv_t OpenConversion(const char* from, const char* to) {
    // thread_local because a descriptor carries conversion state and must not be used by two
    // threads at once; the cache's destructor closes the descriptors when the thread ends.
    thread_local IconvCache cache;
    return cache.Get(from, to);
}

// Length of the UTF-8 sequence starting with the byte, 1 for a stray byte.
std::size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Bytes to skip past a UTF-8 character that cannot be converted: the whole
// character when it is well-formed (a character the target cannot hold), else
// the lead byte and only the continuation bytes that follow it.
std::size_t Utf8CharacterSpan(const char* text, std::size_t left) {
    std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[0]));
    std::size_t span = 1;
    while (span < length && span < left && (static_cast<unsigned char>(text[span]) & 0xC0) == 0x80) ++span;
    return span;
}

}  // namespace

int SystemCodePage() {
    int cp = g_overrideCodePage.load();
    if (cp) return cp;
    // Read at the first call that finds no override; later changes to the environment are not
    // seen.
    static const int fromEnvironment = CodePageFromEnvironment();
    return fromEnvironment;
}

void SetSystemCodePage(int codePage) { g_overrideCodePage.store(codePage); }

const char* CodePageCharset(int codePage) {
    switch (codePage) {
        case CP_GBK: return "CP936";
        case CP_BIG5: return "BIG5";
        case CP_ENGLISH:
        case CP_WESTERN: return "CP1252";
        case CP_UTF8: return "UTF-8";
        default: break;
    }
    throw EConvertError("Unsupported code page " + std::to_string(codePage));
}

std::string ConvertCharset(std::string_view input, const char* from, const char* to, bool strict) {
    iconv_t cd = OpenConversion(from, to);
    const bool fromUtf8 = strcasecmp(from, "UTF-8") == 0;
    std::string out;
    out.reserve(input.size() + input.size() / 2 + 8);
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // iconv converts up to the failing point before returning -1, so the output produced so
        // far is kept in every case.
        out.append(buffer, outPtr - buffer);
        if (rc != static_cast<std::size_t>(-1)) continue;
        // E2BIG only means the buffer is full; in and inLeft already point past what was
        // converted, so the loop continues with a fresh buffer.
        if (errno == E2BIG) continue;
        // EILSEQ: a character the target cannot hold or an invalid input sequence;
        // EINVAL: an incomplete sequence at the end of the input.
        std::size_t offset = input.size() - inLeft;
        if (strict)
            throw EConvertError(std::string("Cannot convert text from ") + from + " to " + to +
                                " at byte " + std::to_string(offset));
        std::size_t skip = fromUtf8 ? Utf8CharacterSpan(in, inLeft) : 1;
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The replacement character in the target charset: '?' is ASCII in all of ours.
        out.push_back('?');
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    // A call with no input writes any closing shift sequence the target charset needs.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);  // flush any shift state
    out.append(buffer, outPtr - buffer);
    return out;
}

std::string ToCodePage(std::string_view utf8, int codePage, bool strict) {
    return ConvertCharset(utf8, "UTF-8", CodePageCharset(codePage), strict);
}

std::string FromCodePage(std::string_view bytes, int codePage, bool strict) {
    return ConvertCharset(bytes, CodePageCharset(codePage), "UTF-8", strict);
}

std::size_t ByteLength(std::string_view utf8, int codePage) { return ToCodePage(utf8, codePage).size(); }

std::string AnsiRoundTrip(std::string_view utf8, int codePage) {
    return FromCodePage(ToCodePage(utf8, codePage), codePage);
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t len = Utf8SequenceLength(lead);
        if (len == 1 && lead >= 0x80) return false;
        if (i + len > text.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

}  // namespace rtl
