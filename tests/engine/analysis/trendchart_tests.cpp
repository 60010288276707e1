#include "analysis/trendchart.h"

#include "cipher/shippedtexts.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace ql::engine::analysis;
using ql::engine::draws::DrawTable;
using ql::engine::text::gbk;

namespace {

std::string issueOf(int i)
{
    return std::to_string(20150000000LL + i);
}

// `count` draws, oldest first; draw j (0 = oldest) gets the result `resultOf(j)`.
DrawTable makeTable(int count, const std::function<std::string(int)> &resultOf)
{
    DrawTable t;
    for (int j = 0; j < count; ++j)
        t.addNewest(issueOf(j), resultOf(j));
    return t;
}

std::string spread(int j)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%05d", (j * 7919 + 123) % 100000);
    return buf;
}

std::vector<PaintOp> textsOf(const TrendChart &c, Rgb colour)
{
    std::vector<PaintOp> out;
    for (const PaintOp &op : c.operations)
        if (op.kind == PaintOp::Kind::Text && op.colour == colour)
            out.push_back(op);
    return out;
}

const ChartType kAllTypes[]
    = {ChartType::Units, ChartType::LastTwo, ChartType::LastThree, ChartType::LastFour, ChartType::FiveStar};

} // namespace

TEST(TrendChart, PaintsInTheFixedOrder)
{
    const DrawTable table = makeTable(200, spread);
    for (ChartType type : kAllTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const int n = chartTypeInfo(type).points;
        const TrendChart c = drawTrendChart(table, type, 200, 200);
        const auto &ops = c.operations;
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0].kind, PaintOp::Kind::Clear);
        EXPECT_EQ(ops[1], (PaintOp {PaintOp::Kind::Line, 0, 260, 344, 260, kGridColour, {}}));
        EXPECT_EQ(ops[2], (PaintOp {PaintOp::Kind::Line, 0, 165, 344, 165, kGridColour, {}}));
        EXPECT_EQ(ops[3], (PaintOp {PaintOp::Kind::Line, 0, 60, 344, 60, kGridColour, {}}));
        // The trend: one red line per point, each followed by its digit on the 个位 chart.
        const std::size_t perPoint = type == ChartType::Units ? 2 : 1;
        ASSERT_EQ(ops.size(), 4 + perPoint * static_cast<std::size_t>(n) + 4);
        for (int i = 1; i <= n; ++i) {
            const PaintOp &l = ops[4 + perPoint * static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(l.kind, PaintOp::Kind::Line);
            EXPECT_EQ(l.colour, kTrendColour);
            EXPECT_EQ(l.x2, i * chartTypeInfo(type).xStep);
            EXPECT_EQ(l.y2, c.points[static_cast<std::size_t>(i)].y);
            EXPECT_EQ(l.x1, c.points[static_cast<std::size_t>(i - 1)].x);
            EXPECT_EQ(l.y1, c.points[static_cast<std::size_t>(i - 1)].y);
            if (perPoint == 2) {
                const PaintOp &digit = ops[5 + 2 * static_cast<std::size_t>(i - 1)];
                EXPECT_EQ(digit.kind, PaintOp::Kind::Text);
                EXPECT_EQ(digit.colour, kDigitColour);
                EXPECT_EQ(digit.x1, l.x2);
                EXPECT_EQ(digit.y1, l.y2);
            }
        }
        const std::size_t tail = ops.size() - 4;
        EXPECT_EQ(ops[tail].y1, 10);
        EXPECT_EQ(ops[tail + 1].y1, 280);
        EXPECT_EQ(ops[tail + 2].y1, 300);
        for (std::size_t k = tail; k < tail + 3; ++k) {
            EXPECT_EQ(ops[k].colour, kStatisticsColour);
            EXPECT_EQ(ops[k].x1, 6);
        }
        EXPECT_EQ(
            ops.back(), (PaintOp {PaintOp::Kind::Text, 6, 30, 0, 0, kFooterColour, ql::engine::cipher::chartFooter()}));
    }
}

