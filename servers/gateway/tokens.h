#pragma once
// One-use request tokens: each POST to the gateway must carry a token fetched with "?a=5" no
// more than five minutes before. One process keeps them in a book bounded per client address
// and in total, so a flood of token requests costs a fixed amount of memory and locks out only
// its sender; processes that share a database sign them instead.

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ql::gateway {

class Store;

// Issues and redeems the tokens; the handler sees only this.
class Tokens {
public:
    virtual ~Tokens() = default;
    // A fresh token for `address` at `now` (seconds); empty when the address holds as many live
    // tokens as it may, or the tokens cannot be kept.
    virtual std::string issue(std::string_view address, std::int64_t now) = 0;
    // True, and the token is gone, when it was issued and has not expired at `now`.
    virtual bool redeem(std::string_view token, std::int64_t now) = 0;
};

struct TokenLimits {
    std::int64_t lifetimeSeconds = 300;
    std::size_t perAddress = 1000;
    std::size_t total = 200000;
};

// The tokens of one process, in its memory: enough when one process serves the database.
class TokenBook final : public Tokens {
public:
    explicit TokenBook(TokenLimits limits = {});

    // Empty also when the book as a whole is full.
    std::string issue(std::string_view address, std::int64_t now) override;
    bool redeem(std::string_view token, std::int64_t now) override;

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

// Tokens that any process on the database can check: the token carries its expiry and a MAC
// made with the database's secret, so issuing one stores nothing (a flood of "?a=5" costs no
// room); redeeming one records it as used in the database, and of two processes that try only
// one records it.
class StoredTokens final : public Tokens {
public:
    // Reads the database's secret; fails when it cannot.
    static engine::Result<std::unique_ptr<StoredTokens>> open(Store &store, TokenLimits limits = {});
    std::string issue(std::string_view address, std::int64_t now) override;
    bool redeem(std::string_view token, std::int64_t now) override;

    static constexpr std::size_t kSignedLength = 27;

private:
    StoredTokens(Store &store, std::string secret, TokenLimits limits);
    std::string mac(std::string_view nonceAndExpiry) const;

    Store &m_store;
    std::string m_secret;
    TokenLimits m_limits;
    std::mutex m_mutex;
    std::size_t m_redeemedSinceSweep = 0;
};

// Random letters and digits from the system's entropy source.
std::string randomToken(std::size_t length);

} // namespace ql::gateway
