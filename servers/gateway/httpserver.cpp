/*
 * Runs the gateway over libmicrohttpd. The daemon calls onRequest several times per request, and a
 * Pending kept in the request's state slot carries the body and status across those calls until
 * the completion callback deletes it. The first call creates Pending and may refuse an announced
 * oversize POST at once; calls with data append the upload up to maxBody; the final call with no
 * data hands the request to Gateway::handle, logs it and queues the answer. listenOn and boundPort
 * prepare the listening socket the daemon is started on.
 */
#include "httpserver.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ql::gateway {

struct HttpServer::Pending {
    // Set when the daemon first calls for this request, so the logged milliseconds cover reading
    // the body too.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::string body;
    bool tooLarge = false;
    bool answered = false; // an answer is queued already: whatever else comes is dropped
};

namespace {

constexpr int kListenBacklog = 511;

MHD_Result toResult(int ok)
{
    // Any value other than MHD_YES, including unexpected ones, maps to MHD_NO.
    return ok == MHD_YES ? MHD_YES : MHD_NO;
}

MHD_Result accessCallback(void *cls, MHD_Connection *connection, const char *url, const char *method,
    const char * /*version*/, const char *upload, std::size_t *uploadSize, void **state)
{
    return toResult(static_cast<HttpServer *>(cls)->onRequest(connection, url, method, upload, uploadSize, state));
}

void completedCallback(void *, MHD_Connection *, void **state, MHD_RequestTerminationCode)
{
    // Deletes the request's Pending whatever the termination code; a null slot does no harm, since
    // deleting null does nothing.
    delete static_cast<HttpServer::Pending *>(*state);
    *state = nullptr;
}

void logCallback(void *cls, const char *format, va_list args)
{
    char text[512];
    // Messages longer than 511 characters are cut by vsnprintf; trailing line breaks are stripped
    // so each message makes one log line.
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = "httpd: ";
    line += text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    (*static_cast<HttpServer::LogLine *>(cls))(line);
}

MHD_Result collectArgument(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    // A null key or value is stored as an empty string.
    static_cast<QueryArguments *>(cls)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

std::string clientAddress(MHD_Connection *connection)
{
    const auto *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr)
        return "?";
    char text[INET6_ADDRSTRLEN] = "?";
    const sockaddr *address = info->client_addr;
    if (address->sa_family == AF_INET) {
        sockaddr_in v4;
        // Copying into a properly typed struct avoids reading through a pointer cast to a
        // different struct type.
        std::memcpy(&v4, address, sizeof v4);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, address, sizeof v6);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    std::string out = text;
    // IPv4 peers on an IPv6 socket show as ::ffff: followed by the dotted address; dropping that
    // 7-character prefix makes them match plain IPv4 text.
    if (out.rfind("::ffff:", 0) == 0 && out.find('.') != std::string::npos)
        out.erase(0, 7);
    return out;
}

MHD_Result send(MHD_Connection *connection, const Answer &answer)
{
    MHD_Response *response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char *>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    const MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Dropping this reference after queueing leaves the daemon's own reference to free the
    // response once sent.
    MHD_destroy_response(response);
    return ok;
}

// Log fields come from the request: no control character may split or forge a line.
std::string printable(std::string_view text)
{
    std::string out(text);
    for (auto &c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

Answer tooLarge()
{
    // Used both for an announced oversize body and for one that grew past the limit while being
    // read.
    return {413, "text/plain; charset=utf-8", "-2", "POST", {}, "413"};
}

} // namespace

HttpServer::HttpServer(Gateway &gateway, HttpLimits limits, LogLine log)
    : m_gateway(gateway)
    , m_limits(limits)
    , m_log(std::move(log))
{
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start(int listenSocket, std::string &error)
{
    // MHD_USE_ITC is what lets MHD_quiesce_daemon in stop work while internal threads are running.
    const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | MHD_USE_ITC;
    // The logger comes first, so that no message of the daemon goes elsewhere.
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logCallback), &m_log},
        {MHD_OPTION_LISTEN_SOCKET, listenSocket, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(m_limits.timeoutSeconds), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(m_limits.perAddress), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(m_limits.connections), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(m_limits.memoryPerConnection), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&completedCallback), nullptr},
    };
    // A pool is asked for only above one thread; with 1 the single internal thread serves
    // everything.
    if (m_limits.threads > 1)
        options.push_back({MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(m_limits.threads), nullptr});
    options.push_back({MHD_OPTION_END, 0, nullptr});
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &accessCallback, this, MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (!m_daemon) {
        error = "the HTTP daemon did not start";
        return false;
    }
    return true;
}

