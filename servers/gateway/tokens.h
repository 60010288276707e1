#pragma once
// One-use request tokens: each POST to the gateway must carry a token fetched with "?a=5" no
// more than five minutes before. The book is bounded: per client address and in total, so a
// flood of token requests costs a fixed amount of memory and locks out only its sender.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ql::gateway {

struct TokenLimits {
    std::int64_t lifetimeSeconds = 300;
    std::size_t perAddress = 1000;
    std::size_t total = 200000;
};

class TokenBook {
public:
    explicit TokenBook(TokenLimits limits = {});

    // A fresh token for `address` at `now` (seconds); empty when the address, or the book, holds
    // as many live tokens as it may.
    std::string issue(std::string_view address, std::int64_t now);
    // True, and the token is gone, when it was issued and has not expired at `now`.
    bool redeem(std::string_view token, std::int64_t now);

    std::size_t size() const;

    static constexpr std::size_t kTokenLength = 20;

private:
    struct Entry {
        std::int64_t expires;
        std::string address;
    };
    void erase(std::unordered_map<std::string, Entry>::iterator it);
    void sweep(std::int64_t now);

    TokenLimits m_limits;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_tokens;
    std::unordered_map<std::string, std::size_t> m_perAddress;
    std::size_t m_issuedSinceSweep = 0;
    std::int64_t m_lastSweep = 0;
};

// Random letters and digits from the system's entropy source.
std::string randomToken(std::size_t length);

} // namespace ql::gateway
