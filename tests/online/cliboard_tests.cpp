// qingluan-cli board against the real gateway: the same client as the program's, from the
// command line.

#include "clirun.h"
#include "gatewayprocess.h"
#include "storetestutil.h"

#include <gtest/gtest.h>

// Runs the command-line client's board command against a gateway process. Each test gets its own
// process, on a database in a fresh scratch directory.
class CliBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped, not failed, when the gateway binary is not built.
        if (!GatewayProcess::available())
            GTEST_SKIP() << "qingluan-gateway is not built";
        m_server = std::make_unique<GatewayProcess>((m_dir / "gateway.sqlite").string(), std::vector<std::string> {});
        ASSERT_TRUE(m_server->started());
    }

    // Builds board, the subcommand, --url with the gateway address, then the remaining arguments:
    // {"read", id} becomes board read --url ADDRESS id.
    CliRun board(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"board"});
        args.insert(args.begin() + 2, {"--url", m_server->baseUrl()});
        return runCli(args);
    }

    // m_dir is declared before m_server, so the server is destroyed first, while its directory
    // still exists.
    ScratchDir m_dir;
    std::unique_ptr<GatewayProcess> m_server;
};

TEST_F(CliBoardTest, ListReadAndPost)
{
    const CliRun list = board({"list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto lines = outputLines(list.out);
    ASSERT_EQ(lines.size(), 5u);
    // Each list line is an id, then three tab-separated fields ending in the title. The id varies,
    // so only the rest is compared.
    EXPECT_EQ(lines[0].substr(lines[0].find('\t')), "\t1\t36\t青鸾计划通 2.2.1 使用说明");
    // Ordinary posts newest first.
    EXPECT_NE(lines[4].find("\t0\t12\t重庆时时彩定位计划交流"), std::string::npos);

    const std::string id = lines[4].substr(0, lines[4].find('\t'));
    const CliRun read = board({"read", id});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    const auto fields = outputLines(read.out);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "重庆时时彩定位计划交流");
    EXPECT_NE(fields[3].find("/board/index.html"), std::string::npos); // the default web address
    EXPECT_NE(outputLines(board({"list"}).out)[4].find("\t0\t13\t"), std::string::npos); // one view more

    const CliRun noQq = board({"post", "--title", "标题", "--content", "内容", "--qq", ""});
    // Exit code 2 marks a refused command, with the gateway's message on stderr.
    EXPECT_EQ(noQq.exitCode, 2);
    EXPECT_NE(noQq.err.find("发布的内容标题或发布的内容,或者发布联系QQ为必写项目！\n"), std::string::npos);

    const CliRun post = board({"post", "--title", "命令行发布", "--content", "第一行\\n第二行 a", "--qq", "12345"});
    ASSERT_EQ(post.exitCode, 0) << post.err;
    EXPECT_EQ(post.out, "你的信息已成功发布！\n");
    EXPECT_EQ(post.err, "");
    const auto after = outputLines(board({"list"}).out);
    ASSERT_EQ(after.size(), 6u);
    const std::string mine = after[2].substr(0, after[2].find('\t'));
    // The new post comes third in the list, with a count of 0.
    EXPECT_EQ(after[2], mine + "\t0\t0\t命令行发布");
    // The typed backslash-n is kept as two characters, not turned into a line break.
    EXPECT_EQ(outputLines(board({"read", mine}).out)[2], "第一行\\n第二行 a");

    // One listed post per computer: the message names the post that is there.
    const CliRun again = board({"post", "--title", "又一条", "--content", "内容", "--qq", "12345"});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("已提交标题：命令行发布"), std::string::npos) << again.err;

    const CliRun missing = board({"read", "999999"});
    // An unknown id fails with exit code 2 and names the id in the error.
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("post 999999 not read"), std::string::npos) << missing.err;
}
