/*
 * Makes and checks one-use tokens of 27 letters and digits: ten random letters, the expiry in six
 * base-62 digits, then eleven base-62 digits of an HMAC-SHA256 over those sixteen. TokenBook and
 * StoredTokens each hold a TokenSigner and differ only in where a redeemed token is recorded: a
 * locked map in memory, or a table reached through a Store lease. Both verify signature and expiry
 * before touching shared state, so a forged or stale token costs only a hash. Both count redeems
 * under a mutex and drop expired records every 4096th redeem.
 */
#include "tokens.h"

#include "store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sys/random.h>

#include <array>
#include <optional>

namespace ql::gateway {
namespace {

// A character's position here is its digit value in base62 and fromBase62, so reordering it
// changes how every token already issued decodes.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Bytes at or above this fall outside a whole number of alphabet rounds and are drawn again, so
// every character is equally likely.
constexpr unsigned kFairLimit = 256 - 256 % kAlphabet.size();
// Used tokens past their expiry are dropped on a sweep after this many redeems, which keeps the
// cost of sweeping per redeem constant.
constexpr std::size_t kSweepEvery = 4096;
// The secret a process signs its own tokens with.
constexpr std::size_t kProcessSecretLength = 60;

} // namespace

std::string randomToken(std::size_t length)
{
    std::string token;
    token.reserve(length);
    std::array<unsigned char, 64> pool {};
    while (token.size() < length) {
        const ssize_t got = ::getrandom(pool.data(), pool.size(), 0);
        // 256 % 62 is 8, so kFairLimit is 248, four full rounds of 62: byte 247 gives 247 % 62 =
        // 61, the last digit, and bytes 248 to 255 are skipped.
        for (ssize_t i = 0; i < got && token.size() < length; ++i)
            if (pool[static_cast<std::size_t>(i)] < kFairLimit)
                token += kAlphabet[pool[static_cast<std::size_t>(i)] % kAlphabet.size()];
    }
    return token;
}

namespace {

// The parts of a signed token: random letters, the expiry in seconds, and the MAC's first 64
// bits, the numbers in base 62.
constexpr std::size_t kNonceLength = 10;
constexpr std::size_t kExpiryLength = 6;
// Eleven digits hold any 64-bit value: 62^10 is about 8.4e17, below 2^64 (about 1.8e19), while
// 62^11 is about 5.2e19.
constexpr std::size_t kMacLength = 11;
static_assert(kNonceLength + kExpiryLength + kMacLength == TokenSigner::kSignedLength);

std::string base62(std::uint64_t value, std::size_t length)
{
    std::string text(length, kAlphabet[0]);
    // Fills from the last position leftward, so the most significant digit comes first and digits
    // beyond `length` are cut off; base62(63, 3) gives 63 = 1·62 + 1, "ABB".
    for (std::size_t i = length; i-- > 0; value /= kAlphabet.size())
        text[i] = kAlphabet[value % kAlphabet.size()];
    return text;
}

std::optional<std::uint64_t> fromBase62(std::string_view text)
{
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = kAlphabet.find(c);
        if (digit == std::string_view::npos)
            return std::nullopt;
        value = value * kAlphabet.size() + digit;
    }
    return value;
}

} // namespace

TokenSigner::TokenSigner(std::string secret)
    : m_secret(std::move(secret))
{
}

std::string TokenSigner::mac(std::string_view nonceAndExpiry) const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_secret.data(), static_cast<int>(m_secret.size()),
        reinterpret_cast<const unsigned char *>(nonceAndExpiry.data()), nonceAndExpiry.size(), digest, &length);
    std::uint64_t first = 0;
    // The first eight digest bytes, read big-endian, make the 64 bits written as eleven digits.
    for (int i = 0; i < 8; ++i)
        first = first << 8 | digest[i];
    return base62(first, kMacLength);
}

std::string TokenSigner::sign(std::int64_t expires) const
{
    // The MAC covers nonce and expiry, so neither can be altered without the check failing; the
    // nonce makes tokens with the same expiry differ.
    const std::string signedPart
        = randomToken(kNonceLength) + base62(static_cast<std::uint64_t>(expires), kExpiryLength);
    return signedPart + mac(signedPart);
}

