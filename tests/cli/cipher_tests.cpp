/*
 * Checks cipher encode and decode, which turn each stdin line into hex and back under a key with a
 * fixed or random salt. Also checks the refusals for bad options and for text outside GBK.
 */
#include "clirun.h"

#include <gtest/gtest.h>

TEST(CliCipher, KnownTextsBothWays)
{
    auto e = runCli({"cipher", "encode", "--key", "k", "--salt", "1234"}, "Hi\n\n");
    EXPECT_EQ(e.exitCode, 0) << e.err;
    // Output is 8 hex digits plus 2 per byte, so "Hi" gives 12 digits, and the empty line stays
    // empty.
    EXPECT_EQ(e.out, "8C465C6F6CA3\n\n");

    auto t = runCli({"cipher", "encode", "--key", "QingLuanPlanTitle#20", "--salt", "2015"}, "青鸾计划通\n");
    EXPECT_EQ(t.out, "FA25B357F3A72E91F42E4A6D2ACD\n");

    // Decoding takes CRLF endings and lower-case hex; a line of only 8 hex digits holds no bytes
    // and decodes to an empty line.
    auto d = runCli({"cipher", "decode", "--key", "QingLuanPlanTitle#20"},
        "FA25B357F3A72E91F42E4A6D2ACD\r\nfa25b357f3a72e91f42e4a6d2acd\n8C465C6F\n\n");
    EXPECT_EQ(d.exitCode, 0) << d.err;
    EXPECT_EQ(d.out, "青鸾计划通\n青鸾计划通\n\n\n");

    // The board's empty key, given or left out.
    auto g = runCli({"cipher", "decode", "--key", ""}, "24BD5D4F29BAF46A\n");
    EXPECT_EQ(g.out, "青鸾\n");
    EXPECT_EQ(runCli({"cipher", "decode"}, "24BD5D4F29BAF46A\n").out, "青鸾\n");
}

TEST(CliCipher, RandomSaltRoundTripWithGbkKeyAndLineBreaks)
{
    const std::string text = "公告：第一行\\n第二行 C:\\\\dir\n";
    auto e = runCli({"cipher", "encode", "--key", "中文密钥"}, text + text);
    ASSERT_EQ(e.exitCode, 0) << e.err;
    auto nl = e.out.find('\n');
    ASSERT_NE(nl, std::string::npos);
    const std::string first = e.out.substr(0, nl);
    // "第一行" etc.: 12 + 1 (LF) + 6 + 1 + 6 = 26 GBK bytes, the escapes read back as one byte each.
    EXPECT_EQ(first.size(), 8u + 2 * 26);
    auto d = runCli({"cipher", "decode", "--key", "中文密钥"}, e.out);
    EXPECT_EQ(d.out, text + text);
    auto wrong = runCli({"cipher", "decode", "--key", "中文密"}, first + "\n");
    // A wrong key is not detected: the run succeeds with other text.
    EXPECT_EQ(wrong.exitCode, 0);
    EXPECT_NE(wrong.out, text);
}

TEST(CliCipher, BadArguments)
{
    EXPECT_EQ(runCli({"cipher"}).exitCode, 2);
    EXPECT_EQ(runCli({"cipher", "scramble"}).exitCode, 2);
    // A salt must be four digits, and decode takes no salt.
    EXPECT_EQ(runCli({"cipher", "encode", "--salt", "999"}, "x\n").exitCode, 2);
    EXPECT_EQ(runCli({"cipher", "encode", "--salt", "12a4"}, "x\n").exitCode, 2);
    EXPECT_EQ(runCli({"cipher", "decode", "--salt", "1234"}, "x\n").exitCode, 2);
    auto k = runCli({"cipher", "encode", "--key", "😀"}, "x\n");
    EXPECT_EQ(k.exitCode, 2);
    EXPECT_NE(k.err.find("--key"), std::string::npos);
    // The error names the first line that cannot be written in GBK.
    auto l = runCli({"cipher", "encode"}, "ok\n😀\n");
    EXPECT_EQ(l.exitCode, 2);
    EXPECT_NE(l.err.find("line 2"), std::string::npos);
    EXPECT_EQ(runCli({"cipher", "--help"}).exitCode, 0);
}
