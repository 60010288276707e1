#pragma once
// The gateway's HTTP side on libmicrohttpd: epoll threads that wait on many connections each,
// so slow or idle clients cost a socket, never a thread. Every request hands its bytes to the
// Gateway and writes one log line.

#include "handler.h"

#include <cstddef>
#include <functional>
#include <string>

struct MHD_Daemon;

namespace ql::gateway {

struct HttpLimits {
    unsigned threads = 2;
    unsigned timeoutSeconds = 15; // a connection silent this long is closed
    unsigned perAddress = 32; // connections from one client address at once
    unsigned connections = 1000; // connections at once in all
    std::size_t memoryPerConnection = 32 * 1024; // request line, headers and read buffer
    std::size_t maxBody = 64 * 1024;
};

class HttpServer {
public:
    using LogLine = std::function<void(const std::string &)>;

    HttpServer(Gateway &gateway, HttpLimits limits, LogLine log);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Listens on the socket (bound and listening already); false with a message when the
    // daemon cannot start.
    bool start(int listenSocket, std::string &error);
    // Stops taking connections, lets running requests end, closes every connection.
    void stop();

    // The daemon's callbacks; public only so the C callbacks can reach them.
    struct Pending;
    int onRequest(void *connection, const char *url, const char *method, const char *upload, std::size_t *uploadSize,
        void **state);
    void log(const Answer &answer, const std::string &client, double ms) const;

private:
    Gateway &m_gateway;
    HttpLimits m_limits;
    LogLine m_log;
    MHD_Daemon *m_daemon = nullptr;
};

// A socket bound to HOST:PORT and listening (port 0 picks a free one); -1 with a message.
int listenOn(const std::string &host, int port, std::string &error);
int boundPort(int socket);

} // namespace ql::gateway