TEST(TrendChart, TextsByteForByte)
{
    // Newest draw 20150000199 with 62450; at P = H the points run from index N to index 0, and
    // the range names the N draws counted: the start point (index N) is not one of them.
    const DrawTable table = makeTable(200, [](int j) { return j == 199 ? std::string("62450") : spread(j); });
    struct Case {
        ChartType type;
        const char *header;
        const char *range;
        const char *last;
    };
    const Case cases[] = {
        {ChartType::Units, "当前走势：个位走势  最新期号：20150000199 开奖号：62450",
            "统计期数：55  范围：20150000145 - 20150000199", "最后开奖号码：0"},
        {ChartType::LastTwo, "当前走势：后二走势  最新期号：20150000199 开奖号：62450",
            "统计期数：110  范围：20150000090 - 20150000199", "最后开奖号码：50"},
        {ChartType::LastThree, "当前走势：后三走势  最新期号：20150000199 开奖号：62450",
            "统计期数：110  范围：20150000090 - 20150000199", "最后开奖号码：450"},
        {ChartType::LastFour, "当前走势：后四走势  最新期号：20150000199 开奖号：62450",
            "统计期数：110  范围：20150000090 - 20150000199", "最后开奖号码：2450"},
        {ChartType::FiveStar, "当前走势：五星走势  最新期号：20150000199 开奖号：62450",
            "统计期数：110  范围：20150000090 - 20150000199", "最后开奖号码：62450"},
    };
    for (const Case &c : cases) {
        const TrendChart chart = drawTrendChart(table, c.type, 200, 200);
        const auto green = textsOf(chart, kStatisticsColour);
        ASSERT_EQ(green.size(), 3u);
        EXPECT_EQ(green[0].text, gbk(c.header));
        EXPECT_EQ(green[1].text, gbk(c.range));
        const std::string stats = "大：" + std::to_string(chart.big) + "  小：" + std::to_string(chart.small) + "  单："
            + std::to_string(chart.odd) + "  双：" + std::to_string(chart.even) + "    " + c.last;
        EXPECT_EQ(green[2].text, gbk(stats));
    }
}

TEST(TrendChart, SliderPicksTheNewestPoint)
{
    const DrawTable table = makeTable(300, spread);
    struct Case {
        long long position;
        long long newestIndex; // the draw of point N
    };
    // P = H shows the newest draw; each step down goes one draw back.
    for (const Case c : {Case {300, 0}, Case {299, 1}, Case {190, 110}}) {
        SCOPED_TRACE(c.position);
        const TrendChart chart = drawTrendChart(table, ChartType::LastThree, 300, c.position);
        EXPECT_EQ(chart.points.back().issue, table.issueAt(c.newestIndex));
        EXPECT_EQ(chart.points.front().issue, table.issueAt(c.newestIndex + 110));
        EXPECT_EQ(chart.points.back().value, table.resultAt(c.newestIndex).substr(2));
        // The header always names the newest draw of the whole history.
        EXPECT_EQ(textsOf(chart, kStatisticsColour)[0].text,
            gbk("当前走势：后三走势  最新期号：") + table.issueAt(0) + gbk(" 开奖号：") + table.resultAt(0));
    }
}

TEST(TrendChart, PointsBeyondTheHistoryReadAsZeroAndAreNotCounted)
{
    const DrawTable table = makeTable(300, spread);
    for (ChartType type : kAllTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        // At P = 0 every point lies at or beyond H.
        const TrendChart chart = drawTrendChart(table, type, 300, 0);
        const int zeroY = type == ChartType::Units ? 250 : 259;
        for (std::size_t i = 1; i < chart.points.size(); ++i) {
            EXPECT_EQ(chart.points[i].y, zeroY);
            EXPECT_EQ(chart.points[i].issue, "");
        }
        EXPECT_EQ(chart.points[0].y, 260);
        // Draws that are not there came out neither small nor even, and have no range.
        EXPECT_EQ(chart.big + chart.small + chart.odd + chart.even, 0);
        EXPECT_TRUE(textsOf(chart, kDigitColour).empty());
        EXPECT_EQ(textsOf(chart, kStatisticsColour)[1].text, gbk("统计期数：0  范围："));
        EXPECT_EQ(textsOf(chart, kStatisticsColour)[2].text, gbk("大：0  小：0  单：0  双：0    最后开奖号码："));
    }
}

TEST(TrendChart, ShortHistoryDrawsEveryPointAndCountsTheDrawsHeld)
{
    // 20 draws under a 110-point chart: points 91 to 110 are real, the rest read as 0.
    const DrawTable table = makeTable(20, [](int) { return std::string("99999"); });
    const TrendChart chart = drawTrendChart(table, ChartType::LastThree, 20, 20);
    ASSERT_EQ(chart.points.size(), 111u);
    for (std::size_t i = 1; i <= 110; ++i)
        EXPECT_EQ(chart.points[i].y, i >= 91 ? 59 : 259) << i;
    EXPECT_EQ(chart.points[90].issue, "");
    EXPECT_EQ(chart.points[91].issue, issueOf(0));
    EXPECT_EQ(chart.big, 20);
    EXPECT_EQ(chart.small, 0);
    EXPECT_EQ(
        textsOf(chart, kStatisticsColour)[1].text, gbk("统计期数：20  范围：") + issueOf(0) + " - " + issueOf(19));
    // A reload may leave the slider's range longer than the table: only H - P counts.
    EXPECT_EQ(drawTrendChart(table, ChartType::LastThree, 100, 100).operations, chart.operations);
    EXPECT_EQ(drawTrendChart(table, ChartType::LastThree, 100, 90).points[101].issue, issueOf(0));

    // Dragged fully left on a short history (the slider then has no lower position): one draw
    // drawn, one counted, and the range starts at a real issue.
    const DrawTable two = makeTable(2, [](int j) { return j == 0 ? std::string("13579") : std::string("02468"); });
    const TrendChart left = drawTrendChart(two, ChartType::FiveStar, 2, 1);
    EXPECT_EQ(left.big + left.small, 1);
    EXPECT_EQ(left.odd, 1);
    EXPECT_EQ(textsOf(left, kStatisticsColour)[1].text, gbk("统计期数：1  范围：") + issueOf(0) + " - " + issueOf(0));

    // An empty table still paints the header with empty issue and result.
    const TrendChart empty = drawTrendChart(DrawTable {}, ChartType::Units, 0, 0);
    EXPECT_EQ(textsOf(empty, kStatisticsColour)[0].text, gbk("当前走势：个位走势  最新期号： 开奖号："));
}

