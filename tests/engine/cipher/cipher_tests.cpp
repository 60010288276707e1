#include "cipher/shippedtexts.h"
#include "cipher/textcipher.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

using namespace ql::engine::cipher;
using ql::engine::text::gbk;

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isUpperHex(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

} // namespace

// Expected values worked out with a separate implementation of the transform, not with this
// code. Textbook RC4 gives BBF316E8D940AF0AD3 for the second case: the stream must differ
// from it.
TEST(TextCipher, KnownStreams)
{
    EXPECT_EQ(bytesToHex(streamTransform("", "abc")), "70E909");
    EXPECT_EQ(bytesToHex(streamTransform("Key", "Plaintext")), "FDFE46D1E7B201002E");
    EXPECT_EQ(streamTransform("Key", hexToBytes("FDFE46D1E7B201002E")), "Plaintext");
}

TEST(TextCipher, KnownCipherTexts)
{
    struct Case {
        std::string plain, key;
        int salt;
        const char *cipher;
    } cases[] = {
        {"Hi", "k", 1234, "8C465C6F6CA3"},
        {"Hi", "", 9999, "28B2534EE273"},
        {"a", "", 1000, "20BB5A473D"},
        {gbk("青鸾"), "", 5678, "24BD5D4F29BAF46A"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EncodeText(c.plain, c.key, c.salt), c.cipher);
        EXPECT_EQ(DecodeText(c.cipher, c.key), c.plain);
        EXPECT_EQ(DecodeText(lower(c.cipher), c.key), c.plain) << "lower-case hex";
    }
}

TEST(TextCipher, KeyBytes)
{
    const std::string data = "some bytes to transform";
    // The key repeats to 256 bytes; an empty key is 256 zero bytes.
    EXPECT_EQ(streamTransform("ab", data), streamTransform("abab", data));
    EXPECT_EQ(streamTransform("", data), streamTransform(std::string(1, '\0'), data));
    EXPECT_NE(streamTransform("ab", data), streamTransform("ba", data));
    // Only the first 256 key bytes take part.
    std::string longKey(256, 'x');
    for (std::size_t i = 0; i < longKey.size(); ++i)
        longKey[i] = static_cast<char>(i * 7 + 3);
    EXPECT_EQ(streamTransform(longKey + "tail", data), streamTransform(longKey + "other tail!", data));
    EXPECT_EQ(streamTransform(longKey, data), streamTransform(longKey + "tail", data));
    // The 256th key byte counts too (a longer text, so that its late swap shows in the output).
    const std::string longData(2000, 'd');
    EXPECT_NE(streamTransform(longKey.substr(0, 255), longData), streamTransform(longKey, longData));
}

TEST(TextCipher, RoundTrips)
{
    std::string longText;
    for (int i = 0; i < 3000; ++i)
        longText += static_cast<char>(1 + i % 255); // every non-zero byte value
    const std::string texts[] = {"x", "hello, world", gbk("青鸾计划通：今日【后三】对√错Ｘ"), longText};
    const std::string keys[] = {"", "k", gbk("中文密钥"), std::string(300, 'K'), longText};
    for (const auto &key : keys) {
        for (const auto &t : texts) {
            const std::string c = EncodeText(t, key);
            EXPECT_EQ(c.size(), 8 + 2 * t.size());
            EXPECT_TRUE(isUpperHex(c));
            EXPECT_EQ(DecodeText(c, key), t) << "key of " << key.size() << " bytes";
        }
    }
}

TEST(TextCipher, SaltsDifferAndStayInRange)
{
    const std::string key = gbk("钥");
    std::set<std::string> ciphers;
    for (int i = 0; i < 20; ++i) {
        const std::string c = EncodeText("same text", key);
        EXPECT_EQ(DecodeText(c, key), "same text");
        const std::string salt = streamTransform(key, hexToBytes(c.substr(0, 8)));
        ASSERT_EQ(salt.size(), 4u);
        EXPECT_TRUE(std::all_of(salt.begin(), salt.end(), [](char ch) { return ch >= '0' && ch <= '9'; }));
        EXPECT_GE(salt[0], '1');
        ciphers.insert(c);
    }
    EXPECT_GT(ciphers.size(), 1u) << "calls in quick succession must not repeat one salt";
}

TEST(TextCipher, EmptyShortAndDamagedInput)
{
    EXPECT_EQ(EncodeText("", "k"), "");
    EXPECT_EQ(EncodeText("", "", 1234), "");
    EXPECT_EQ(DecodeText("", "k"), "");
    EXPECT_EQ(DecodeText("8C465C6F", "k"), "") << "8 characters are only a salt";

    const std::string c = EncodeText("Hi", "k", 1234);
    EXPECT_NE(DecodeText(c, "K"), "Hi"); // wrong key: other text, no error
    EXPECT_NE(DecodeText(c, ""), "Hi");

    // Odd length: the last single character is a byte of its own value. Non-hex characters
    // count as digit 0.
    EXPECT_EQ(hexToBytes("fFa"), "\xFF\x0A");
    EXPECT_EQ(hexToBytes("1g"), "\x10");
    EXPECT_EQ(hexToBytes(gbk("青")), std::string(1, '\0'));
    EXPECT_EQ(DecodeText("8C465C6F6CA", "k"), DecodeText("8C465C6F6C0A", "k"));
    EXPECT_EQ(DecodeText("8C465C6F6CZZ", "k"), DecodeText("8C465C6F6C00", "k"));
    // A zero byte ends the text.
    EXPECT_EQ(DecodeText(EncodeText(std::string("ab\0cd", 5), "k", 4321), "k"), "ab");
    // Salts outside 1000-9999 are brought into range.
    const std::string s = EncodeText("x", "", 42);
    EXPECT_EQ(s.size(), 10u);
    EXPECT_EQ(DecodeText(s, ""), "x");
}

TEST(ShippedTexts, ProductTitle)
{
    // Ten GBK bytes make 8 + 2 x 10 = 28 cipher characters.
    EXPECT_EQ(kProductTitleCipher.size(), 28u);
    EXPECT_EQ(productTitle(), gbk("青鸾计划通"));
}

TEST(ShippedTexts, ChartFooter)
{
    EXPECT_EQ(kChartFooterCipher.size(), 8 + 2 * gbk("青鸾计划通  走势仅供参考").size());
    EXPECT_EQ(chartFooter(), gbk("青鸾计划通  走势仅供参考"));
}
