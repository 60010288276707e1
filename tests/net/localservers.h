#pragma once
// Servers on 127.0.0.1 for the network tests: an httplib server on a free port, and a server
// that accepts connections and never answers (silentserver.h).

#include "silentserver.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace testservers {

class LocalServer {
public:
    explicit LocalServer(const std::function<void(httplib::Server &)> &setup)
    {
        setup(m_server);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // stop() only acts on a running server: wait until it runs, so the destructor ends it.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace testservers
