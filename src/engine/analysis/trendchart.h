#pragma once
// The trend chart as data: for a chart type, the draw history and the slider, the exact paint
// operations of the canvas in paint order. The window only replays them with a painter, so the
// geometry and every text are tested here. Texts are GBK.

#include "draws/drawtable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ql::engine::analysis {

inline constexpr int kCanvasWidth = 344;
inline constexpr int kCanvasHeight = 328;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb &) const = default;
};

inline constexpr Rgb kGridColour {0, 255, 255};
inline constexpr Rgb kTrendColour {255, 0, 0};
inline constexpr Rgb kDigitColour {255, 255, 0};
inline constexpr Rgb kStatisticsColour {0, 255, 0};
inline constexpr Rgb kFooterColour {255, 255, 255};

// One step of painting the canvas. A text's position is its top-left corner.
struct PaintOp {
    enum class Kind { Clear, Line, Text };
    Kind kind = Kind::Clear;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0; // lines only
    int y2 = 0;
    Rgb colour;
    std::string text; // texts only, GBK, never empty
    bool operator==(const PaintOp &) const = default;
};

// The types in the order of 走势类组合框.
enum class ChartType : int { Units, LastTwo, LastThree, LastFour, FiveStar };
inline constexpr int kChartTypeCount = 5;

struct ChartTypeInfo {
    int points; // N
    int digits; // d: a point's value is the number of the result's last d characters
    int xStep;
    long bigAbove; // a value above this counts as big
};

const ChartTypeInfo &chartTypeInfo(ChartType type);
// The combo box caption ("个位55期走势图" …) and the type word of the header ("个位" …).
const std::string &chartCaption(ChartType type);
const std::string &chartTypeWord(ChartType type);
// The type at a combo box index; an index outside the list gives the first type.
ChartType chartTypeAt(int index);

// The value a draw's result stands for on a chart of `digits` digits: the number its last
// characters spell ("07" gives 7), 0 for a missing draw; values outside the range the digits can
// spell are brought into it so the point stays on the canvas.
long chartValue(const std::string &result, int digits);

// y of a regular point of value v, the whole expression cut toward zero (259 - 7/5 gives 257).
int pointY(ChartType type, long value);
// y of the start point: the 个位 scale shifted 10 pixels down, for every type.
int startPointY(long lastDigit);

// A point of the line, for hit tests (tool tips).
struct ChartPoint {
    int x = 0;
    int y = 0;
    std::string issue; // empty for a draw the history does not hold
    std::string value; // the last d characters of the result
};

struct TrendChart {
    std::vector<PaintOp> operations;
    std::vector<ChartPoint> points; // point 0 (the start point, the oldest) to point N
    int big = 0;
    int small = 0;
    int odd = 0;
    int even = 0;
};

// The slider's lowest position for a history of `historySize` draws: where the chart's oldest
// point is the oldest draw held (N + 1), or the newest position when the history is shorter, so
// the chart never scrolls past the history.
long long sliderMinimum(ChartType type, long long historySize);

// The chart's paint operations: `historySize` is the slider's maximum H and `position` its position P (cut
// into 0..H); point i stands for the draw at index N + (H - P) - i. H is the slider's and not
// necessarily the table's size: after a reload the slider keeps its range until the next
// chart choice. Draws the table does not hold read as value 0 with empty texts; they are not
// counted (big, small, odd, even, 统计期数). The range names the first and last draw counted:
// the start point is neither.
TrendChart drawTrendChart(const draws::DrawTable &table, ChartType type, long long historySize, long long position);

// The footer line, unscrambled from its shipped cipher form (see cipher/shippedtexts.h).
std::string chartFooter();

} // namespace ql::engine::analysis
