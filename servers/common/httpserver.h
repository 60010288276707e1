#pragma once
// Our servers' HTTP side on libmicrohttpd: epoll threads that wait on many connections each, so
// slow or idle clients cost a socket, never a thread. Every request goes whole to a handler
// (httpmessage.h); this part only moves bytes and keeps clients within the limits below.

#include "httpmessage.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

struct MHD_Daemon;
struct MHD_Connection;

namespace ql::servers {

struct HttpLimits {
    unsigned threads = 2;
    unsigned idleSeconds = 15; // a connection silent this long is closed
    // A request must have come in whole (headers and body) this long after the connection
    // opened or its previous answer went out. The idle limit alone would let a client keep a
    // connection by sending a byte now and then.
    unsigned requestSeconds = 10;
    unsigned requestsPerConnection = 100; // then the answer closes the connection
    unsigned perAddress = 32; // connections from one client address at once
    unsigned connections = 1000; // connections at once in all
    // Request line, headers and read buffer: a longer head gets 414 or 431 and the connection
    // closes.
    std::size_t memoryPerConnection = 32 * 1024;
    std::size_t maxBody = 64 * 1024;
};

class HttpServer {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest &)>;
    using LogLine = std::function<void(const std::string &)>;

    HttpServer(Handler handler, HttpLimits limits, LogLine log);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Listens on the socket (bound and listening already, see listenOn); false with a message
    // when the daemon cannot start.
    bool start(int listenSocket, std::string &error);
    // Stops taking connections, lets running requests end, closes every connection and the
    // listening socket.
    void stop();

    // The daemon's callbacks; public only so the C callbacks can reach them.
    struct Pending;
    struct Connections;
    int onRequest(MHD_Connection *connection, const char *url, const char *method, const char *upload,
        std::size_t *uploadSize, void **state);
    void logLine(const std::string &line) const;
    Connections &connections() { return *m_connections; }

private:
    void sweep();
    // Queues `reply` as the request's answer (closing the connection when it is its last) and
    // logs it.
    int answer(MHD_Connection *connection, Pending &pending, const std::string &client, HttpAnswer reply);

    Handler m_handler;
    HttpLimits m_limits;
    LogLine m_log;
    std::unique_ptr<Connections> m_connections;
    MHD_Daemon *m_daemon = nullptr;
};

// A socket bound to HOST:PORT and listening (port 0 picks a free one); -1 with a message.
int listenOn(const std::string &host, int port, std::string &error);
int boundPort(int socket);
// Room for as many connections as the limits allow, within what the system grants.
void raiseFileLimit(unsigned connections);

} // namespace ql::servers
