#pragma once
// What the loopback load clients share: their command line, a keep-alive HTTP/1.1 connection
// from a chosen loopback address, and percentiles of latencies.

#include "rawhttp.h"

#include <netinet/tcp.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace loadclient {

struct CommonOptions {
    int port = 0;
    int connections = 16;
    int seconds = 30;
};

// "--name value" pairs: --port, --connections and --seconds here, the others through `other`,
// which says whether it knew the name. Bad input ends the program with code 2.
inline void parseOptions(int argc, char **argv, const std::string &usageText, CommonOptions &common,
    const std::function<bool(const std::string &name, const std::string &value)> &other)
{
    auto fail = [&](const std::string &message) {
        std::cerr << argv[0] << ": " << message << "\nusage: " << usageText << "\n";
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            fail(name + " needs a value");
        const std::string value = argv[++i];
        if (name == "--port")
            common.port = std::atoi(value.c_str());
        else if (name == "--connections")
            common.connections = std::max(1, std::atoi(value.c_str()));
        else if (name == "--seconds")
            common.seconds = std::max(1, std::atoi(value.c_str()));
        else if (!other(name, value))
            fail("unknown option " + name);
    }
    if (common.port <= 0 || common.port > 65535)
        fail("--port is needed");
}

class Connection {
public:
    // A connection from `source` to 127.0.0.1:`port`; a receive waits at most `timeoutMs`.
    explicit Connection(int port, const std::string &source = "127.0.0.1", int timeoutMs = 10000)
        : m_fd(rawhttp::connectFrom(source, port, timeoutMs))
    {
        const int on = 1;
        if (m_fd >= 0)
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_fd >= 0; }
    int socket() const { return m_fd; }

    bool sendAll(const std::string &bytes) { return rawhttp::sendAll(m_fd, bytes); }

    // One request and its answer's body; false when the connection failed or the status is
    // not 200. `closing` tells whether the server ends the connection after this answer.
    bool exchange(const std::string &request, std::string &body, bool *closing = nullptr)
    {
        if (!sendAll(request))
            return false;
        std::size_t headEnd;
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos)
            if (!fill())
                return false;
        const std::string head = m_buffer.substr(0, headEnd);
        const auto length = head.find("Content-Length: ");
        if (head.compare(0, 12, "HTTP/1.1 200") != 0 || length == std::string::npos)
            return false;
        const std::size_t size = std::strtoul(head.c_str() + length + 16, nullptr, 10);
        while (m_buffer.size() < headEnd + 4 + size)
            if (!fill())
                return false;
        body = m_buffer.substr(headEnd + 4, size);
        m_buffer.erase(0, headEnd + 4 + size);
        if (closing)
            *closing = head.find("Connection: close") != std::string::npos;
        return true;
    }

private:
    bool fill()
    {
        char chunk[16384];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int m_fd = -1;
    std::string m_buffer;
};

inline double percentile(std::vector<double> &v, double p)
{
    if (v.empty())
        return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

} // namespace loadclient
