#pragma once
// Servers on 127.0.0.1 for the network tests: our own HTTP side on a free port, answering
// through a handler the test gives, and a server that accepts connections and never answers
// (silentserver.h).

#include "silentserver.h"

#include "common/httpserver.h"

#include <string>
#include <utility>

namespace testservers {

using ql::servers::HttpAnswer;
using ql::servers::HttpRequest;

class LocalServer {
public:
    explicit LocalServer(ql::servers::HttpServer::Handler handler)
        : m_server(std::move(handler), {}, {})
    {
        std::string error;
        const int listening = ql::servers::listenOn("127.0.0.1", 0, error);
        if (listening >= 0 && m_server.start(listening, error))
            m_port = ql::servers::boundPort(listening);
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

private:
    ql::servers::HttpServer m_server;
    int m_port = 0;
};

inline HttpAnswer answer(std::string body, int status = 200, std::string contentType = "text/plain")
{
    HttpAnswer a;
    a.status = status;
    a.contentType = std::move(contentType);
    a.body = std::move(body);
    return a;
}

} // namespace testservers
