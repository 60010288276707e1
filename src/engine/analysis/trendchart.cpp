/*
 * Turns a chart type, the draw table and the slider into paint operations in order, plus hit-test
 * points and big/small/odd/even tallies. Per-type geometry comes from a fixed table; GBK captions
 * and pieces are converted once. drawTrendChart walks a start point and N regular points, mapping
 * each to a draw index, value and y; undrawn history is plotted at 0 but left out of the tallies
 * and the range.
 */
#include "analysis/trendchart.h"

#include "cipher/shippedtexts.h"
#include "text/gbk.h"
#include "text/number.h"
#include "text/texts.h"

#include <algorithm>

namespace ql::engine::analysis {

namespace {

// Rows follow ChartType order as {points, digits, xStep, bigAbove}: 后三 plots 110 points 3 pixels
// apart and counts values above 499 as big; 55 × 6 and 110 × 3 both reach x = 330, inside the
// 344-pixel canvas.
constexpr std::array<ChartTypeInfo, kChartTypeCount> kTypes {{
    {55, 1, 6, 4},
    {110, 2, 3, 49},
    {110, 3, 3, 499},
    {110, 4, 3, 4999},
    {110, 5, 3, 49999},
}};

constexpr int kGridYs[] = {260, 165, 60};

// Indexes the per-type arrays, so ChartType's values must run 0..4 in declaration order.
std::size_t slot(ChartType type)
{
    return static_cast<std::size_t>(type);
}

std::array<std::string, kChartTypeCount> gbkAll(const std::array<const char *, kChartTypeCount> &utf8)
{
    std::array<std::string, kChartTypeCount> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = text::gbk(utf8[i]);
    return texts;
}

// The fixed pieces of the chart's texts, converted once.
struct Pieces {
    std::string header = text::gbk("当前走势：");
    std::string headerIssue = text::gbk("走势  最新期号：");
    std::string headerResult = text::gbk(" 开奖号：");
    std::string count = text::gbk("统计期数：");
    std::string range = text::gbk("  范围：");
    std::string big = text::gbk("大：");
    std::string small = text::gbk("  小：");
    std::string odd = text::gbk("  单：");
    std::string even = text::gbk("  双：");
    std::string last = text::gbk("    最后开奖号码：");
};

const Pieces &pieces()
{
    static const Pieces p;
    return p;
}

PaintOp line(int x1, int y1, int x2, int y2, Rgb colour)
{
    return {PaintOp::Kind::Line, x1, y1, x2, y2, colour, {}};
}

void addText(std::vector<PaintOp> &ops, int x, int y, Rgb colour, std::string text)
{
    // Dropping empty texts keeps PaintOp's rule that a text op never carries an empty string.
    if (text.empty())
        return;
    ops.push_back({PaintOp::Kind::Text, x, y, 0, 0, colour, std::move(text)});
}

} // namespace

const ChartTypeInfo &chartTypeInfo(ChartType type)
{
    return kTypes[slot(type)];
}

const std::string &chartCaption(ChartType type)
{
    static const auto captions
        = gbkAll({"个位55期走势图", "后二110期走势图", "后三110期走势图", "后四110期走势图", "五星110期走势图"});
    return captions[slot(type)];
}

const std::string &chartTypeWord(ChartType type)
{
    static const auto words = gbkAll({"个位", "后二", "后三", "后四", "五星"});
    return words[slot(type)];
}

ChartType chartTypeAt(int index)
{
    return index >= 0 && index < kChartTypeCount ? static_cast<ChartType>(index) : ChartType::Units;
}

long chartValue(const std::string &result, int digits)
{
    // top is 10^digits; with 3 digits the number is clamped into 0..999.
    long top = 1;
    for (int i = 0; i < digits; ++i)
        top *= 10;
    const long long v = text::textToWhole(text::lastBytes(result, static_cast<std::size_t>(digits)));
    return static_cast<long>(std::clamp<long long>(v, 0, top - 1));
}

int pointY(ChartType type, long value)
{
    // 259 - v/q as one fraction over q; the numerator stays positive for every value a chart
    // can hold, so integer division cuts toward zero as the rule asks.
    switch (type) {
    case ChartType::Units:
        return static_cast<int>(250 - 20 * value);
    case ChartType::LastTwo:
        return static_cast<int>(259 - 2 * value);
    case ChartType::LastThree:
        // Example for 后三: value 7 gives (1295 - 7) / 5 = 257, value 999 gives 296 / 5 = 59.
        return static_cast<int>((259 * 5 - value) / 5);
    case ChartType::LastFour:
        return static_cast<int>((259 * 50 - value) / 50);
    case ChartType::FiveStar:
        return static_cast<int>((259 * 500 - value) / 500);
    }
    return 0;
}

int startPointY(long lastDigit)
{
    // Example: last digit 3 gives 200, ten pixels below the 190 a 个位 point of 3 gets.
    return static_cast<int>(260 - 20 * lastDigit);
}

TrendChart drawTrendChart(const draws::DrawTable &table, ChartType type, long long historySize, long long position)
{
    const ChartTypeInfo &info = chartTypeInfo(type);
    // With h = 200 and p = 200, point i stands for draw n - i: the start point is draw n and the
    // last point is draw 0, the newest.
    const long long h = std::max(historySize, 0LL);
    const long long p = std::clamp(position, 0LL, h);
    const long long n = info.points;
    auto drawIndex = [&](long long i) { return n + (h - p) - i; };

    TrendChart chart;
    auto &ops = chart.operations;
    // One clear, three grid lines, n lines, up to n digit texts and four closing texts.
    ops.reserve(static_cast<std::size_t>(4 + 2 * n + 4));
    chart.points.reserve(static_cast<std::size_t>(n + 1));

    ops.push_back({});
    for (int y : kGridYs)
        ops.push_back(line(0, y, kCanvasWidth, y, kGridColour));

    // Only draws the table holds are counted and named: a point beyond the history is drawn at
    // value 0 but is no draw that came out small and even.
    const auto held = static_cast<long long>(table.drawCount());
    auto isHeld = [held](long long index) { return index >= 0 && index < held; };
    int counted = 0;
    long long oldestHeld = -1;
    long long newestHeld = -1;
    // Draw indices fall as i grows, so the first held index noted is the oldest and the last the
    // newest.
    auto note = [&](long long index) {
        if (!isHeld(index))
            return;
        if (oldestHeld < 0)
            oldestHeld = index;
        newestHeld = index;
    };

    // The start point only anchors the first line: it is not counted, so the range does not
    // name it either.
    const std::string &startResult = table.resultAt(drawIndex(0));
    int prevX = 0;
    int prevY = startPointY(chartValue(startResult, 1));
    chart.points.push_back({prevX, prevY, table.issueAt(drawIndex(0)), std::string(text::lastBytes(startResult, 1))});

    for (long long i = 1; i <= n; ++i) {
        const std::string &result = table.resultAt(drawIndex(i));
        const long v = chartValue(result, info.digits);
        const int x = static_cast<int>(i) * info.xStep;
        const int y = pointY(type, v);
        ops.push_back(line(prevX, prevY, x, y, kTrendColour));
        std::string digits(text::lastBytes(result, static_cast<std::size_t>(info.digits)));
        if (type == ChartType::Units)
            addText(ops, x, y, kDigitColour, digits);
        if (isHeld(drawIndex(i))) {
            (v > info.bigAbove ? chart.big : chart.small)++;
            (v % 2 != 0 ? chart.odd : chart.even)++;
            ++counted;
            note(drawIndex(i));
        }
        chart.points.push_back({x, y, table.issueAt(drawIndex(i)), std::move(digits)});
        prevX = x;
        prevY = y;
    }

    const Pieces &t = pieces();
    // The header names the table's newest draw, index 0, whatever the slider position.
    addText(ops, 6, 10, kStatisticsColour,
        t.header + chartTypeWord(type) + t.headerIssue + table.issueAt(0) + t.headerResult + table.resultAt(0));
    std::string range;
    if (oldestHeld >= 0)
        range = table.issueAt(oldestHeld) + " - " + table.issueAt(newestHeld);
    addText(ops, 6, 280, kStatisticsColour, t.count + std::to_string(counted) + t.range + range);
    // The closing value is the last point's characters, from the draw at index h - p.
    addText(ops, 6, 300, kStatisticsColour,
        t.big + std::to_string(chart.big) + t.small + std::to_string(chart.small) + t.odd + std::to_string(chart.odd)
            + t.even + std::to_string(chart.even) + t.last + chart.points.back().value);
    // Unscrambled at every paint, as the shipped texts are: the plain line is never kept.
    addText(ops, 6, 30, kFooterColour, chartFooter());
    return chart;
}

long long sliderMinimum(ChartType type, long long historySize)
{
    // Example: 后二 with 500 draws gives 111; with 50 draws the clamp gives 50.
    return std::clamp<long long>(chartTypeInfo(type).points + 1, 0, std::max(historySize, 0LL));
}

std::string chartFooter()
{
    return cipher::chartFooter();
}

} // namespace ql::engine::analysis
