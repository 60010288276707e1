/*
 * Tests for the board side of the gateway, run on rows shaped like the gateway's answers: each row
 * list is written out with rowsAnswer and read back with readQueryAnswer before boardRows,
 * readBoardPost or publishRefusal see it. Publishing is checked as an ordered series of refusals,
 * from an unread board through required fields and the QQ number to the poster identity and
 * block-list words. Block words are matched on whole GBK characters, never on bytes inside a
 * double-byte character. The last tests pin the SQL text built for a post and its site copy, and
 * the form of the machine identity.
 */
#include "cipher/textcipher.h"
#include "gateway/board.h"
#include "gateway/identity.h"
#include "gateway/protocol.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace ql::engine::gateway;
using ql::engine::cipher::EncodeText;
using ql::engine::text::gbk;
using ql::engine::text::gbkToUtf8;

namespace {

// Posts as the gateway answers them (UTF-8 fields; title and content in the cipher).
std::vector<std::string> post(int id, const std::string &title, const std::string &level, const std::string &poster)
{
    // The nine fields, in order: id, title and content (GBK, then the cipher, then UTF-8), date,
    // poster, level, views, web address and QQ. Views are twice the id, so post 4 shows "8", and
    // the empty web address makes readBoardPost fall back to its default.
    return {std::to_string(id), gbkToUtf8(EncodeText(gbk(title), "")), gbkToUtf8(EncodeText(gbk("内容"), "")),
        "2026年1月1日", poster, level, std::to_string(id * 2), "", "12345"};
}

// The round trip through the answer text means the tests see the rows exactly as readQueryAnswer
// splits them.
QueryAnswer answer(const std::vector<std::vector<std::string>> &rows)
{
    return readQueryAnswer(rowsAnswer(rows));
}

// Title and content are given in UTF-8 and stored as GBK, and the third field stays empty. An
// empty qq triggers the required-field refusal.
PostDraft draft(const std::string &title, const std::string &content, const std::string &qq = "12345")
{
    return {gbk(title), gbk(content), "", qq};
}

} // namespace

// Numbering runs on from the pinned rows, so the first ordinary row is number 4, not 1.
TEST(Board, PinnedRowsThenThirtyOrdinaryOnesNumberedOnward)
{
    std::vector<std::vector<std::string>> pinned, recent;
    for (int i = 1; i <= 3; ++i)
        pinned.push_back(post(i, "置顶" + std::to_string(i), "2", "100000000"));
    for (int i = 4; i <= 33; ++i)
        recent.push_back(post(i, "普通" + std::to_string(i), "0", std::to_string(200000000 + i)));
    const auto rows = boardRows(answer(pinned), answer(recent));
    ASSERT_EQ(rows.size(), 33u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].number, static_cast<int>(i) + 1);
    EXPECT_TRUE(rows[2].pinned);
    EXPECT_EQ(gbkToUtf8(rowMark(rows[2])), "顶");
    EXPECT_FALSE(rows[3].pinned);
    EXPECT_EQ(gbkToUtf8(rowMark(rows[3])), "普");
    EXPECT_EQ(gbkToUtf8(rows[3].title), "普通4");
    EXPECT_EQ(rows[3].id, "4");
    EXPECT_EQ(rows[3].views, "8");
    EXPECT_EQ(rows[3].poster, "200000004");
    // Neither an empty answer nor the answer "-1" yields any rows.
    EXPECT_TRUE(boardRows(readQueryAnswer(""), readQueryAnswer("-1")).empty());
}

