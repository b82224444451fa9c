#include "support/LibStrs.h"

#include "support/AlertLog.h"

#include "platform/os/DynLib.h"
#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "suite/libs/CallWebService/CallWebService.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace vx {

using rtl::Variant;

namespace {

constexpr std::size_t npos = std::string::npos;

// ---- Replacing ------------------------------------------------------------------

// The next occurrence at or after `from` that replacing may take: one that
// starts before the text inserted last, or reaches past the end of the
// inserted region; one lying wholly inside inserted text is passed over.
std::size_t NextReplaceable(const std::string& text, std::string_view oldText, std::size_t from,
                            std::size_t insertedStart, std::size_t insertedEnd) {
    for (std::size_t at = text.find(oldText, from); at != npos; at = text.find(oldText, at + 1))
        if (at < insertedStart || at + oldText.size() > insertedEnd) return at;
    return npos;
}

// ---- Code pages ------------------------------------------------------------------

// The code page itself when texts can be converted to it, else the system code page.
int ConvertibleCodePage(int codePage) {
    try {
        rtl::CodePageCharset(codePage);
        return codePage;
    } catch (const rtl::EConvertError&) {
        return rtl::SystemCodePage();
    }
}

using StringRule = std::function<Variant(const std::string&)>;

// The array with its wide strings converted: a one-dimensional array also
// inside its elements that are arrays, a two-dimensional one only its own
// elements; arrays of more dimensions stay.
Variant ConvertArrayStrings(const Variant& array, const StringRule& convertWide) {
    Variant result = array;
    const int dimensions = result.DimCount();
    if (dimensions > 2) return result;
    for (Variant& element : result.Elements()) {
        if (dimensions == 1 && element.IsArray()) element = ConvertArrayStrings(element, convertWide);
        else if (element.IsWideString()) element = convertWide(element.AsString());
    }
    return result;
}

// The walk shared by VariantToAnsi and VariantToWide; a failure leaves the
// value as it was and is written to the "libstrs" log.
Variant ConvertStrings(const Variant& value, const StringRule& convert, std::string_view logLine) {
    try {
        if (value.IsArray()) return ConvertArrayStrings(value, convert);
        if (value.IsString()) return convert(value.AsString());
        return value;
    } catch (const std::exception& error) {
        WriteAlertLog("libstrs", std::string(logLine) + error.what(), "D");
        return value;
    }
}

// ---- The web-service call -----------------------------------------------------------

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool TraceRequested() {
    std::vector<std::string> arguments = os::CommandLineArguments();
    return !arguments.empty() && rtl::UpperCase(arguments.back()) == "T";
}

std::string AnswerFileName() {
    return GetLongTempFolder() + "~Tarvo_" + rtl::FormatDateTime("yyyymmddhhnnsszzz", rtl::Now()) + ".tmp";
}

// The answer's text: UTF-8 (a byte order mark is dropped), or else bytes of the system code page.
std::string DecodeAnswer(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
    return rtl::IsValidUtf8(bytes) ? std::string(bytes) : rtl::FromAnsi(bytes);
}

// The answer file's text, and the file removed; false when there is no file.
bool TakeAnswerFile(const std::string& fileName, std::string& answer) {
    const os::TFileContent content = os::ReadFileContent(fileName);
    if (!content.WasRead()) return false;
    os::DeleteFile(fileName);
    answer = DecodeAnswer(content.bytes);
    return true;
}

}  // namespace

// ---- Fields of a delimited text --------------------------------------------------

std::string GetDelimitedField(std::string_view text, std::string_view separator, int index) {
    std::string field;
    int number = 0;
    for (bool found = true; found && number < index;) {
        ++number;
        std::size_t at = separator.empty() ? npos : text.find(separator);
        found = at != npos;
        field = text.substr(0, at);
        text.remove_prefix(found ? at + separator.size() : text.size());
    }
    return number == index ? field : std::string();
}

int CountDelimitedFields(std::string_view text, std::string_view separator) {
    if (text.empty()) return 0;
    int fields = 1;
    if (separator.empty()) return fields;
    for (std::size_t at = text.find(separator); at != npos; at = text.find(separator, at + separator.size())) ++fields;
    return fields;
}

