#pragma once
// A server request from fuzzer bytes, as the HTTP side hands it to a request handler: the first
// byte's low bit says the body was too large, then lines "METHOD", "PATH", "a=1&b=2" (already
// decoded, as the HTTP side decodes them) and the body as the rest.

#include "common/httpmessage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct FuzzedRequest {
    FuzzedRequest(const std::uint8_t *data, std::size_t size)
    {
        std::string_view rest(reinterpret_cast<const char *>(data), size);
        if (!rest.empty()) {
            tooLarge = (rest[0] & 1) != 0;
            rest.remove_prefix(1);
        }
        method = line(rest);
        path = line(rest);
        const std::string arguments = line(rest);
        body = std::string(rest);
        std::size_t start = 0;
        while (start < arguments.size()) {
            std::size_t end = arguments.find('&', start);
            if (end == std::string::npos)
                end = arguments.size();
            const std::string pair = arguments.substr(start, end - start);
            const auto eq = pair.find('=');
            query.emplace_back(pair.substr(0, eq), eq == std::string::npos ? std::string() : pair.substr(eq + 1));
            start = end + 1;
        }
    }

    ql::servers::HttpRequest request() const { return {method, path, query, headers, body, "127.0.0.1", tooLarge}; }

    std::string method, path, body;
    ql::servers::HttpFields query, headers;
    bool tooLarge = false;

private:
    static std::string line(std::string_view &rest)
    {
        const auto end = rest.find('\n');
        std::string out(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        return out;
    }
};