TEST(Board, ReadingAPostAndCountingItsView)
{
    auto fields = post(7, "标题", "0", "1234567");
    const auto read = readBoardPost(answer({fields}), "http://board.example/");
    ASSERT_TRUE(read);
    EXPECT_EQ(gbkToUtf8(read->title), "标题");
    EXPECT_EQ(gbkToUtf8(read->content), "内容");
    EXPECT_EQ(read->webAddress, "http://board.example/"); // none given: the default
    EXPECT_EQ(read->qqLink, "tencent://message/?uin=12345&Site");
    // The post was read with 14 views. Passing 14 gives an update to 15 for id 7, while passing 15
    // gives no statement.
    EXPECT_EQ(gbkToUtf8(*viewUpdate(*read, "14", "7")), "update 广告 set 备注1='15' where  id=7");
    EXPECT_FALSE(viewUpdate(*read, "15", "7")); // the row already shows as many
    fields[7] = "http://own.example/";
    EXPECT_EQ(readBoardPost(answer({fields}), "x")->webAddress, "http://own.example/");
    EXPECT_FALSE(readBoardPost(readQueryAnswer(""), "x"));
}

TEST(Board, PublishChecksInTheirOrder)
{
    // The only row is by poster 555, who is also on the block list. The refusal for a poster whose
    // post is still on the board comes first, so 555 gets the message naming its title rather than
    // the blacklist one.
    const auto rows = boardRows(answer({post(1, "我的帖子", "0", "555")}), readQueryAnswer(""));
    const std::vector<std::string> blocks = {"999", gbk("赌"), "555"};
    auto refusal = [&](const PostDraft &d, const std::string &identity) {
        const auto r = publishRefusal(rows, d, identity, blocks);
        return r ? gbkToUtf8(*r) : std::string();
    };
    // With no rows at all the read-failure refusal wins, whatever the draft holds.
    EXPECT_EQ(gbkToUtf8(*publishRefusal({}, draft("t", "c"), "1", blocks)),
        "信息读取失败，请刷新展示正常显示数据后再提交，或与管理人员联系处理！");
    EXPECT_EQ(refusal(draft("t", "c", ""), "1"), "发布的内容标题或发布的内容,或者发布联系QQ为必写项目！");
    EXPECT_EQ(refusal(draft("t", "c", "12 34"), "1"), "联系QQ号码只能由数字组成！");
    EXPECT_EQ(refusal(draft("t", "c"), "555"),
        "    你的电脑软件无法识别或你发布的信息还在系统记录内，请等待你的记录信息自动清除后再提交！\r\n"
        "已提交标题：我的帖子");
    EXPECT_EQ(refusal(draft("t", "c"), "999"), "你的电脑已被系统列入黑名单，不可在系统内提交任何信息！");
    EXPECT_EQ(refusal(draft("赌博", "c"), "1"), "你发布的信息存在系统屏蔽内容，提交失败！");
    // Per item, the identity comes first: the list names the word before the identity here.
    EXPECT_EQ(gbkToUtf8(*publishRefusal(rows, draft("赌", "c"), "888", std::vector<std::string> {gbk("赌"), "888"})),
        "你发布的信息存在系统屏蔽内容，提交失败！");
    EXPECT_EQ(refusal(draft("t", "c"), "1"), "");
    EXPECT_FALSE(publishRefusal(rows, draft("赌", "c"), "1", std::nullopt)); // no list read: skipped
}

TEST(Board, BlockListItemsAndCharacterMatches)
{
    // Items are split on "|$" and empty items are dropped, so "a|$|$b" yields two items.
    EXPECT_TRUE(blockItems("").empty()); // an empty list blocks nothing
    EXPECT_EQ(blockItems("a|$|$b"), (std::vector<std::string> {"a", "b"}));
    const auto rows = boardRows(answer({post(1, "x", "0", "555")}), readQueryAnswer(""));
    // "A" is the trail byte of 傲 (B0 41) in GBK: no match inside a character.
    EXPECT_FALSE(publishRefusal(rows, {gbk("傲"), "c", "", "1"}, "1", blockItems("A")));
    EXPECT_TRUE(publishRefusal(rows, {gbk("傲A"), "c", "", "1"}, "1", blockItems("A")));
}