std::string CutFirstField(std::string& text, std::string_view separator) {
    std::size_t at = separator.empty() ? npos : text.find(separator);
    std::string field = text.substr(0, at);
    text = at == npos ? std::string() : text.substr(at + separator.size());
    return field;
}

// ---- Replacing and numbers ----------------------------------------------------------

// Replacing goes left to right. After each replacement the search resumes just
// far enough back to find an occurrence that the replacement completed across
// the start of the text it put in, and goes on past the inserted region to
// occurrences reaching beyond it; an occurrence lying wholly inside inserted
// text is not looked at again. This always ends: every replacement either
// eats into the text after the inserted region (original text, never
// inserted) or into the text before the last insertion, which only shrinks
// until the next replacement after it.
//
// It gives the same result as replacing the first occurrence and starting
// again from the beginning until none is left, whenever the new text is not
// longer than the old one, and whenever no replacement creates an occurrence
// out of inserted text alone. Where the restart would take such an occurrence
// -- always when the new text contains the old one -- it often never ends;
// here inserted text is left as it is.
std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText, bool trim) {
    std::string result(text);
    if (oldText.empty() || rtl::AnsiSameText(oldText, newText)) return trim ? rtl::Trim(result) : result;
    const std::size_t reachBack = oldText.size() - 1;
    std::size_t insertedStart = 0;
    std::size_t insertedEnd = 0;
    std::size_t at = NextReplaceable(result, oldText, 0, insertedStart, insertedEnd);
    while (at != npos) {
        result.replace(at, oldText.size(), newText);
        // The inserted region now ends where the replaced span or the region ended,
        // moved by the change of length.
        insertedEnd = std::max(insertedEnd, at + oldText.size()) + newText.size() - oldText.size();
        insertedStart = at;
        at = NextReplaceable(result, oldText, at > reachBack ? at - reachBack : 0, insertedStart, insertedEnd);
    }
    return trim ? rtl::Trim(result) : result;
}

double StrToFloatDefault(std::string_view text, double defaultValue) {
    double value = 0.0;
    return rtl::TryStrToFloat(text, value) ? value : defaultValue;
}

std::string LeadingCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < count; ++characters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

// ---- Code pages ---------------------------------------------------------------------

std::string WideToAnsi(std::string_view wide, int codePage) {
    return rtl::AnsiRoundTrip(wide.substr(0, wide.find('\0')), ConvertibleCodePage(codePage));
}

std::string AnsiToWide(std::string_view ansi, int codePage) {
    return rtl::AnsiRoundTrip(ansi, ConvertibleCodePage(codePage));
}

// Every text in memory is UTF-8, so the passage through the system code page
// that comes first where a string changes its kind (an ansi string widened, a
// wide string narrowed) moves the same characters from one kind of string to
// the other; what the result keeps is what the target code page holds.
Variant VariantToAnsi(const Variant& value, int codePage) {
    return ConvertStrings(
        value, [codePage](const std::string& text) { return Variant::Ansi(WideToAnsi(text, codePage)); },
        "LINE[2735] ");
}

Variant VariantToWide(const Variant& value, int codePage) {
    return ConvertStrings(
        value, [codePage](const std::string& text) { return Variant(AnsiToWide(text, codePage)); },
        "LINE[115] ");
}

// ---- Files and the web-service call ----------------------------------------------------

std::string GetLongTempFolder() { return os::TempFolder(); }

void CallWebService(std::string_view address, std::string_view method, std::string_view request,
                    std::string& answer) {
    answer.clear();
    const std::string fileName = AnswerFileName();
    // Each load adds a reference that is never given back: the library stays loaded.
    os::ModuleHandle library = os::LoadLibrary("CallWebService.dll");
    if (TraceRequested()) vcl::ShowMessage("跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。");
    if (!library) return;
    auto callWebService = reinterpret_cast<TCallWebServiceFx>(os::GetProcAddress(library, "CallWebServiceFx"));
    if (!callWebService) return;
    const char* failure = callWebService(std::string(address).c_str(), std::string(method).c_str(),
                                         std::string(request).c_str(), fileName.c_str());
    const std::string failureText = failure ? failure : "";
    const bool answered = TakeAnswerFile(fileName, answer);
    if (failure) throw rtl::Exception(failureText);
    if (!answered) throw rtl::EOSError("The web service's answer file " + fileName + " cannot be read");
}

}  // namespace vx
