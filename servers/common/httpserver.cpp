#include "httpserver.h"

#include "requestcheck.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ql::servers {

using Clock = std::chrono::steady_clock;

struct HttpServer::Pending {
    Clock::time_point start = Clock::now();
    std::string body;
    bool tooLarge = false;
    bool answered = false; // an answer is queued already: whatever else comes is dropped
};

// The open connections and when each began waiting for its current request, for the request
// deadline; a sweeping thread closes the ones past it.
struct HttpServer::Connections {
    struct Entry {
        int socket = -1;
        Clock::time_point since = Clock::now();
        bool reading = true; // no answer queued for the current request yet
        unsigned answers = 0;
        // The current request's target as sent, for the head check (cut past the longest taken).
        std::string target;
        std::string address;
        bool evicted = false;
    };
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::unordered_map<MHD_Connection *, Entry> open;
    std::unordered_map<std::string, unsigned> perAddress; // open connections of each address
    std::size_t crowded = 0; // from this many open connections on, a newcomer evicts one
    std::size_t pressed = 0; // from this many on, heads get the shorter deadline
    // Closed connections whose sockets are kept a while to take in what the client still
    // sends, with when that ends.
    struct Lingering {
        int socket;
        Clock::time_point until;
        std::size_t budget; // bytes it may still drop
    };
    std::vector<Lingering> lingering;
    std::thread sweeper;

    // Counts an answer; true when it is the last this connection gets.
    bool answered(MHD_Connection *connection, unsigned most)
    {
        const std::lock_guard lock(mutex);
        const auto it = open.find(connection);
        if (it == open.end())
            return false;
        it->second.reading = false;
        return ++it->second.answers >= most;
    }
};

