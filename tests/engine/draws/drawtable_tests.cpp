/*
 * Tests the draw table and the draw file reader. DrawTable keeps draws newest at index 0, works
 * out derived columns from each result, maps issues back to indexes, resolves the recent-issue
 * labels to a start issue, and reports changes to one listener. parseDrawFile and readDrawFile
 * read "ISSUE RESULT" lines oldest first, with a Form check for line shape and a Strict check that
 * also asks for five-digit results and rising, unique issues. Real histories are read from the
 * directory named by QL_DATA_DIR.
 */
#include "draws/drawfile.h"
#include "draws/drawtable.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace ql::engine::draws;
using ql::engine::text::gbk;
using ql::engine::text::gbkToUtf8;

namespace {

std::string issueNo(int n)
{
    // The number is zero-padded to three digits, so issueNo(7) is 20151005007.
    std::string s = std::to_string(n);
    return "20151005" + std::string(3 - s.size(), '0') + s;
}

// Draws 1..count of one day, added oldest first as the feed adds them.
DrawTable tableOf(int count)
{
    DrawTable t;
    for (int n = 1; n <= count; ++n)
        t.addNewest(issueNo(n), std::to_string(10000 + n * 7));
    return t;
}

} // namespace

TEST(DerivedColumns, FromTheLastThreeCharacters)
{
    struct Case {
        const char *result, *parity, *shape;
        int sum, span;
    } cases[] = {
        {"12345", "单", "组六", 12, 2}, {"12333", "单", "豹子", 9, 0}, {"12334", "双", "组三", 10, 1},
        {"90010", "双", "组三", 1, 1}, {"00909", "单", "组三", 18, 9}, {"99000", "双", "豹子", 0, 0},
        // Results that are not five digits: non-digits count as 0, shapes compare characters.
        {"12a4b", "双", "组六", 4, 4}, {"12a0a", "双", "组三", 0, 0}, {"1", "双", "豹子", 0, 0},
        {"", "双", "豹子", 0, 0}, {"123", "双", "组三", 3, 3}, // 百 is "3", 十 and 个 are missing
    };
    for (const auto &c : cases) {
        // Derived columns use the last three characters: "12345" gives sum 3 + 4 + 5 = 12 and span
        // 5 - 3 = 2, parity follows the units digit (5, odd), and three different characters make
        // the all-different shape.
        const Derived d = deriveColumns(c.result);
        EXPECT_EQ(gbkToUtf8(parityText(d)), c.parity) << c.result;
        EXPECT_EQ(gbkToUtf8(shapeText(d)), c.shape) << c.result;
        EXPECT_EQ(d.sum, c.sum) << c.result;
        EXPECT_EQ(d.span, c.span) << c.result;
    }
}

TEST(DrawTable, NewestFirstAndEmptyBeyondTheEnd)
{
    DrawTable t;
    EXPECT_EQ(t.drawCount(), 0u);
    EXPECT_EQ(t.newestIssue(), "");
    EXPECT_EQ(t.issueAt(0), "");
    t.addNewest("20151005041", "12345");
    t.addNewest("20151005042", "12333");
    ASSERT_EQ(t.drawCount(), 2u);
    EXPECT_EQ(t.newestIssue(), "20151005042");
    EXPECT_EQ(t.resultAt(0), "12333");
    EXPECT_EQ(t.at(0).derived.shape, Shape::Leopard);
    EXPECT_EQ(t.issueAt(1), "20151005041");
    // Indexes at or past the count, and negative ones, give empty strings instead of failing.
    for (long long i : {2LL, 3LL, 1000LL, -1LL}) {
        EXPECT_EQ(t.issueAt(i), "") << i;
        EXPECT_EQ(t.resultAt(i), "") << i;
    }
    // oldestFirst reverses the stored order into issue and result pairs, the order the feed and
    // the file use.
    auto rows = t.oldestFirst();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, "20151005041");
}

TEST(DrawTable, IndexOfIssueFollowsEveryAdd)
{
    DrawTable t = tableOf(5);
    EXPECT_EQ(t.indexOfIssue(issueNo(5)), 0);
    EXPECT_EQ(t.indexOfIssue(issueNo(1)), 4);
    // Adding a newer draw moves every older draw up by one index, and the issue lookup must follow
    // at once.
    t.addNewest(issueNo(6), "00000");
    EXPECT_EQ(t.indexOfIssue(issueNo(1)), 5);
    EXPECT_EQ(t.indexOfIssue(issueNo(6)), 0);
    // Exact text only: no numeric or prefix match.
    EXPECT_EQ(t.indexOfIssue("2015100500"), -1);
    EXPECT_EQ(t.indexOfIssue("020151005001"), -1);
    EXPECT_EQ(t.indexOfIssue(""), -1);
    EXPECT_EQ(t.indexOfIssue(issueNo(7)), -1);
}

