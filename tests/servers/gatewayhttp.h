#pragma once
// The program's side of the gateway protocol over real HTTP, for tests that start real gateway
// processes: a token, then the request, from a loopback address of the test's choice.

#include "rawhttp.h"

#include "cipher/textcipher.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <optional>
#include <string>

namespace gatewayhttp {

namespace proto = ql::engine::gateway;
using proto::RequestKind;

inline const std::string kPrimary(proto::kPrimaryPath);
inline const std::string kSecondary(proto::kSecondaryPath);

class Client {
public:
    // The token comes from `tokenPort` when one is named: another process on the same database.
    Client(int port, std::string source = "127.0.0.1", int tokenPort = 0)
        : m_port(port)
        , m_source(std::move(source))
        , m_tokenPort(tokenPort ? tokenPort : port)
    {
    }

    std::optional<rawhttp::Answer> get(const std::string &target) const
    {
        return rawhttp::request(m_source, m_port, "GET", target);
    }

    // Token, then the request; the answer body, or nullopt when the server did not answer.
    std::optional<std::string> send(RequestKind kind, const std::string &sql, bool secondary = false) const
    {
        const std::string &path = secondary ? kSecondary : kPrimary;
        const auto token = rawhttp::request(m_source, m_tokenPort, "GET", path + "?a=5");
        if (!token || token->status != 200)
            return std::nullopt;
        const std::string body
            = proto::requestBody(kind, secondary ? proto::kSecondaryDatabase : proto::kPrimaryDatabase,
                ql::engine::text::gbk(sql), token->body, "2", proto::kDefaultRequestKey, 321);
        const auto answer = rawhttp::request(m_source, m_port, "POST", path, body);
        if (!answer)
            return std::nullopt;
        return answer->body;
    }

private:
    int m_port;
    std::string m_source;
    int m_tokenPort;
};

inline std::string post(const std::string &title, const std::string &poster)
{
    return "Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('"
        + ql::engine::cipher::EncodeText(ql::engine::text::gbk(title), "") + "','"
        + ql::engine::cipher::EncodeText(ql::engine::text::gbk("内容"), "") + "','2026年1月1日','" + poster
        + "','0','0','http://127.0.0.1/','10000')";
}

} // namespace gatewayhttp