namespace {

constexpr int kListenBacklog = 1024;
constexpr auto kSweepEvery = std::chrono::milliseconds(250);
constexpr std::size_t kStreamBlock = 32 * 1024;
constexpr auto kLingerFor = std::chrono::seconds(2);
constexpr std::size_t kMostLingering = 1024;
constexpr std::size_t kLingerBytes = 256 * 1024;
// Under a crowd: connections of an address holding at most this many are spared while others
// can go, and a request head has this long to come in whole.
constexpr unsigned kFewPerAddress = 2;
constexpr auto kPressedRequestTime = std::chrono::seconds(2);

MHD_Result toResult(int ok)
{
    return ok == MHD_YES ? MHD_YES : MHD_NO;
}

MHD_Result accessCallback(void *cls, MHD_Connection *connection, const char *url, const char *method,
    const char * /*version*/, const char *upload, std::size_t *uploadSize, void **state)
{
    return toResult(static_cast<HttpServer *>(cls)->onRequest(connection, url, method, upload, uploadSize, state));
}

void completedCallback(void *cls, MHD_Connection *connection, void **state, MHD_RequestTerminationCode)
{
    delete static_cast<HttpServer::Pending *>(*state);
    *state = nullptr;
    // The deadline of the next request on this connection runs from here.
    auto &connections = static_cast<HttpServer *>(cls)->connections();
    const std::lock_guard lock(connections.mutex);
    if (const auto it = connections.open.find(connection); it != connections.open.end()) {
        it->second.reading = true;
        it->second.since = Clock::now();
    }
}

// Drops what the client has sent, at most `budget` bytes in all; true once it has closed its
// side, the socket failed or the budget is spent.
bool drained(int socket, std::size_t &budget)
{
    char buffer[4096];
    while (budget > 0) {
        const ssize_t n = ::recv(socket, buffer, std::min(sizeof buffer, budget), MSG_DONTWAIT);
        if (n > 0) {
            budget -= static_cast<std::size_t>(n);
            continue;
        }
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    return true;
}

// A socket closed while requests the server will not read are still in it (a client that
// sends requests back to back, past the last its connection gets) makes the system reset the
// connection, and the reset throws away the answers the client has not read yet, the last with
// its "Connection: close" among them. So the server ends its sending and keeps a duplicate of
// the socket for a short while, dropping what still comes, until the client closes its side.
// A client that goes on sending regardless is cut off after a bounded amount.
void lingerOn(HttpServer::Connections &connections, int socket)
{
    if (socket < 0)
        return;
    ::shutdown(socket, SHUT_WR);
    std::size_t budget = kLingerBytes;
    if (drained(socket, budget) || connections.lingering.size() >= kMostLingering)
        return;
    const int kept = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0)
        connections.lingering.push_back({kept, Clock::now() + kLingerFor, budget});
}

std::string clientAddress(MHD_Connection *connection);

// A crowd that fills every slot (many addresses, each under its own cap) would shut out every
// newcomer. So when the server is nearly full, a newcomer of an address that holds few
// connections closes the connection that has waited longest for a request (keep-alive without
// one in flight, or a head still coming in), preferring those of addresses that hold many. A
// client that is being answered is never chosen. The lock is held.
void evictOne(HttpServer::Connections &connections, MHD_Connection *newcomer)
{
    HttpServer::Connections::Entry *victim = nullptr;
    bool victimCrowded = false;
    for (auto &[connection, entry] : connections.open) {
        if (connection == newcomer || !entry.reading || entry.evicted || entry.socket < 0)
            continue;
        const bool crowded = connections.perAddress[entry.address] > kFewPerAddress;
        if (!victim || (crowded && !victimCrowded) || (crowded == victimCrowded && entry.since < victim->since)) {
            victim = &entry;
            victimCrowded = crowded;
        }
    }
    if (!victim)
        return;
    // The daemon sees the end of the stream and closes the connection itself.
    ::shutdown(victim->socket, SHUT_RDWR);
    victim->evicted = true;
    victim->reading = false;
}

void connectionCallback(void *cls, MHD_Connection *connection, void **, MHD_ConnectionNotificationCode code)
{
    auto &connections = static_cast<HttpServer *>(cls)->connections();
    // Comes before the daemon closes the socket: the sweeper, holding the lock, never shuts
    // down a socket number that was closed and given to someone else.
    const std::lock_guard lock(connections.mutex);
    if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        const auto it = connections.open.find(connection);
        if (it == connections.open.end())
            return;
        lingerOn(connections, it->second.socket);
        if (const auto count = connections.perAddress.find(it->second.address);
            count != connections.perAddress.end() && --count->second == 0)
            connections.perAddress.erase(count);
        connections.open.erase(it);
        return;
    }
    if (code != MHD_CONNECTION_NOTIFY_STARTED)
        return;
    auto &entry = connections.open[connection];
    if (const auto *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
        entry.socket = info->connect_fd;
    entry.address = clientAddress(connection);
    const unsigned held = ++connections.perAddress[entry.address];
    if (connections.open.size() <= connections.crowded)
        return;
    // Nearly full: the remaining slots are kept for addresses that hold few. A crowding address
    // is sent away at once, which costs no one else their connection.
    if (held > kFewPerAddress && entry.socket >= 0) {
        ::shutdown(entry.socket, SHUT_RDWR);
        entry.evicted = true;
        entry.reading = false;
        return;
    }
    evictOne(connections, connection);
}

void logCallback(void *cls, const char *format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line = "httpd: ";
    line += text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    static_cast<const HttpServer *>(cls)->logLine(line);
}

MHD_Result collectField(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    static_cast<HttpFields *>(cls)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

// libmicrohttpd 0.9.75 (the newest the package registry has) joins a folded line (obs-fold) to
// the field's *name* in a copy ("Transfer-Encoding:\r\n chunked" reads as a field
// "Transfer-Encodingchunked" with an empty value), leaving the value where it was. In a line read
// as it came the value follows the name's end (the colon, now its terminator) after blanks only;
// in a joined one it does not.
bool foldedField(const char *key, const char *value, std::size_t nameLength)
{
    constexpr std::size_t kMostBlanks = 256;
    const char *afterColon = key + nameLength + 1;
    if (value < afterColon || static_cast<std::size_t>(value - afterColon) > kMostBlanks)
        return true;
    return !std::all_of(afterColon, value, [](char c) { return c == ' ' || c == '\t'; });
}

struct HeadFields {
    HttpFields fields;
    std::vector<bool> folded;
};

MHD_Result collectHeadField(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto &head = *static_cast<HeadFields *>(cls);
    const std::string name = key ? key : "";
    head.folded.push_back(key && value && foldedField(key, value, name.size()));
    head.fields.emplace_back(name, value ? value : "");
    return MHD_YES;
}

// The request line's target as sent, before the daemon decodes it (a "%00" ends the decoded
// path early); the daemon's state for the request stays empty.
void *targetCallback(void *cls, const char *uri, MHD_Connection *connection)
{
    auto &connections = static_cast<HttpServer *>(cls)->connections();
    const std::lock_guard lock(connections.mutex);
    if (const auto it = connections.open.find(connection); it != connections.open.end() && uri)
        it->second.target.assign(uri, std::min(std::strlen(uri), kMaxTargetBytes + 1));
    return nullptr;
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
        std::memcpy(&v4, address, sizeof v4);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        sockaddr_in6 v6;
        std::memcpy(&v6, address, sizeof v6);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    std::string out = text;
    if (out.rfind("::ffff:", 0) == 0 && out.find('.') != std::string::npos)
        out.erase(0, 7);
    return out;
}

using Stream = std::function<std::size_t(char *, std::size_t)>;

ssize_t readStream(void *cls, std::uint64_t, char *buffer, std::size_t room)
{
    try {
        const std::size_t n = (*static_cast<Stream *>(cls))(buffer, room);
        return n == 0 ? MHD_CONTENT_READER_END_OF_STREAM : static_cast<ssize_t>(std::min(n, room));
    } catch (const std::exception &) {
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
}

void freeStream(void *cls)
{
    delete static_cast<Stream *>(cls);
}

void freeBody(void *cls)
{
    delete static_cast<std::string *>(cls);
}

MHD_Result send(MHD_Connection *connection, HttpAnswer &&answer)
{
    MHD_Response *response = nullptr;
    if (answer.stream) {
        auto *stream = new Stream(std::move(answer.stream));
        response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamBlock, &readStream, stream, &freeStream);
        if (!response)
            delete stream;
    } else {
        // Handed over as it is: chart pages run to megabytes.
        auto *body = new std::string(std::move(answer.body));
        response = MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(), &freeBody, body);
        if (!response)
            delete body;
    }
    if (!response)
        return MHD_NO;
    if (!answer.contentType.empty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    for (const auto &[name, value] : answer.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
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

std::string localTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

HttpServer::HttpServer(Handler handler, HttpLimits limits, LogLine log)
    : m_handler(std::move(handler))
    , m_limits(limits)
    , m_log(std::move(log))
    , m_connections(std::make_unique<Connections>())
{
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start(int listenSocket, std::string &error)
{
    const unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG | MHD_USE_ITC;
    // The logger comes first, so that no message of the daemon goes elsewhere.
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logCallback), this},
        {MHD_OPTION_LISTEN_SOCKET, listenSocket, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(m_limits.idleSeconds), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(m_limits.perAddress), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(m_limits.connections), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(m_limits.memoryPerConnection), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&completedCallback), this},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&connectionCallback), this},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&targetCallback), this},
    };
    if (m_limits.threads > 1)
        options.push_back({MHD_OPTION_THREAD_POOL_SIZE, static_cast<intptr_t>(m_limits.threads), nullptr});
    options.push_back({MHD_OPTION_END, 0, nullptr});
    m_daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &accessCallback, this, MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (!m_daemon) {
        error = "the HTTP daemon did not start";
        return false;
    }
    m_connections->stopping = false;
    // Room for a crowd's newcomers below the daemon's own cap, which refuses them unheard; the
    // thread pool shares that cap out, so the margin covers an uneven share too.
    m_connections->crowded = m_limits.connections - m_limits.connections / 5;
    m_connections->pressed = m_limits.connections / 2;
    m_connections->sweeper = std::thread([this] { sweep(); });
    return true;
}

