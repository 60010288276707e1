#include "net/httpclient.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <system_error>

namespace ql::net {
namespace {

// curl_global_init must run before the first handle is made, and call_once makes the first caller
// on any thread do it exactly once.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Per-request state that the three callbacks reach through their user pointer; `request` points at
// the caller's HttpRequest, which must stay alive until perform returns.
struct Transfer {
    const HttpRequest *request = nullptr;
    std::string body;
    std::string headers;
    bool tooLarge = false;
    bool cancelled = false;

    // Once set, the flag stays true even if the caller clears the atomic later, so httpRequest
    // still reports the transfer as cancelled.
    bool cancelAsked()
    {
        if (request->cancel && request->cancel->load())
            cancelled = true;
        return cancelled;
    }
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (t->cancelAsked())
        return 0;
    // Returning 0 instead of n makes libcurl stop with a write error, and the flag tells
    // httpRequest the reason; for example, with an 8 MiB cap, 8 MiB minus 100 bytes already held
    // and a 200-byte chunk arriving, the transfer stops.
    if (t->body.size() + n > t->request->maxBodyBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // A redirect starts a new answer: keep only the headers of the last one.
    if (line.substr(0, 5) == "HTTP/")
        t->headers.clear();
    // Header text is capped at 64 KiB; lines beyond the cap are dropped, but the callback still
    // returns n, so the transfer goes on.
    if (t->headers.size() + n <= 64 * 1024)
        t->headers.append(line);
    return n;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer *>(user)->cancelAsked() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
    void operator()(CURLM *m) const { curl_multi_cleanup(m); }
};
struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

HttpResponse failed(HttpFailure f, std::string message)
{
    HttpResponse r;
    r.failure = f;
    r.error = std::move(message);
    return r;
}

// Runs the transfer in short slices so that a cancel is seen within about 100 ms even while
// the peer sends nothing (the progress callback alone may wait a second between calls).
CURLcode perform(CURL *h, Transfer &t)
{
    // Each call gets its own multi handle, so no state is shared between calls on different
    // threads.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_OK;
    int running = 1;
    for (;;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        // When nothing is left running, the result is taken from the done message for this handle;
        // if no such message is found, the result stays a receive error.
        if (running == 0) {
            int queued = 0;
            rc = CURLE_RECV_ERROR;
            while (CURLMsg *msg = curl_multi_info_read(multi.get(), &queued))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == h)
                    rc = msg->data.result;
            break;
        }
        if (t.cancelAsked()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // Waits at most 100 ms for socket activity before the loop checks the cancel flag again.
        if (curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
    }
    // The easy handle is detached here, before the multi handle is destroyed at the end of this
    // function and before httpRequest frees the easy handle.
    curl_multi_remove_handle(multi.get(), h);
    return rc;
}

} // namespace

HttpResponse httpRequest(const HttpRequest &request)
{
    initCurlOnce();
    const bool post = request.method == "POST";
    if (!post && !request.method.empty() && request.method != "GET")
        return failed(HttpFailure::BadRequest, "unsupported method " + request.method);
    // A NUL byte would silently cut the URL short when it is handed to libcurl as a C string.
    if (request.url.find('\0') != std::string::npos)
        return failed(HttpFailure::BadRequest, "URL holds a NUL byte");

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return failed(HttpFailure::BadRequest, "curl_easy_init failed");
    CURL *h = curl.get();
    Transfer t;
    t.request = &request;

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto &line : request.headers) {
        // A CR or LF inside a line would start another header line, so such a line is refused.
        if (line.find_first_of("\r\n") != std::string::npos || line.find('\0') != std::string::npos)
            return failed(HttpFailure::BadRequest, "header line holds a line break");
        curl_slist *next = curl_slist_append(headers.get(), line.c_str());
        if (!next)
            return failed(HttpFailure::BadRequest, "out of memory");
        // curl_slist_append returns the same head node once the list is not empty, so the old
        // owner is released rather than reset; otherwise the list it still heads would be freed.
        headers.release();
        headers.reset(next);
    }

    // libcurl reads 0 as no time limit, so a zero or negative duration becomes 1 ms and every
    // request keeps a bound.
    auto ms = [](std::chrono::milliseconds d) { return static_cast<long>(d.count() > 0 ? d.count() : 1); };
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ms(request.timeout));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ms(request.connectTimeout));
    curl_easy_setopt(h, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    // libcurl's own cap refuses an answer whose announced length is too large; onBody catches
    // bodies that announce no length.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    // The transfer-info callback is only called when progress is switched on.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // POSTFIELDS points into request.body without copying it, which holds because the caller's
        // request outlives perform.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    }

    // The buffer lives on this frame, which outlasts perform, so libcurl can still write into it.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode rc = perform(h, t);
    HttpResponse r;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &r.status);
    if (rc == CURLE_OK) {
        r.body = std::move(t.body);
        r.rawHeaders = std::move(t.headers);
        return r;
    }
    std::string message = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
    // Cancel is tested first: a cancel seen in onBody surfaces as a write error and must not be
    // reported as a transfer failure.
    if (t.cancelled || rc == CURLE_ABORTED_BY_CALLBACK)
        return failed(HttpFailure::Cancelled, "cancelled");
    // onBody's stop also arrives as a write error, so its flag is checked together with libcurl's
    // own size code.
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return failed(HttpFailure::TooLarge, "answer larger than " + std::to_string(request.maxBodyBytes) + " bytes");
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return failed(HttpFailure::Timeout, message);
    case CURLE_COULDNT_CONNECT: {
        // The system's word for it ("connection refused") says more than the client's summary.
        long osError = 0;
        if (curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osError) == CURLE_OK && osError != 0) {
            // For example, "Connection refused" becomes "connection refused", which matches the
            // lower-case start of the other messages.
            message = std::generic_category().message(static_cast<int>(osError));
            if (!message.empty())
                message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
        }
        return failed(HttpFailure::Connect, message);
    }
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return failed(HttpFailure::Connect, message);
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return failed(HttpFailure::BadRequest, message);
    default:
        return failed(HttpFailure::Transfer, message);
    }
}

std::string fetchBody(const std::string &url, const std::atomic<bool> *cancel)
{
    HttpRequest request;
    request.url = url;
    request.cancel = cancel;
    HttpResponse r = httpRequest(request);
    // Every failure and every non-2xx status reads as "", so callers cannot tell them apart.
    return r.success() ? std::move(r.body) : std::string();
}

} // namespace ql::net