// One match for both ends, on whole GBK characters.
TEST(Board, BlockWordsMatchWholeCharacters)
{
    // Each text is converted to GBK before matching, so the byte-overlap cases exercise real GBK
    // pairs.
    const struct {
        const char *text;
        std::string word; // GBK
        bool found;
    } cases[] = {
        {"中文", gbk("形"), false}, // 形 is D0 CE: the trail byte of 中 and the lead byte of 文
        {"中形文", gbk("形"), true},
        {"丄", "A", false}, // 丄 is 81 41: "A" is its trail byte
        {"丄A", "A", true},
        {"傲", "A", false},
        {"abc", "bc", true},
        {"abc", "cd", false},
        {"违禁词", gbk("违禁"), true},
        {"", "x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(containsCharacters(gbk(c.text), c.word), c.found) << c.text;

    const std::vector<std::string> items = {gbk("违禁"), "123456"};
    const std::string title = gbk("标题"), clean = gbk("内容"), dirty = gbk("有违禁的词");
    // The title and the content are both searched; an identity equal to a numeric item gives
    // Poster.
    EXPECT_EQ(matchBlockList(items, "999", {title, clean}), BlockMatch::None);
    EXPECT_EQ(matchBlockList(items, "999", {title, dirty}), BlockMatch::Word);
    EXPECT_EQ(matchBlockList(items, "123456", {title, clean}), BlockMatch::Poster);
    // Items in the list's order: the word comes first here.
    EXPECT_EQ(matchBlockList(items, "123456", {dirty}), BlockMatch::Word);
    // Joining puts back the "|$" separators, so a list read from text writes out unchanged.
    EXPECT_EQ(joinBlockItems(blockItems(gbk("违禁|$123456"))), gbk("违禁|$123456"));
}

TEST(Board, PostAndSiteCopyStatements)
{
    // The title "it's" checks quote doubling in the site copy ('it''s'). The content checks that
    // spaces become &nbsp; and CRLF becomes <br>.
    PostDraft d = draft("it's", "a b\r\nc");
    const std::string insert = gbkToUtf8(postStatement(d, gbk("2026年1月1日"), "555", "http://board.example/"));
    EXPECT_EQ(insert.rfind("Insert into 广告 (标题,内容,时间,发布人,级别,备注1,备注2,备注3) values ('", 0), 0u);
    EXPECT_NE(insert.find("','2026年1月1日','555','0','0','http://board.example/','12345')"), std::string::npos);
    EXPECT_EQ(siteContent("a b\r\nc"), "a&nbsp;b<br>c");
    // The QQ number goes in unquoted, and the IP and time stamp are copied as given.
    EXPECT_EQ(gbkToUtf8(siteCopyStatement(d, "127.0.0.1", "20260101080000")),
        "insert into qqsys(name,jieshao,qunadmin,QQ,ip,leibie,yz,sf) values('it''s','a&nbsp;b<br>c','',12345,"
        "'127.0.0.1','20260101080000',1,'0')");
}

TEST(Board, IdentityIsAStableHashInTheHardwaresForm)
{
    // SHA-256 of "abc".
    std::string hex;
    // Each digest byte is written as two lowercase hex digits; the buffer of 3 leaves room for the
    // terminating NUL.
    for (unsigned char c : sha256("abc")) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", c);
        hex += pair;
    }
    EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // With this serial the identity ignores the adapter address, is at least 18 digits long and
    // does not contain the serial's digits.
    const std::string disk = machineIdentity("WD-WCC4N1234567", "00:11:22:33:44:55");
    EXPECT_EQ(disk, machineIdentity("WD-WCC4N1234567", "other"));
    EXPECT_NE(disk, machineIdentity("WD-WCC4N1234568", "00:11:22:33:44:55"));
    EXPECT_GE(disk.size(), 18u);
    EXPECT_EQ(disk.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(disk.find("1234567"), std::string::npos); // the serial itself does not travel

    // With the serial "ab" the identity takes the adapter form instead: 17 characters of uppercase
    // hex pairs joined by dashes, yet not the address itself.
    const std::string adapter = machineIdentity("ab", "00:11:22:33:44:55");
    ASSERT_EQ(adapter.size(), 17u);
    for (std::size_t i = 2; i < 17; i += 3)
        EXPECT_EQ(adapter[i], '-');
    EXPECT_EQ(adapter.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_NE(adapter, "00-11-22-33-44-55");
}
