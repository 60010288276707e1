#pragma once
// A plain HTTP/1.1 client on a socket bound to a chosen loopback source address, so a test can
// speak as several clients (127.0.0.1, 127.0.0.2, …) to a server on 127.0.0.1. Every call is
// bounded by socket timeouts.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace rawhttp {

// A socket from `source` connected to 127.0.0.1:`port`; -1 on failure.
inline int connectFrom(const std::string &source, int port, int timeoutMs = 10000)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval tv {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in from {};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

struct Answer {
    int status = 0;
    std::string headers;
    std::string body;
};

// One request on a connection of its own ("Connection: close"); nullopt when the connection
// fails or the answer is not HTTP.
inline std::optional<Answer> request(const std::string &source, int port, const std::string &method,
    const std::string &target, const std::string &body = {})
{
    const int fd = connectFrom(source, port);
    if (fd < 0)
        return std::nullopt;
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (method == "POST")
        text += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size())
            + "\r\n";
    text += "\r\n" + body;
    std::string reply;
    if (sendAll(fd, text)) {
        char buffer[16384];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const auto end = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos)
        return std::nullopt;
    return Answer {std::atoi(reply.c_str() + 9), reply.substr(0, end), reply.substr(end + 4)};
}

} // namespace rawhttp
