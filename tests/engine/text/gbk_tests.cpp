// GBK ⇄ UTF-8 as every build converts it, whichever converter the system lends (iconv, or
// code page 936 on Windows): the same table of cases and the same figures over every code.

#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace ql::engine::text;

namespace {

const std::string kBad = "\xEF\xBF\xBD"; // U+FFFD

std::string utf8Of(char32_t c)
{
    std::string s;
    if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (c & 0x3F));
    return s;
}

// FNV-1a over the texts a walk produces, one after another.
class Digest {
public:
    void add(const std::string &s)
    {
        for (char c : s + '\n')
            m_hash = (m_hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xCBF29CE484222325ull;
};

} // namespace

TEST(GbkBoundary, DecodesEveryCaseAlike)
{
    const struct {
        const char *gbk;
        std::string utf8;
    } cases[] = {
        {"\x81\x40", "丂"}, // the first double-byte code
        {"\xA1\xA1", "\u3000"},
        {"\xA3\xA4", "￥"},
        {"\xFE\x4F", "\uFA29"}, // the last lead byte's last assigned code
        {"\x80", "€"}, // the one single byte above ASCII that GBK assigns
        {"\xFF", kBad},
        {"a\x81", "a" + kBad}, // a lead byte cut off at the end
        {"\x81\x30", kBad + "0"}, // no trail byte: only the lead is lost
        {"\x81\x7F", kBad}, // an unassigned code is lost whole
        {"\xA1\x40", kBad}, // the user-defined areas: code page 936 has private-use characters there
        {"\xAA\xA1", kBad},
        {"\xF8\xFE", kBad},
        {"\xA2\xA0\xA2\xA1", kBad + "ⅰ"},
        {"\xFE\xFE\x81\x40", kBad + "丂"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8) << c.gbk;
}

TEST(GbkBoundary, EncodesEveryCaseAlike)
{
    const struct {
        std::string utf8;
        std::optional<std::string> gbk;
        std::string lenient; // what gbk() makes of it
    } cases[] = {
        {"丂a",
            "\x81\x40"
            "a",
            "\x81\x40"
            "a"},
        {"€", "\x80", "\x80"},
        {"\u0080", std::nullopt, "??"}, // a C1 control: GBK has none
        {"\uE000", std::nullopt, "???"}, // private use: GBK proper has none
        {"a😀b", std::nullopt, "a????b"},
        {"\xC0\xAF", std::nullopt, "??"}, // overlong
        {"\xED\xA0\x80", std::nullopt, "???"}, // a surrogate
        {"\xE4\xB8", std::nullopt, "??"}, // cut off
        {"\xE4\xB8"
         "a",
            std::nullopt, "??a"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(gbk(c.utf8), c.lenient) << c.utf8;
    }
}

// Every one- and two-byte code decoded, every character up to U+FFFF (and one past) encoded:
// the figures are iconv's, so a build whose converter differs anywhere fails here.
TEST(GbkBoundary, EveryCodeConvertsAsIconvDoes)
{
    Digest decoded;
    int assigned = 0;
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        decoded.add(gbkToUtf8(std::string(1, static_cast<char>(b))));
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string code {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = gbkToUtf8(code);
            decoded.add(utf8);
            if (utf8 != kBad) {
                ++assigned;
                EXPECT_EQ(utf8ToGbk(utf8), code) << "round trip of " << lead << ' ' << trail;
            }
        }
    }
    EXPECT_EQ(assigned, 21791);
    EXPECT_EQ(decoded.value(), 0xbe15c53928be3e8ull);

    Digest encoded;
    int encodable = 0;
    for (char32_t c = 0x80; c <= 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const auto g = utf8ToGbk(utf8Of(c));
        encoded.add(g.value_or("-"));
        encodable += g ? 1 : 0;
    }
    EXPECT_EQ(encodable, 21792);
    EXPECT_EQ(encoded.value(), 0x82e13aa4ae9e6ba8ull);
}
