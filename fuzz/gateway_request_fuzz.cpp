// The server's reading of a request body: unscrambling and the payload's split must take any
// bytes without harm; a body the client side made must come back as it was sent.

#include "gateway/escaping.h"
#include "gateway/protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace ql::engine::gateway;

namespace {

// Letters and digits only: they pass both escapings unchanged and never form "[&]".
std::string plain(std::string_view bytes)
{
    std::string out;
    for (char c : bytes)
        out += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 '=*"[static_cast<unsigned char>(c) % 66];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const int key : {kDefaultRequestKey, kMinKey, kMaxRequestKey}) {
        if (const auto decoded = decodeRequestBody(bytes, key)) {
            if (kindLetter(decoded->kind) != bytes[2])
                std::abort();
        }
        (void)unscrambleRequest(bytes, key);
    }
    (void)unescapeUnits(bytes);

    if (size < 4)
        return 0;
    const std::size_t third = (size - 2) / 3;
    const std::string database = plain(bytes.substr(2, third));
    const std::string sql = plain(bytes.substr(2 + third, third));
    const std::string token = plain(bytes.substr(2 + 2 * third));
    const int key = kMinKey + data[0] % (kMaxRequestKey - kMinKey + 1);
    const int offset = lowestOffset() + data[1] % (highestOffset(key) - lowestOffset() + 1);
    const auto kind = static_cast<RequestKind>(data[0] % 3);
    const auto back = decodeRequestBody(requestBody(kind, database, sql, token, "2", key, offset), key);
    if (!back || back->kind != kind || back->database != database || back->sql != sql || back->token != token
        || back->kindText != "2")
        std::abort();
    return 0;
}
