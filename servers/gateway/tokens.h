#pragma once
// One-use request tokens: each POST to the gateway must carry a token fetched with "?a=5" no
// more than five minutes before. Tokens are signed: a token carries its expiry and a MAC, so
// issuing one stores nothing and a flood of "?a=5" from any number of addresses costs no room
// and takes nothing from anyone else. Redeeming one records it as used: in the process's
// memory when one process serves the database, in the database when processes share it.

#include "result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ql::gateway {

class Store;

// Issues and redeems the tokens; the handler sees only this.
class Tokens {
public:
    virtual ~Tokens() = default;
    // A fresh token for `address` at `now` (seconds); empty when no token can be given.
    virtual std::string issue(std::string_view address, std::int64_t now) = 0;
    // True, and the token is used up, when it was issued and has not expired at `now`.
    virtual bool redeem(std::string_view token, std::int64_t now) = 0;
};

struct TokenLimits {
    std::int64_t lifetimeSeconds = 300;
    // Used tokens a process keeps in memory until they expire (some 64 bytes each): past that
    // a redeem fails until expiry makes room. It takes this many answered POSTs within one
    // lifetime to get there.
    std::size_t remembered = 4000000;
};

// Signs tokens and checks them: 27 letters and digits, 10 random, the expiry in seconds, and
// 64 bits of an HMAC-SHA256 under the secret.
class TokenSigner {
public:
    explicit TokenSigner(std::string secret);
    std::string sign(std::int64_t expires) const;
    // The token's expiry when this secret signed it and it has not expired at `now`.
    std::optional<std::int64_t> check(std::string_view token, std::int64_t now) const;

    static constexpr std::size_t kSignedLength = 27;

private:
    std::string mac(std::string_view nonceAndExpiry) const;
    std::string m_secret;
};

// The tokens of one process, signed with a secret made when it starts, the used ones in its
// memory: enough when one process serves the database. A restart makes the tokens of before
// worthless.
class TokenBook final : public Tokens {
public:
    explicit TokenBook(TokenLimits limits = {});

    std::string issue(std::string_view address, std::int64_t now) override;
    bool redeem(std::string_view token, std::int64_t now) override;

    // Used tokens not yet expired (or not yet swept).
    std::size_t size() const;

    static constexpr std::size_t kTokenLength = TokenSigner::kSignedLength;

private:
    void sweep(std::int64_t now);

    TokenSigner m_signer;
    TokenLimits m_limits;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::int64_t> m_used; // token → expiry
    std::size_t m_redeemedSinceSweep = 0;
};

// Tokens that any process on the database can check: signed with the database's secret;
// redeeming one records it as used in the database, and of two processes that try only one
// records it.
class StoredTokens final : public Tokens {
public:
    // Reads the database's secret; fails when it cannot.
    static engine::Result<std::unique_ptr<StoredTokens>> open(Store &store, TokenLimits limits = {});
    std::string issue(std::string_view address, std::int64_t now) override;
    bool redeem(std::string_view token, std::int64_t now) override;

    static constexpr std::size_t kSignedLength = TokenSigner::kSignedLength;

private:
    StoredTokens(Store &store, std::string secret, TokenLimits limits);

    Store &m_store;
    TokenSigner m_signer;
    TokenLimits m_limits;
    std::mutex m_mutex;
    std::size_t m_redeemedSinceSweep = 0;
};

// Random letters and digits from the system's entropy source.
std::string randomToken(std::size_t length);

} // namespace ql::gateway
