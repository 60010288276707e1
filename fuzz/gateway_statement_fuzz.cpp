// The gateway's allow-list and everything behind it: any statement text, sent with a good token
// through the request handler to a real (scratch) database. Only the program's shapes may run;
// everything else must answer -3, and nothing may crash or leak.

#include "gatewayworld.h"

#include "allowlist.h"
#include "handler.h"

#include "gateway/protocol.h"
#include "text/gbk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace ql::gateway;
namespace proto = ql::engine::gateway;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static GatewayWorld world;
    if (size < 1)
        return 0;
    const std::string sql(reinterpret_cast<const char *>(data + 1), size - 1);
    // The escaping drops zero code units, so such a text reaches the server as another one.
    if (sql.find('\0') != std::string::npos)
        return 0;
    const auto matched = matchStatement(sql);
    const auto gbk = ql::engine::text::utf8ToGbk(sql);
    if (!gbk)
        return 0;
    const auto kind = static_cast<proto::RequestKind>(data[0] % 3);
    const bool secondary = data[0] & 0x80;
    const std::string path(secondary ? proto::kSecondaryPath : proto::kPrimaryPath);
    const QueryArguments tokenQuery {{"a", "5"}};
    const std::string token = world.gateway->handle(Request {"GET", path, tokenQuery, {}, "127.0.0.1", world.now}).body;
    const std::string body = proto::requestBody(kind, secondary ? proto::kSecondaryDatabase : proto::kPrimaryDatabase,
        *gbk, token, "2", proto::kDefaultRequestKey, 200);
    const QueryArguments none;
    const Answer answer = world.gateway->handle(Request {"POST", path, none, body, "127.0.0.1", world.now});
    // What the client read back is what was matched: a statement the matcher refused never runs.
    if (!matched && answer.body != "-3")
        std::abort();
    if (answer.body == "-1" || answer.body == "-2")
        std::abort();
    return 0;
}
