#include "gateway/escaping.h"
#include "gateway/protocol.h"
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

// A character other than "%" is copied whole: the several bytes of a GBK (or, from the command
// line, UTF-8) character are one character, beside escapes that keep their meaning.
TEST(GatewayEscaping, RawCharactersAreCopiedWhole)
{
    const std::pair<const char *, const char *> cases[] = {
        {"中%u6587", "中文"},
        {"%u4E2D文", "中文"},
        {"价格%205元", "价格 5元"},
        {"100%满", "100%满"},
        {"ф%41ф", "фAф"},
    };
    for (const auto &[escaped, text] : cases) {
        EXPECT_EQ(unescapeText(gbk(escaped)), gbk(text)) << escaped;
        EXPECT_EQ(ql::engine::text::utf16ToUtf8(unescapeUnits(escaped, RawText::Utf8)), text) << escaped;
    }
    // Rows of a query answer end at "ф", escaped or not.
    const QueryAnswer rows = readQueryAnswer(gbk("a%u0444b甲фc"));
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.rows[1], gbk("b甲"));
}
