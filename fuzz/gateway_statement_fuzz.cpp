// The gateway's allow-list and everything behind it: any statement text, sent with a good token
// through the request handler to a real (scratch) database. Only the program's shapes may run;
// everything else must answer -3, and nothing may crash or leak.

#include "handler.h"
#include "statements.h"

#include "gateway/protocol.h"
#include "text/gbk.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace ql::gateway;
namespace proto = ql::engine::gateway;

namespace {

struct World {
    World()
        : site(std::filesystem::temp_directory_path())
    {
        path = std::filesystem::temp_directory_path() / ("gateway-fuzz-" + std::to_string(::getpid()) + ".sqlite");
        Store::Options o;
        o.path = path.string();
        o.connections = 1;
        store = std::move(*Store::open(o, now));
        gateway = std::make_unique<Gateway>(
            *store, tokens, site, GatewayOptions {proto::kDefaultRequestKey, proto::kDefaultResponseKey});
    }
    ~World()
    {
        gateway.reset();
        store.reset();
        for (const char *suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    std::filesystem::path path;
    ql::engine::text::DateTime now {2026, 3, 1, 12, 0, 0};
    std::unique_ptr<Store> store;
    TokenBook tokens;
    Site site;
    std::unique_ptr<Gateway> gateway;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static World world;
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