TEST(DrawTable, ClearDrawsEmptiesEverything)
{
    DrawTable t = tableOf(30);
    t.setPlanCell(3, "123");
    // clearDraws drops plan cells and the issue index too, so nothing is left for
    // resolveStartIssue to pick.
    t.clearDraws();
    EXPECT_EQ(t.drawCount(), 0u);
    EXPECT_EQ(t.newestIssue(), "");
    EXPECT_EQ(t.indexOfIssue(issueNo(30)), -1);
    EXPECT_EQ(t.resolveStartIssue(gbk("最近20期")), "");
    t.addNewest(issueNo(1), "11111");
    EXPECT_EQ(t.indexOfIssue(issueNo(1)), 0);
    EXPECT_EQ(t.at(0).planCell, "") << "a refilled table starts without plan cells";
}

// A full load refills the table as draw-by-draw adds would, but views see one reset.
TEST(DrawTable, ReplaceDrawsIsOneResetForViews)
{
    const DrawTable expected = tableOf(25);
    DrawTable t = tableOf(3);
    t.setPlanCell(0, "123");
    std::vector<DrawTable::Change> seen;
    // The listener records each change kind; refilling 3 draws with 25 must report only
    // AboutToReset and then Reset, with no per-row changes.
    t.setListener([&](DrawTable::Change c, std::size_t) { seen.push_back(c); });
    t.replaceDraws(expected.oldestFirst());
    EXPECT_EQ(seen, (std::vector<DrawTable::Change> {DrawTable::Change::AboutToReset, DrawTable::Change::Reset}));
    EXPECT_EQ(t.oldestFirst(), expected.oldestFirst());
    EXPECT_EQ(t.indexOfIssue(issueNo(25)), 0);
    // The plan cell set before the refill is gone, and derived columns are worked out again just
    // as tableOf does.
    EXPECT_EQ(t.at(22).planCell, "");
    EXPECT_EQ(t.at(5).derived.sum, expected.at(5).derived.sum);
}

TEST(DrawTable, ViewsListenOnlyToTheTableTheyWereGiven)
{
    DrawTable t = tableOf(3);
    int heard = 0;
    t.setListener([&](DrawTable::Change, std::size_t) { ++heard; });
    DrawTable copy = t; // a plan run's snapshot, written to off the views' thread
    copy.setPlanCell(0, "1");
    DrawTable moved = std::move(copy);
    moved.addNewest(issueNo(4), "12345");
    EXPECT_EQ(heard, 0);
    // Copying and moving do not carry the listener across, so heard stays 0; assignment leaves t's
    // own listener in place, so clearCells on t is heard once.
    t = moved; // a table assigned into still tells its own views
    t.clearCells();
    EXPECT_EQ(heard, 1);
}

TEST(DrawTable, ResolveStartIssue)
{
    DrawTable t = tableOf(30);
    // With 30 draws the 20th newest sits at index 19, which is issue 30 - 19 = 11.
    EXPECT_EQ(t.resolveStartIssue(gbk("最近20期")), issueNo(11)) << "the 20th newest draw";
    // A label asking for more draws than the table holds resolves to empty, a plain issue comes
    // back as given, and the 30-issue label is not resolved and comes back unchanged.
    EXPECT_EQ(t.resolveStartIssue(gbk("最近40期")), "");
    EXPECT_EQ(t.resolveStartIssue(gbk("最近100期")), "");
    EXPECT_EQ(t.resolveStartIssue("20151005007"), "20151005007");
    EXPECT_EQ(t.resolveStartIssue(""), "");
    EXPECT_EQ(t.resolveStartIssue(gbk("最近30期")), gbk("最近30期"));

    DrawTable big = tableOf(120);
    // With 120 draws, 40 back is index 39, issue 120 - 39 = 81; 100 back is issue 21.
    EXPECT_EQ(big.resolveStartIssue(gbk("最近40期")), issueNo(81));
    EXPECT_EQ(big.resolveStartIssue(gbk("最近100期")), issueNo(21));
}

TEST(DrawTable, PlanCellsAndVerdictsStayInsideTheTable)
{
    DrawTable t = tableOf(3);
    std::vector<std::pair<DrawTable::Change, std::size_t>> seen;
    t.setListener([&](DrawTable::Change c, std::size_t i) { seen.emplace_back(c, i); });
    t.setPlanCell(1, "0123");
    t.setVerdict(1, true);
    t.setVerdict(2, false);
    t.setPlanCell(3, "x"); // beyond the end: ignored
    t.setVerdict(99, true);
    EXPECT_EQ(t.at(1).planCell, "0123");
    EXPECT_EQ(t.at(1).verdict, Verdict::Hit);
    EXPECT_EQ(t.at(2).verdict, Verdict::Miss);
    EXPECT_EQ(t.at(0).verdict, Verdict::None);
    // Three changes were heard for the three writes inside the table; the two writes beyond the
    // end made no notification.
    EXPECT_EQ(seen.size(), 3u);
    // clearCells resets plan text and verdicts but keeps the draws themselves.
    t.clearCells();
    EXPECT_EQ(t.at(1).planCell, "");
    EXPECT_EQ(t.at(1).verdict, Verdict::None);
}

