#include "clirun.h"

#include "store/settingsstore.h"
#include "store/storeformat.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;
using ql::engine::text::gbk;

namespace {

class CliStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ql-cli-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = (dir / "PLANBASE.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string slurp(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string file;
};

} // namespace

TEST_F(CliStore, InitWritesTheDefaultOnceAndDumpListsIt)
{
    auto r = runCli({"store", "init", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(slurp(file), ql::engine::store::defaultStoreBytes());

    auto again = runCli({"store", "init", file});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find(file), std::string::npos) << again.err;
    EXPECT_EQ(std::count(again.err.begin(), again.err.end(), '\n'), 1);

    auto d = runCli({"store", "dump", file});
    ASSERT_EQ(d.exitCode, 0) << d.err;
    auto rows = outputLines(d.out);
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0], "1\t定位计划\tBC-26EE⊕3⊕5⊕个位⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕\t青鸾计划通\t\t\t");
    EXPECT_EQ(rows[10], "11\t五星杀胆\t⊕3⊕3⊕五星⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕\t青鸾计划通\t\t\t");
    EXPECT_EQ(rows[11], "12\t备1\t\t\t\t\t");
    EXPECT_EQ(rows[18], "20\t收定位计划\t699C-265+22*5D\t2\t5\t\t");
    EXPECT_EQ(rows[22], "27\t收二星计划\t4713*AE90A4B1-72E4C9-731413-7994A2-717\t4\t5\t\t");
}

TEST_F(CliStore, DumpShowsChangesOneLinePerRecord)
{
    ASSERT_EQ(runCli({"store", "init", file}).exitCode, 0);
    ql::engine::store::SettingsStore s;
    ASSERT_TRUE(s.openStore(file));
    ASSERT_TRUE(s.findKind(gbk("定位计划")));
    ASSERT_TRUE(s.modifyInfoAndNote("F", gbk("第一行\r\n第二行\t\\")));
    ASSERT_TRUE(s.append(gbk("收定位计划"), "A+B", "3", "5"));
    ASSERT_TRUE(s.goTo(2));
    ASSERT_TRUE(s.markDeleted());

    auto d = runCli({"store", "dump", file});
    ASSERT_EQ(d.exitCode, 0) << d.err;
    auto rows = outputLines(d.out);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "1\t定位计划\tF\t第一行\\r\\n第二行\\t\\\\\t\t\t");
    EXPECT_EQ(rows[1].substr(0, 3), "-2\t");
    EXPECT_EQ(rows[23], "28\t收定位计划\tA+B\t3\t5\t\t");
}

TEST_F(CliStore, BadFilesAndArguments)
{
    std::ofstream(file) << "[PLAN]\nkind=1\n";
    auto r = runCli({"store", "dump", file});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("WEDB"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);

    EXPECT_EQ(runCli({"store", "dump", (dir / "missing.ini").string()}).exitCode, 2);
    EXPECT_EQ(runCli({"store", "init", (dir / "no/such/dir.ini").string()}).exitCode, 2);
    EXPECT_EQ(runCli({"store"}).exitCode, 2);
    EXPECT_EQ(runCli({"store", "init"}).exitCode, 2);
    EXPECT_EQ(runCli({"store", "erase", file}).exitCode, 2);
    EXPECT_EQ(runCli({"store", "dump", file, "extra"}).exitCode, 2);
    auto h = runCli({"store", "--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_NE(h.out.find("usage"), std::string::npos);
}
