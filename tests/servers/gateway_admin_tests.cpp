// The operator's commands: their effect as the program then reads it, and exit code 2 with one
// line for every input they cannot take.

#include "gatewaytestutil.h"

#include "admin.h"

#include <sstream>

using namespace gatewaytest;

namespace {

struct AdminRun {
    int code;
    std::string out;
    std::string err;
};

} // namespace

class GatewayAdmin : public GatewayTest {
protected:
    AdminRun admin(std::vector<std::string> words)
    {
        words.insert(words.begin(), {"--db", (m_dir / "gateway.sqlite").string()});
        std::ostringstream out, err;
        const int code = adminMain(words, out, err);
        return {code, out.str(), err.str()};
    }
};

TEST_F(GatewayAdmin, ConfigShowAndSet)
{
    const AdminRun shown = admin({"config", "show"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    EXPECT_NE(shown.out.find("AD\t最新版本\t2.2.1\n"), std::string::npos);
    EXPECT_NE(shown.out.find("3\t内容\t\n"), std::string::npos);
    EXPECT_NE(shown.out.find("平台\t信息\thttp://"), std::string::npos);

    ASSERT_EQ(admin({"config", "set", "AD", "最新版本", "2.2.2"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where 版本='AD'"), 1, 7), "2.2.2");
    ASSERT_EQ(admin({"config", "set", "1", "4", "第一行\\r\\n第二行"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where id=1"), 1, 4), "第一行\r\n第二行");
    ASSERT_EQ(admin({"config", "set", "平台", "信息", "a|b|c|d"}).code, 0);
    EXPECT_EQ(field(query("select 信息 from 配置 where 版本='平台'"), 1, 1), "a|b|c|d");
    EXPECT_NE(admin({"config", "show"}).out.find("1\t内容\t第一行\\r\\n第二行\n"), std::string::npos);
}

TEST_F(GatewayAdmin, BadInputExitsTwoWithOneLine)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"config"},
        {"config", "drop"},
        {"config", "set", "AD", "最新版本"},
        {"config", "set", "AD3", "最新版本", "x"},
        {"config", "set", "2", "最新版本", "x"},
        {"config", "set", "AD", "id", "x"},
        {"config", "set", "AD", "8", "x"},
        {"config", "set", "AD", "1", "x"},
        {"config", "set", "AD2", "版本", "AD"}, // two AD records: the program would read neither
        {"post", "pin", "1", "1000"},
        {"post", "pin", "1", "-1"},
        {"post", "pin", "x", "1"},
        {"post", "pin", "99999", "1"},
        {"post", "delete", "99999"},
        {"block", "add", ""},
        {"block", "add", "a|$b"},
        {"block", "remove", "never-added"},
        {"--verbose", "config", "show"},
    };
    for (const auto &words : bad) {
        const AdminRun r = admin(words);
        EXPECT_EQ(r.code, 2) << testing::PrintToString(words);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(field(query("select * from 配置 where 版本='AD2'"), 1, 2), "AD2");

    std::ostringstream out, err;
    const std::string missing = (m_dir / "missing.sqlite").string();
    EXPECT_EQ(adminMain({"--db", missing, "config", "show"}, out, err), 2);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(GatewayAdmin, PostsArePinnedListedAndDeleted)
{
    ASSERT_EQ(execute(insertPost("待置顶", "内容", "123456")), 1);
    const std::string id = field(query("select top 30 * from 广告 where 级别 < '1' order by id desc"), 1, 1);
    ASSERT_EQ(admin({"post", "pin", id, "5"}).code, 0);
    const auto pinned = query("select  * from 广告 where 级别 > '0' order by 级别 desc");
    EXPECT_EQ(field(pinned, 1, 1), id);
    const AdminRun listed = admin({"post", "list"});
    EXPECT_EQ(listed.out.rfind(id + "\t5\t0\t", 0), 0u) << listed.out;
    EXPECT_NE(listed.out.find("\t123456\t待置顶\t内容\n"), std::string::npos);

    ASSERT_EQ(admin({"post", "delete", id}).code, 0);
    EXPECT_EQ(query("Select * from 广告 where id=" + id).result, 0);
}

TEST_F(GatewayAdmin, TheBlockListIsKeptInRecordThree)
{
    ASSERT_EQ(admin({"block", "add", "坏词"}).code, 0);
    ASSERT_EQ(admin({"block", "add", "654321"}).code, 0);
    EXPECT_EQ(admin({"block", "add", "坏词"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where id=3"), 1, 4), "坏词|$654321");
    EXPECT_EQ(execute(insertPost("有坏词", "c", "123456")), -4);
    EXPECT_EQ(execute(insertPost("t", "c", "654321")), -4);
    ASSERT_EQ(admin({"block", "remove", "坏词"}).code, 0);
    EXPECT_EQ(field(query("select * from 配置 where id=3"), 1, 4), "654321");
    EXPECT_EQ(execute(insertPost("有坏词", "c", "123456")), 1);
}

TEST(GatewayAdminLines, EscapedValuesComeBackWhole)
{
    for (const std::string text : {"", "a\tb", "a\r\nb", "back\\slash", "\\n literally", "end\\"})
        EXPECT_EQ(unescapeLine(escapeLine(text)), text) << text;
}
