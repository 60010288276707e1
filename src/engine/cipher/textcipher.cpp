#include "cipher/textcipher.h"

#include <array>
#include <random>

namespace ql::engine::cipher {
namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

std::string untilZero(std::string s)
{
    s.resize(s.find('\0') == std::string::npos ? s.size() : s.find('\0'));
    return s;
}

// Seeded once per thread from the system's entropy source: calls in quick succession draw
// from one advancing sequence instead of restarting from the clock.
int randomSalt()
{
    thread_local std::mt19937 generator {std::random_device {}()};
    return std::uniform_int_distribution<int>(1000, 9999)(generator);
}

} // namespace

std::string streamTransform(std::string_view key, std::string_view bytes)
{
    std::array<unsigned, 256> s;
    for (unsigned n = 0; n < 256; ++n)
        s[n] = n;
    // The positions I and J count from 1 (the table index is one less), yet enter the next sum
    // as they are; this is what sets the stream apart from textbook RC4.
    unsigned j = 0;
    for (std::size_t n = 0; n < 256; ++n) {
        const unsigned k = key.empty() ? 0u : static_cast<unsigned char>(key[n % key.size()]);
        j = ((j + s[n] + k) % 256) + 1;
        std::swap(s[n], s[j - 1]);
    }
    std::string out(bytes.size(), '\0');
    unsigned i = 0;
    j = 0;
    for (std::size_t p = 0; p < bytes.size(); ++p) {
        i = ((i + 1) % 256) + 1;
        j = ((j + s[i - 1]) % 256) + 1;
        std::swap(s[i - 1], s[j - 1]);
        const unsigned b = static_cast<unsigned char>(bytes[p]);
        out[p] = static_cast<char>(b ^ s[(s[i - 1] + s[j - 1]) % 256]);
    }
    return out;
}

std::string bytesToHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::string hexToBytes(std::string_view hex)
{
    std::string out;
    out.reserve((hex.size() + 1) / 2);
    for (std::size_t p = 0; p < hex.size(); p += 2) {
        int v = hexDigitValue(hex[p]);
        if (p + 1 < hex.size())
            v = v * 16 + hexDigitValue(hex[p + 1]);
        out += static_cast<char>(v);
    }
    return out;
}

std::string DecodeText(std::string_view cipher, std::string_view key)
{
    if (cipher.size() < 9)
        return std::string();
    const std::string salt = untilZero(streamTransform(key, hexToBytes(cipher.substr(0, 8))));
    return untilZero(streamTransform(salt, hexToBytes(cipher.substr(8))));
}

std::string EncodeText(std::string_view plain, std::string_view key)
{
    return EncodeText(plain, key, randomSalt());
}

std::string EncodeText(std::string_view plain, std::string_view key, int salt)
{
    if (salt < 1000 || salt > 9999)
        salt = 1000 + ((salt % 9000) + 9000) % 9000;
    if (plain.empty())
        return std::string(); // the head alone has 8 characters, which stands for the empty text
    const std::string saltText = std::to_string(salt);
    return bytesToHex(streamTransform(key, saltText)) + bytesToHex(streamTransform(saltText, plain));
}

} // namespace ql::engine::cipher
