/*
 * Tests turning one-row query answers into the remote configuration: the advertisement and start
 * records, version comparison and the check number, the clock text from the server, and slot
 * entries with their expiry. oneRow builds answers through the same rowsAnswer and readQueryAnswer
 * path the protocol tests use. Each record reader therefore sees its input in the form the program
 * receives it.
 */
#include "gateway/protocol.h"
#include "gateway/remoteconfig.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

using namespace ql::engine::gateway;
using ql::engine::text::gbk;

namespace {

// A one-row answer of UTF-8 fields, as the program reads it.
QueryAnswer oneRow(const std::vector<std::string> &fields)
{
    // Fields go in as UTF-8; the comparisons with gbk() below show that the read answer holds them
    // as GBK.
    return readQueryAnswer(rowsAnswer({fields}));
}

} // namespace

TEST(RemoteConfig, RecordsCountAsReadWithExactlyOneRow)
{
    // An empty answer, an error answer and a two-row answer all give no record.
    EXPECT_FALSE(readAdRecord(readQueryAnswer("")));
    EXPECT_FALSE(readAdRecord(readQueryAnswer("-1")));
    EXPECT_FALSE(readAdRecord(readQueryAnswer(rowsAnswer({{"2", "AD"}, {"4", "AD"}}))));

    // The pages field is split on "|" into four items, the last one empty, while the slot entries
    // stay as one unsplit text.
    const auto ad = readAdRecord(oneRow({"2", "AD", "p1|p2|p3", "e1|e2", "公告", "", "2.2.2"}));
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->pages, (std::vector<std::string> {"p1", "p2", "p3", ""})); // a missing item is empty
    EXPECT_EQ(ad->slotEntries, "e1|e2");
    EXPECT_EQ(ad->notice, gbk("公告"));
    EXPECT_EQ(ad->latestVersion, "2.2.2");
    // Fields the row does not have are empty.
    EXPECT_EQ(readAdRecord(oneRow({"2", "AD"}))->latestVersion, "");

    // resultBoxText and startPage come from the fourth and fifth fields of the row.
    const auto start = readStartConfig(oneRow({"1", "2.2.1", "", "欢迎", "http://s/", "", ""}));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->resultBoxText, gbk("欢迎"));
    EXPECT_EQ(start->startPage, "http://s/");
    EXPECT_EQ(start->adPage, ""); // the 推荐广告 page is not offered
}

TEST(RemoteConfig, VersionAndCheckNumber)
{
    EXPECT_TRUE(isNewerVersion("2.2.2", "2.2.1"));
    EXPECT_FALSE(isNewerVersion("2.2.1", "2.2.1"));
    EXPECT_TRUE(isNewerVersion("", "2.2.1")); // any difference
    // The check number joins the version's digits: "2.2.1" gives 221 and "0.8" gives 8, which
    // falls below kLowestCheckNumber, while an empty version gives 0.
    EXPECT_EQ(checkNumber("2.2.1"), 221);
    EXPECT_EQ(checkNumber("0.8"), 8);
    EXPECT_LT(checkNumber("0.8"), kLowestCheckNumber);
    EXPECT_GE(checkNumber("2.2.1"), kLowestCheckNumber);
    EXPECT_EQ(checkNumber(""), 0);
    // Messages are built in GBK and compared after conversion back to UTF-8.
    EXPECT_EQ(ql::engine::text::gbkToUtf8(newVersionMessage("2.2.1", "2.2.2", "12345")),
        "程序已有新版本，请到官网直接下载最新版本或者联系客服QQ获取最新版本，客服QQ号码：12345\r\n\r\n"
        "当前版本：2.2.1     最新版本：2.2.2");
    EXPECT_EQ(ql::engine::text::gbkToUtf8(outdatedStatus("2.2.2")), "请更新版本至：2.2.2");
}

TEST(RemoteConfig, TheClockIsTheServersFromTwentyFourteenOn)
{
    const ql::engine::text::DateTime local {2026, 12, 13, 8, 30, 0};
    // Server clock texts from 2014 on pass through untouched, in either digit-only or separated
    // form. Earlier, empty, negative or non-date texts fall back to the local time written out as
    // year, month, day, hour and minute.
    EXPECT_EQ(remoteClockText("20261213090000", local), "20261213090000");
    EXPECT_EQ(remoteClockText("20140101000000", local), "20140101000000");
    EXPECT_EQ(remoteClockText("2026-12-13 09:00:00", local), "2026-12-13 09:00:00");
    for (const char *bad : {"20131231235959", "", "-1", "garbage"})
        EXPECT_EQ(ql::engine::text::gbkToUtf8(remoteClockText(bad, local)), "2026年12月13日8时30分") << bad;
}

TEST(RemoteConfig, SlotEntriesAndTheirExpiry)
{
    std::string field;
    // Twenty well-formed entries, joined by "|", each one link#picture#expiry.
    for (int i = 1; i <= 20; ++i)
        field += (i > 1 ? "|" : "") + std::string("http://l") + std::to_string(i) + "#http://p#20991231235959";
    EXPECT_EQ(slotEntries(field, kAdSlotCount).size(), 18u); // entries after the 18th are ignored
    // Entries are split on "|" and then on "#". An entry that does not split into three parts
    // gives an empty optional in its place, so the list keeps one item per entry.
    const auto entries = slotEntries("a#b#20991231235959|only#two|x#y#20150101000000|l#p#no date", 18);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0]);
    EXPECT_FALSE(entries[1]); // two parts: the slot stays as it is
    EXPECT_EQ(entries[0]->link, "a");
    EXPECT_EQ(entries[0]->picture, "b");
    const std::string clock = "20261213090000";
    // At the 2026 clock the 2099 entry is still current and the 2015 entry has passed.
    EXPECT_FALSE(isExpired(*entries[0], clock));
    EXPECT_TRUE(isExpired(*entries[2], clock));
    EXPECT_TRUE(isExpired(*entries[3], clock)); // an expiry that is no date-time
    EXPECT_FALSE(isExpired(SlotEntry {"l", "p", clock}, clock)); // not later than its expiry
    // The forms gateways store expiries and clocks in, judged alike.
    EXPECT_FALSE(isExpired(SlotEntry {"l", "p", "2099-12-31 23:59:59"}, clock));
    EXPECT_FALSE(isExpired(SlotEntry {"l", "p", "2099/12/31"}, "2026-12-13 9:00"));
    EXPECT_TRUE(isExpired(SlotEntry {"l", "p", "2015-01-01 00:00:00"}, "2026/12/13 09:00:00"));
}