void HttpServer::stop()
{
    if (!m_daemon)
        return;
    {
        const std::lock_guard lock(m_connections->mutex);
        m_connections->stopping = true;
    }
    m_connections->wake.notify_all();
    m_connections->sweeper.join();
    const MHD_socket listening = MHD_quiesce_daemon(m_daemon);
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    for (const auto &kept : m_connections->lingering)
        ::close(kept.socket);
    m_connections->lingering.clear();
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
}

void HttpServer::sweep()
{
    const auto normalLimit = std::chrono::seconds(m_limits.requestSeconds);
    const auto pressedLimit = std::min<std::chrono::seconds>(normalLimit, kPressedRequestTime);
    std::unique_lock lock(m_connections->mutex);
    while (!m_connections->wake.wait_for(lock, kSweepEvery, [this] { return m_connections->stopping; })) {
        const auto now = Clock::now();
        std::erase_if(m_connections->lingering, [now](Connections::Lingering &kept) {
            if (!drained(kept.socket, kept.budget) && now < kept.until)
                return false;
            ::close(kept.socket);
            return true;
        });
        const auto limit = m_connections->open.size() > m_connections->pressed ? pressedLimit : normalLimit;
        for (auto &[connection, entry] : m_connections->open) {
            if (entry.reading && entry.socket >= 0 && now - entry.since > limit) {
                // The daemon sees the end of the stream and closes the connection itself.
                ::shutdown(entry.socket, SHUT_RDWR);
                entry.reading = false;
            }
        }
    }
}

