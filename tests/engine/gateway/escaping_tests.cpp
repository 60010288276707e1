#include "gateway/escaping.h"
#include "text/gbk.h"
#include "text/unicode.h"

#include <gtest/gtest.h>

using namespace ql::engine::gateway;
using ql::engine::text::gbk;

TEST(GatewayEscaping, TextsBecomeAsciiAndComeBack)
{
    const std::pair<const char *, const char *> cases[] = {
        {"a b", "a%20b"},
        {"中", "%u4E2D"},
        {"A-Z_a.z/09", "A-Z_a.z/09"},
        {"100%", "100%25"},
        {"配置", "%u914D%u7F6E"},
        {"", ""},
    };
    for (const auto &[text, escaped] : cases) {
        EXPECT_EQ(escapeText(gbk(text)), escaped) << text;
        EXPECT_EQ(unescapeText(escaped), gbk(text)) << text;
    }
}

// Unescaping undoes escaping code unit for code unit, whatever the units are.
TEST(GatewayEscaping, UnescapeIsTheExactInverseOnCodeUnits)
{
    const std::u16string units = {u'a', 0x00E9, 0x4E2D, 0xD83D, 0xDE00, 0xDC00, u'%', u'u', 0x7F, 0x100, 0xFFFF};
    EXPECT_EQ(unescapeUnits(escapeUnits(units)), units);
    EXPECT_EQ(unescapeUnits("%E9"), std::u16string(1, 0x00E9)); // é, not a lone byte
    EXPECT_EQ(ql::engine::text::utf16ToUtf8(unescapeUnits("%uD83D%uDE00")), "\xF0\x9F\x98\x80"); // a pair joined
    EXPECT_EQ(ql::engine::text::utf16ToUtf8(unescapeUnits("%uDC00")), "\xEF\xBF\xBD"); // a lone surrogate
    EXPECT_EQ(escapeUnits(std::u16string(1, 0)), ""); // code unit 0 is dropped
}

TEST(GatewayEscaping, APercentWithoutValidDigitsIsCopied)
{
    const std::pair<const char *, std::u16string> cases[] = {
        {"%", u"%"},
        {"%G1", u"%G1"},
        {"%4", u"%4"},
        {"%u12", u"%u12"},
        {"%uZZZZ1", u"%uZZZZ1"},
        {"x%zz%41", u"x%zzA"},
        {"%%41", u"%A"},
    };
    for (const auto &[escaped, units] : cases)
        EXPECT_EQ(unescapeUnits(escaped), units) << escaped;
}
