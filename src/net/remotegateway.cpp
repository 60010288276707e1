#include "net/remotegateway.h"

#include <random>

namespace ql::net {

namespace gw = engine::gateway;

RemoteGateway::RemoteGateway(
    GatewayEndpoint endpoint, std::shared_ptr<CookieJar> cookies, const std::atomic<bool> *cancel)
    : m_endpoint(std::move(endpoint))
    , m_cookies(std::move(cookies))
    , m_cancel(cancel)
{
}

std::string RemoteGateway::get(std::string_view query) const
{
    LayerRequest request;
    request.url = m_endpoint.url + std::string(query);
    request.method = "GET";
    request.cancel = m_cancel;
    request.timeout = m_timeout;
    return layerRequest(request, *m_cookies);
}

std::string RemoteGateway::serverTime() const
{
    return get("?a=3");
}

std::string RemoteGateway::clientAddress() const
{
    return get("?a=4");
}

std::string RemoteGateway::post(gw::RequestKind kind, std::string_view sql, std::string_view kindText) const
{
    const std::string token = get("?a=5");
    // A fresh offset for every request, so equal statements never look alike on the wire.
    thread_local std::mt19937 rng(std::random_device {}());
    std::uniform_int_distribution<int> offsets(gw::lowestOffset(), gw::highestOffset(m_endpoint.requestKey));
    LayerRequest request;
    request.url = m_endpoint.url;
    request.method = "POST";
    request.cancel = m_cancel;
    request.timeout = m_timeout;
    request.body
        = gw::requestBody(kind, m_endpoint.database, sql, token, kindText, m_endpoint.requestKey, offsets(rng));
    return layerRequest(request, *m_cookies);
}

gw::QueryAnswer RemoteGateway::query(std::string_view sql, std::string_view kindText) const
{
    return gw::readQueryAnswer(post(gw::RequestKind::Query, sql, kindText));
}

gw::QueryAnswer RemoteGateway::queryScrambled(std::string_view sql, std::string_view kindText) const
{
    return gw::readScrambledAnswer(post(gw::RequestKind::ScrambledQuery, sql, kindText), m_endpoint.responseKey);
}

long long RemoteGateway::execute(std::string_view sql, std::string_view kindText) const
{
    return gw::readExecuteAnswer(post(gw::RequestKind::Execute, sql, kindText));
}

} // namespace ql::net