void HttpServer::stop()
{
    if (!m_daemon)
        return;
    // Quiescing takes the listening socket back from the daemon before it stops, so it is closed
    // here rather than left open.
    const MHD_socket listening = MHD_quiesce_daemon(m_daemon);
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
}

int HttpServer::onRequest(
    void *handle, const char *url, const char *method, const char *upload, std::size_t *uploadSize, void **state)
{
    auto *connection = static_cast<MHD_Connection *>(handle);
    if (!*state) {
        auto *pending = new Pending;
        *state = pending;
        // A body announced as too large is answered before it is read.
        if (std::strcmp(method, "POST") == 0) {
            const char *length
                = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            // strtoull reads leading digits only; a header with none counts as 0 and lets the body
            // be read and measured as it arrives.
            if (length && std::strtoull(length, nullptr, 10) > m_limits.maxBody) {
                pending->answered = true;
                log(tooLarge(), clientAddress(connection), 0);
                return send(connection, tooLarge());
            }
        }
        // The first call only sets up the state; the daemon calls again with body data or for the
        // final time.
        return MHD_YES;
    }
    auto *pending = static_cast<Pending *>(*state);
    // After an answer is queued, further upload is reported as consumed and thrown away.
    if (pending->answered) {
        *uploadSize = 0;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
        // Once over the limit the body is emptied and stays refused: with maxBody 65536, chunks of
        // 40000 then 30000 keep the first, then drop both at the second (70000 > 65536).
        if (!pending->tooLarge && pending->body.size() + *uploadSize <= m_limits.maxBody) {
            pending->body.append(upload, *uploadSize);
        } else {
            pending->tooLarge = true;
            pending->body = std::string();
        }
        *uploadSize = 0;
        return MHD_YES;
    }

    const std::string client = clientAddress(connection);
    QueryArguments query;
    Answer answer;
    if (pending->tooLarge) {
        answer = tooLarge();
    } else {
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectArgument, &query);
        answer = m_gateway.handle(Request {method, url, query, pending->body, client, engine::text::localNow()});
    }
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pending->start);
    log(answer, client, ms.count());
    pending->answered = true;
    return send(connection, answer);
}

void HttpServer::log(const Answer &answer, const std::string &client, double ms) const
{
    const auto now = engine::text::localNow();
    char head[64];
    std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
        now.minute, now.second);
    char tail[32];
    std::snprintf(tail, sizeof tail, "%.1fms", ms);
    m_log(std::string(head) + " " + client + " " + printable(answer.kind) + " "
        + (answer.shape.empty() ? "-" : printable(answer.shape)) + " " + printable(answer.result) + " " + tail);
}

int listenOn(const std::string &host, int port, std::string &error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        error = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return -1;
    }
    int fd = -1;
    // Addresses are tried in getaddrinfo's order and the first that binds and listens wins; error
    // holds the text of the last bind or listen failure.
    for (const addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Accepted sockets inherit it: small answers leave at once instead of waiting for an
        // acknowledgement.
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, kListenBacklog) != 0) {
            error = std::string("cannot listen on ") + host + ":" + service + ": " + std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

int boundPort(int socket)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    return ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
}

} // namespace ql::gateway