int HttpServer::onRequest(MHD_Connection *connection, const char *url, const char *method, const char *upload,
    std::size_t *uploadSize, void **state)
{
    HttpFields headers;
    if (!*state) {
        auto *pending = new Pending;
        *state = pending;
        HeadFields head;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeadField, &head);
        std::string target;
        {
            const std::lock_guard lock(m_connections->mutex);
            if (const auto it = m_connections->open.find(connection); it != m_connections->open.end())
                target = std::move(it->second.target);
        }
        std::vector<HeadField> fields;
        for (std::size_t i = 0; i < head.fields.size(); ++i)
            fields.push_back({head.fields[i].first, head.fields[i].second, head.folded[i]});
        if (const auto refused = headRefusal(target, fields)) {
            // Nothing after this head can be trusted to start a request: answered, and the
            // connection ends with the answer.
            const char *text = refused->status == 414 ? "414 request target too long\r\n"
                : refused->status == 501              ? "501 not implemented\r\n"
                                                      : "400 bad request\r\n";
            HttpAnswer refusal {refused->status, "text/plain; charset=utf-8", text, {}, {},
                std::to_string(refused->status) + " " + refused->why};
            refusal.headers.emplace_back(MHD_HTTP_HEADER_CONNECTION, "close");
            return answer(connection, *pending, clientAddress(connection), std::move(refusal));
        }
        headers = std::move(head.fields);
        // A body announced as too large is answered before it is read.
        const char *length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        if (!length || std::strtoull(length, nullptr, 10) <= m_limits.maxBody)
            return MHD_YES;
        pending->tooLarge = true;
    }
    auto *pending = static_cast<Pending *>(*state);
    if (pending->answered) {
        *uploadSize = 0;
        return MHD_YES;
    }
    if (*uploadSize != 0) {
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
    HttpFields query;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectField, &query);
    if (headers.empty())
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectField, &headers);
    const HttpRequest request {method, url, query, headers, pending->body, client, pending->tooLarge};
    {
        // Whole and being answered: no longer a connection waiting for a request.
        const std::lock_guard lock(m_connections->mutex);
        if (const auto it = m_connections->open.find(connection); it != m_connections->open.end())
            it->second.reading = false;
    }
    HttpAnswer reply;
    try {
        reply = m_handler(request);
    } catch (...) {
        // The daemon is C: nothing may pass through it. The client learns of it, the log says why.
        std::string why = "unknown exception";
        try {
            throw;
        } catch (const std::exception &e) {
            why = e.what();
        } catch (...) {
        }
        logLine("httpd: " + printable(request.method) + " " + printable(request.path) + " failed: " + why);
        reply = {500, "text/plain; charset=utf-8", "500 internal error\r\n", {}, {}, {}};
    }
    return answer(connection, *pending, client, std::move(reply));
}

int HttpServer::answer(MHD_Connection *connection, Pending &pending, const std::string &client, HttpAnswer reply)
{
    pending.answered = true;
    const bool closing = std::any_of(reply.headers.begin(), reply.headers.end(),
        [](const auto &field) { return sameName(field.first, MHD_HTTP_HEADER_CONNECTION); });
    if (m_connections->answered(connection, m_limits.requestsPerConnection) && !closing)
        reply.headers.emplace_back(MHD_HTTP_HEADER_CONNECTION, "close");
    if (!reply.logText.empty()) {
        char ms[32];
        std::snprintf(
            ms, sizeof ms, "%.1fms", std::chrono::duration<double, std::milli>(Clock::now() - pending.start).count());
        logLine(localTimeText() + " " + client + " " + printable(reply.logText) + " " + ms);
    }
    return send(connection, std::move(reply));
}

void HttpServer::logLine(const std::string &line) const
{
    if (m_log)
        m_log(line);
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

void raiseFileLimit(unsigned connections)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const rlim_t wanted = static_cast<rlim_t>(connections) + 64;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace ql::servers
