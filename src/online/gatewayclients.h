#pragma once
// The program's gateway clients: the primary gateway (configuration, slots, the board) and the
// secondary one (the site copy of a post), configured once from qingluan.ini and sharing one
// cookie jar. Each call hands out a client of its own, so a switch to the secondary gateway
// never affects another request.

#include "config/programconfig.h"
#include "net/remotegateway.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace ql::online {

class GatewayClients {
public:
    GatewayClients();
    explicit GatewayClients(engine::config::GatewaySettings settings);

    // The gateway configuration; before it, the defaults (our gateway on this machine).
    void configure(const engine::config::GatewaySettings &settings) { m_settings = settings; }
    const engine::config::GatewaySettings &settings() const { return m_settings; }

    // The longest a conversation with a gateway may take: each client handed out below ends its
    // requests this long after it was handed out, however the gateway drips its answers.
    static constexpr std::chrono::milliseconds kConversationLimit {20000};
    void setConversationLimit(std::chrono::milliseconds limit) { m_conversationLimit = limit; }
    // Answers other than 200 are failures (see RemoteGateway::setStatusChecked).
    void setStatusChecked(bool checked) { m_statusChecked = checked; }

    net::RemoteGateway primary(const std::atomic<bool> *cancel = nullptr) const;
    net::RemoteGateway secondary(const std::atomic<bool> *cancel = nullptr) const;
    // For the program's other requests to the gateway's host (slot pictures).
    const std::shared_ptr<net::CookieJar> &cookies() const { return m_cookies; }
    // The board's default web address: the maker's board page.
    std::string boardPage() const;

private:
    net::RemoteGateway client(net::GatewayEndpoint endpoint, const std::atomic<bool> *cancel) const;

    engine::config::GatewaySettings m_settings;
    std::shared_ptr<net::CookieJar> m_cookies;
    std::chrono::milliseconds m_conversationLimit {kConversationLimit};
    bool m_statusChecked = false;
};

} // namespace ql::online