// A real history: every issue is found at its own index, the newest at 0.
TEST(DrawTable, RealHistory)
{
    const char *dir = std::getenv("QL_DATA_DIR");
    // The test fails, not skips, when QL_DATA_DIR is not set.
    ASSERT_NE(dir, nullptr);
    auto lines = readDrawFile(std::string(dir) + "/draws/cqssc-2019.txt");
    ASSERT_TRUE(lines) << lines.error();
    DrawTable t;
    // File lines run oldest first, so adding each one as newest leaves line i at index size - 1 -
    // i, which the loop below checks for every line.
    for (const auto &[issue, result] : *lines)
        t.addNewest(issue, result);
    ASSERT_EQ(t.drawCount(), lines->size());
    for (std::size_t i = 0; i < lines->size(); ++i) {
        const std::size_t index = lines->size() - 1 - i;
        ASSERT_EQ(t.indexOfIssue((*lines)[i].first), static_cast<long long>(index));
        ASSERT_EQ(t.resultAt(static_cast<long long>(index)), (*lines)[i].second);
    }
    EXPECT_EQ(t.resolveStartIssue(gbk("最近100期")), t.issueAt(99));
    EXPECT_EQ(t.newestIssue(), lines->back().first);
}

// What a clean history must be and what only the line shape is checked for: the strict check
// names the file, the line and the value, shown as valid UTF-8 on one line.
TEST(DrawFile, StrictCheckRefusesWhatFormLetsThrough)
{
    // Line numbers count blank lines, control and non-ASCII bytes such as 0x01 and 0xFF show as
    // \xNN escapes, and a long value is cut to its first 60 bytes followed by its full size.
    struct Case {
        std::string content;
        std::string message; // after "f.txt:"
    } cases[] = {
        {"20991231120 abcde\n", "1: the result of issue 20991231120 is not five digits 0-9: \"abcde\""},
        {"20991231120 " + gbk("１２３４５") + "\n", "1: the result of issue 20991231120 is not five digits 0-9: \""},
        {"\n20991231119 12345\n20991231120 1\n", "3: the result of issue 20991231120 is not five digits 0-9: \"1\""},
        {"20991231120 123456\n", "1: the result of issue 20991231120 is not five digits 0-9: \"123456\""},
        {"20991231120 12\x01"
         "45\n",
            "1: the result of issue 20991231120 is not five digits 0-9: \"12\\x0145\""},
        {"20991231120 1234\xFF\n", "1: the result of issue 20991231120 is not five digits 0-9: \"1234\\xFF\""},
        {"20991231120 " + std::string(100000, '7') + "\n",
            "1: the result of issue 20991231120 is not five digits 0-9: \"" + std::string(60, '7')
                + "…(100000 bytes)\""},
        {"20991231120 12345\n\n20991231119 12345\n",
            "3: issue 20991231119 is not after issue 20991231120 of line 1 (draws go oldest first)"},
        {"20991231119 12345\n20991231120 12345\n20991231120 54321\n",
            "3: issue 20991231120 repeats the issue of line 2"},
    };
    // Each body passes the default Form check but fails Strict, and the error must stay on one
    // line.
    for (const auto &c : cases) {
        auto form = parseDrawFile(c.content, "f.txt");
        EXPECT_TRUE(form) << c.content.substr(0, 40);
        auto strict = parseDrawFile(c.content, "f.txt", DrawFileCheck::Strict);
        ASSERT_FALSE(strict) << c.content.substr(0, 40);
        // rfind with position 0 is a prefix test: the message may carry more text after the
        // expected part.
        EXPECT_EQ(strict.error().rfind("f.txt:" + c.message, 0), 0u) << strict.error();
        EXPECT_EQ(strict.error().find('\n'), std::string::npos);
    }
    // Lines that are no draw line at all are refused either way, and shown escaped and cut.
    for (const auto check : {DrawFileCheck::Form, DrawFileCheck::Strict}) {
        // Both the file name and the line are escaped, so the message holds no raw control or high
        // byte.
        auto broken = parseDrawFile("20991231120\x1B[2J\n", "f\xFF.txt", check);
        ASSERT_FALSE(broken);
        EXPECT_EQ(broken.error(), "f\\xFF.txt:1: not a draw line \"ISSUE RESULT\": \"20991231120\\x1B[2J\"");
    }
    // Strict still accepts CRLF ends, blank lines, leading blanks, a tab between the fields and a
    // last line with no newline.
    auto clean
        = parseDrawFile("20991231118 00000\r\n\n  20991231119\t12345  \n20991231120 99999", "f", DrawFileCheck::Strict);
    ASSERT_TRUE(clean) << clean.error();
    EXPECT_EQ(clean->size(), 3u);
}

TEST(DrawFile, BundledHistoriesAreClean)
{
    const char *dir = std::getenv("QL_DATA_DIR");
    ASSERT_NE(dir, nullptr);
    for (const char *name : {"cqssc-history.txt", "jxssc-history.txt", "cqssc-2019.txt"}) {
        // Each shipped history must pass the Strict check, not only the line-shape check.
        auto lines = readDrawFile(std::string(dir) + "/draws/" + name, DrawFileCheck::Strict);
        EXPECT_TRUE(lines) << lines.error();
    }
}
