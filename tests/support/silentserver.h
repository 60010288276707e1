#pragma once
// A server on 127.0.0.1 that accepts connections and never answers: the hanging source the
// network and window tests need. Plain sockets, so tests without the HTTP server library can
// use it too.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace testservers {

// A listening socket on 127.0.0.1 at a port the system picks, which `port` receives.
inline int listenOnLoopback(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(fd, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Accepts every connection, reads and drops what comes, never writes.
class SilentServer {
public:
    SilentServer()
    {
        m_listen = listenOnLoopback(m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SilentServer()
    {
        m_stop = true;
        m_thread.join();
        for (int fd : m_clients)
            ::close(fd);
        ::close(m_listen);
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

private:
    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> fds {{m_listen, POLLIN, 0}};
            for (int fd : m_clients)
                fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                m_clients.push_back(::accept(m_listen, nullptr, nullptr));
            char buf[4096];
            for (std::size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents & POLLIN)
                    (void)::read(fds[i].fd, buf, sizeof buf);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::vector<int> m_clients;
    std::thread m_thread;
};

} // namespace testservers
