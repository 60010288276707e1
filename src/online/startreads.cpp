#include "online/startreads.h"

#include "online/records.h"

#include "gateway/statements.h"

namespace ql::online {

namespace gw = engine::gateway;

StartReads::StartReads(net::RemoteGateway gateway)
    : m_gateway(std::move(gateway))
{
}

net::Reply<std::string> StartReads::clock(const engine::text::DateTime &localNow) const
{
    const net::Reply<std::string> server = m_gateway.serverTime();
    return {gw::remoteClockText(server.value, localNow), server.failure};
}

net::Fetched<gw::AdRecord> adRecord(const net::RemoteGateway &gateway, std::string_view name)
{
    return readRecord<gw::AdRecord>(gateway,
        gateway.query(*gw::statementText(gw::Shape::ConfigByVersion, {std::string(name)})), name, gw::readAdRecord);
}

net::Fetched<gw::AdRecord> StartReads::pages() const
{
    return adRecord(m_gateway, gw::kAdRecord);
}

net::Fetched<gw::StartConfig> StartReads::configuration() const
{
    return readRecord<gw::StartConfig>(m_gateway,
        m_gateway.queryScrambled(*gw::statementText(gw::Shape::ConfigById, {std::string(gw::kStartConfigId)})), "id=1",
        gw::readStartConfig);
}

} // namespace ql::online
