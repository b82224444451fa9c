/*
 * Implements the single export. Post sends the request through a fresh libcurl handle as a
 * SOAP-style POST and gathers the status, content type and body. BodyText converts the body to
 * UTF-8 using the declared charset, WriteAnswerFile stores it, and only then is the HTTP status
 * judged. Every failure becomes an exception that CallWebServiceFx turns into text kept in a
 * per-thread string, which is why the returned pointer lasts only until the same thread calls
 * again.
 */
#include "suite/libs/CallWebService/CallWebService.h"

#include "platform/os/Path.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

#include <curl/curl.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr long kConnectTimeoutSeconds = 15;
constexpr long kTransferTimeoutSeconds = 120;

// Kept per thread, so concurrent callers each hold their own failure text.
thread_local std::string t_failure;

struct TAnswer {
    long Status = 0;
    std::string ContentType;
    std::string Body;
};

using CurlEasy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlHeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// The function-local static runs curl_global_init once and keeps its result. A failed start is
// therefore reported again on every call rather than retried.
void InitialiseCurlOnce() {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK)
        throw std::runtime_error(std::string("The HTTP library cannot start: ") + curl_easy_strerror(initialised));
}

// libcurl's write callback appends each chunk. Returning the full size tells curl the data was
// taken; any other value would abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

CurlHeaders RequestHeaders(std::string_view method) {
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    list = curl_slist_append(list, ("SOAPAction: \"" + std::string(method) + "\"").c_str());
    return CurlHeaders(list, &curl_slist_free_all);
}

// Posts the request and collects the answer; a service that cannot be reached is a runtime_error.
TAnswer Post(const std::string& address, const std::string& method, const std::string& request) {
    InitialiseCurlOnce();
    CurlEasy curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw std::runtime_error("The HTTP library cannot make a request");
    CurlHeaders headers = RequestHeaders(method);
    TAnswer answer;
    // On failure curl fills this with a detailed message, which is preferred over the generic text
    // of the result code.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, request.data());
    // The size is given explicitly, so the body is not measured with strlen. curl reads request's
    // buffer during perform, and the caller's string outlives that call.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(request.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.Body);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTransferTimeoutSeconds);
    // Keeps curl from using signals for its timeouts, which matters when it runs on threads other
    // than the main one.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK)
        throw std::runtime_error("The web service at " + address + " cannot be reached: " +
                                 (*error ? error : curl_easy_strerror(result)));
    // Read only after a completed transfer. An HTTP error status is not a curl failure, so it is
    // judged later by the caller.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.Status);
    const char* contentType = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType);
    answer.ContentType = contentType ? contentType : "";
    return answer;
}

// The charset a content type declares ("text/xml; charset=GB2312"), "" when none.
std::string DeclaredCharset(const std::string& contentType) {
    std::string lower = rtl::LowerCase(contentType);
    std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // Searching the lowered copy but cutting the original keeps the charset's own case. For
    // example, text/xml; Charset="GB2312"; x=1 gives GB2312 after the ';' cut, the trim and the
    // quote removal.
    std::string charset = contentType.substr(at + 8);
    charset = charset.substr(0, charset.find(';'));
    charset = rtl::Trim(charset);
    if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') charset = charset.substr(1, charset.size() - 2);
    return charset;
}

// The body as UTF-8: decoded by the declared charset, taken as it is without one.
std::string BodyText(const TAnswer& answer) {
    std::string charset = DeclaredCharset(answer.ContentType);
    // With no charset, or with UTF-8, the bytes are passed on unchanged.
    if (charset.empty() || rtl::SameText(charset, "utf-8")) return answer.Body;
    return rtl::ConvertCharset(answer.Body, charset.c_str(), "UTF-8", true);
}

void WriteAnswerFile(const std::string& fileName, const std::string& text) {
    std::ofstream file(os::NativePath(fileName), std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) throw std::runtime_error("The answer file " + fileName + " cannot be written");
}

std::string Text(const char* argument) { return argument ? argument : ""; }

}  // namespace

extern "C" const char* CallWebServiceFx(const char* address, const char* method, const char* request,
                                        const char* answerFile) {
    try {
        if (Text(address).empty()) throw std::runtime_error("No web service address was given");
        if (Text(answerFile).empty()) throw std::runtime_error("No answer file was given");
        TAnswer answer = Post(Text(address), Text(method), Text(request));
        WriteAnswerFile(answerFile, BodyText(answer));
        // Checked after the file is written, so the body of an error answer is still there for the
        // caller to read.
        if (answer.Status >= 400)
            throw std::runtime_error("The web service at " + Text(address) + " answered with HTTP status " +
                                     std::to_string(answer.Status));
        return nullptr;
    } catch (const std::exception& failure) {
        t_failure = failure.what();
        return t_failure.c_str();
    }
}
