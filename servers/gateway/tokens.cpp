#include "tokens.h"

#include "store.h"

#include <sys/random.h>

#include <array>

namespace ql::gateway {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Bytes at or above this fall outside a whole number of alphabet rounds and are drawn again, so
// every character is equally likely.
constexpr unsigned kFairLimit = 256 - 256 % kAlphabet.size();
// Expired tokens nobody redeemed are dropped on a sweep after this many issues, which keeps the
// cost of sweeping per issue constant.
constexpr std::size_t kSweepEvery = 4096;

} // namespace

std::string randomToken(std::size_t length)
{
    std::string token;
    token.reserve(length);
    std::array<unsigned char, 64> pool {};
    while (token.size() < length) {
        const ssize_t got = ::getrandom(pool.data(), pool.size(), 0);
        for (ssize_t i = 0; i < got && token.size() < length; ++i)
            if (pool[static_cast<std::size_t>(i)] < kFairLimit)
                token += kAlphabet[pool[static_cast<std::size_t>(i)] % kAlphabet.size()];
    }
    return token;
}

TokenBook::TokenBook(TokenLimits limits)
    : m_limits(limits)
{
}

std::string TokenBook::issue(std::string_view address, std::int64_t now)
{
    std::string token = randomToken(kTokenLength);
    const std::lock_guard lock(m_mutex);
    // A full book is swept at most once a second, so a flood cannot make every issue walk it.
    if (++m_issuedSinceSweep >= kSweepEvery || (m_tokens.size() >= m_limits.total && now != m_lastSweep))
        sweep(now);
    auto &held = m_perAddress[std::string(address)];
    if (held >= m_limits.perAddress || m_tokens.size() >= m_limits.total) {
        if (held == 0)
            m_perAddress.erase(std::string(address));
        return {};
    }
    if (!m_tokens.emplace(token, Entry {now + m_limits.lifetimeSeconds, std::string(address)}).second)
        return {};
    ++held;
    return token;
}

bool TokenBook::redeem(std::string_view token, std::int64_t now)
{
    if (token.size() != kTokenLength)
        return false;
    const std::lock_guard lock(m_mutex);
    const auto it = m_tokens.find(std::string(token));
    if (it == m_tokens.end())
        return false;
    const bool live = now <= it->second.expires;
    erase(it);
    return live;
}

std::size_t TokenBook::size() const
{
    const std::lock_guard lock(m_mutex);
    return m_tokens.size();
}

void TokenBook::erase(std::unordered_map<std::string, Entry>::iterator it)
{
    const auto held = m_perAddress.find(it->second.address);
    if (held != m_perAddress.end() && --held->second == 0)
        m_perAddress.erase(held);
    m_tokens.erase(it);
}

void TokenBook::sweep(std::int64_t now)
{
    m_issuedSinceSweep = 0;
    m_lastSweep = now;
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        const auto next = std::next(it);
        if (now > it->second.expires)
            erase(it);
        it = next;
    }
}

StoredTokens::StoredTokens(Store &store, TokenLimits limits)
    : m_store(store)
    , m_limits(limits)
{
}

std::string StoredTokens::issue(std::string_view address, std::int64_t now)
{
    bool sweep = false;
    {
        const std::lock_guard lock(m_mutex);
        if (++m_issuedSinceSweep >= kSweepEvery) {
            m_issuedSinceSweep = 0;
            sweep = true;
        }
    }
    std::string token = randomToken(kTokenLength);
    auto db = m_store.lease();
    if (sweep) {
        // Expired tokens nobody redeemed; whichever process sweeps, the others need not.
        auto expired = db->prepare("DELETE FROM gateway_tokens WHERE expires<?1");
        if (expired)
            expired->bind(1, now).execute();
    }
    // The cap per address is checked and kept in one statement; two processes issuing at the
    // same moment may pass it by one each, which bounds the table all the same.
    auto add = db->prepare("INSERT INTO gateway_tokens (token,address,expires) "
                           "SELECT ?1::text, ?2::text, ?3::bigint WHERE (SELECT count(*) FROM gateway_tokens "
                           "WHERE address=?2::text AND expires>=?4::bigint) < ?5::bigint");
    if (!add)
        return {};
    add->bind(1, token).bind(2, address).bind(3, now + m_limits.lifetimeSeconds).bind(4, now);
    add->bind(5, static_cast<std::int64_t>(m_limits.perAddress));
    if (!add->execute() || db->changes() != 1)
        return {};
    return token;
}

bool StoredTokens::redeem(std::string_view token, std::int64_t now)
{
    if (token.size() != kTokenLength)
        return false;
    auto db = m_store.lease();
    auto use = db->prepare("DELETE FROM gateway_tokens WHERE token=?1 RETURNING expires");
    if (!use || !use->bind(1, token).next())
        return false;
    return now <= use->number(0);
}

} // namespace ql::gateway