std::optional<std::int64_t> TokenSigner::check(std::string_view token, std::int64_t now) const
{
    if (token.size() != kSignedLength)
        return std::nullopt;
    const std::string_view signedPart = token.substr(0, kNonceLength + kExpiryLength);
    const std::string expected = mac(signedPart);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing reveals no correct
    // prefix of the MAC.
    if (CRYPTO_memcmp(expected.data(), token.data() + signedPart.size(), kMacLength) != 0)
        return std::nullopt;
    const auto expires = fromBase62(signedPart.substr(kNonceLength));
    // The expiry is decoded only after the MAC matched; a token whose expiry equals `now` still
    // passes.
    if (!expires || static_cast<std::int64_t>(*expires) < now)
        return std::nullopt;
    return static_cast<std::int64_t>(*expires);
}

TokenBook::TokenBook(TokenLimits limits)
    : m_signer(randomToken(kProcessSecretLength))
    , m_limits(limits)
{
}

std::string TokenBook::issue(std::string_view, std::int64_t now)
{
    return m_signer.sign(now + m_limits.lifetimeSeconds);
}

bool TokenBook::redeem(std::string_view token, std::int64_t now)
{
    const auto expires = m_signer.check(token, now);
    if (!expires)
        return false;
    const std::lock_guard lock(m_mutex);
    // Sweeps every 4096th redeem and also whenever the map is full, so room freed by expiry is
    // found before a redeem is refused.
    if (++m_redeemedSinceSweep >= kSweepEvery || m_used.size() >= m_limits.remembered)
        sweep(now);
    if (m_used.size() >= m_limits.remembered)
        return false;
    // emplace reports false for a token already in the map, so a second redeem of the same token
    // fails.
    return m_used.emplace(std::string(token), *expires).second;
}

std::size_t TokenBook::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_used.size();
}

void TokenBook::sweep(std::int64_t now)
{
    // Used tokens past their expiry fail the check anyway: no need to keep them.
    m_redeemedSinceSweep = 0;
    // Drops only expiries before `now`: one expiring at `now` still passes check, so its record
    // must stay.
    std::erase_if(m_used, [now](const auto &used) { return used.second < now; });
}

engine::Result<std::unique_ptr<StoredTokens>> StoredTokens::open(Store &store, TokenLimits limits)
{
    auto db = store.lease();
    auto use = db->prepare("SELECT secret FROM gateway_secret");
    if (!use)
        return engine::Error {"cannot read the token secret: " + use.error()};
    if (!use->next() || use->text(0).size() < 32)
        return engine::Error {"the database holds no token secret: " + db->lastError()};
    return std::unique_ptr<StoredTokens>(new StoredTokens(store, use->text(0), limits));
}

StoredTokens::StoredTokens(Store &store, std::string secret, TokenLimits limits)
    : m_store(store)
    , m_signer(std::move(secret))
    , m_limits(limits)
{
}

std::string StoredTokens::issue(std::string_view, std::int64_t now)
{
    return m_signer.sign(now + m_limits.lifetimeSeconds);
}

bool StoredTokens::redeem(std::string_view token, std::int64_t now)
{
    const auto expires = m_signer.check(token, now);
    if (!expires)
        return false;
    bool sweep = false;
    {
        // Only the counter is under the mutex; the database work runs unlocked, and only the
        // thread that reached the count sweeps.
        const std::lock_guard lock(m_mutex);
        if (++m_redeemedSinceSweep >= kSweepEvery) {
            m_redeemedSinceSweep = 0;
            sweep = true;
        }
    }
    auto db = m_store.lease();
    if (sweep) {
        // Used tokens past their expiry fail the check above anyway: no need to keep them.
        auto expired = db->prepare("DELETE FROM gateway_used_tokens WHERE expires<?1");
        if (expired)
            expired->bind(1, now).execute();
    }
    auto use = db->prepare("INSERT INTO gateway_used_tokens (token,expires) VALUES (?1,?2) ON CONFLICT DO NOTHING");
    if (!use || !use->bind(1, token).bind(2, *expires).execute())
        return false;
    // changes() is 1 only when this insert wrote the row; a conflict writes nothing, leaves 0, and
    // the redeem fails.
    return db->changes() == 1;
}

} // namespace ql::gateway