TEST(TrendChart, SliderStopsAtTheOldestDraw)
{
    struct Case {
        ChartType type;
        long long history;
        long long minimum;
    };
    for (const Case c : {Case {ChartType::Units, 300, 56}, Case {ChartType::FiveStar, 300, 111},
             Case {ChartType::FiveStar, 111, 111}, Case {ChartType::FiveStar, 20, 20}, Case {ChartType::Units, 0, 0}}) {
        SCOPED_TRACE(c.history);
        EXPECT_EQ(sliderMinimum(c.type, c.history), c.minimum);
    }
    // At the lowest position the oldest point is the oldest draw, and every point is counted.
    const DrawTable table = makeTable(300, spread);
    const TrendChart oldest = drawTrendChart(table, ChartType::LastTwo, 300, sliderMinimum(ChartType::LastTwo, 300));
    EXPECT_EQ(oldest.points.front().issue, issueOf(0));
    EXPECT_EQ(oldest.big + oldest.small, 110);
}

TEST(TrendChart, StartPointUsesTheUnitsScaleTenPixelsLower)
{
    // Every draw ends in 7: the start point sits at 260 - 140 on every chart.
    const DrawTable table = makeTable(200, [](int) { return std::string("12347"); });
    for (ChartType type : kAllTypes) {
        const TrendChart chart = drawTrendChart(table, type, 200, 200);
        EXPECT_EQ(chart.points[0].x, 0);
        EXPECT_EQ(chart.points[0].y, 120) << static_cast<int>(type);
        EXPECT_EQ(chart.points[0].value, "7");
    }
    EXPECT_EQ(drawTrendChart(table, ChartType::Units, 200, 200).points[1].y, 110);
}

TEST(TrendChart, YIsCutTowardZeroOverTheWholeExpression)
{
    struct Case {
        ChartType type;
        long value;
        int y;
    };
    const Case cases[] = {
        {ChartType::Units, 0, 250},
        {ChartType::Units, 9, 70},
        {ChartType::LastTwo, 99, 61},
        {ChartType::LastThree, 7, 257}, // 257.6, not 259 - 1
        {ChartType::LastThree, 999, 59},
        {ChartType::LastFour, 49, 258}, // 258.02
        {ChartType::LastFour, 4999, 159},
        {ChartType::FiveStar, 499, 258},
        {ChartType::FiveStar, 99999, 59},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pointY(c.type, c.value), c.y) << static_cast<int>(c.type) << " " << c.value;
}

TEST(TrendChart, CountsSplitAtTheThresholds)
{
    // Last digits 4, 5, 4, 5, ...: 4 is small and even, 5 big and odd on the 个位 chart. On the
    // 后二 chart "x4"/"x5" values sit around the 49 threshold.
    const DrawTable table
        = makeTable(200, [](int j) { return j % 2 == 0 ? std::string("00054") : std::string("00045"); });
    const TrendChart units = drawTrendChart(table, ChartType::Units, 200, 200);
    EXPECT_EQ(units.big + units.small, 55);
    EXPECT_EQ(units.odd + units.even, 55);
    EXPECT_EQ(units.big, units.odd);
    EXPECT_EQ(units.big, 28); // indices 0, 2, ..., 54 end in 5
    const TrendChart lastTwo = drawTrendChart(table, ChartType::LastTwo, 200, 200);
    EXPECT_EQ(lastTwo.big, 55); // 54
    EXPECT_EQ(lastTwo.small, 55); // 45
    EXPECT_EQ(lastTwo.odd, 55);
}

TEST(TrendChart, ValueOfAResult)
{
    EXPECT_EQ(chartValue("07", 2), 7);
    EXPECT_EQ(chartValue("12345", 5), 12345);
    EXPECT_EQ(chartValue("12345", 3), 345);
    EXPECT_EQ(chartValue("", 3), 0);
    EXPECT_EQ(chartValue("1-5", 2), 0); // "-5" never puts a point below the canvas
}
