// chart: the trend chart's paint operations for a draw file, a chart type and a slider position.

#include "command.h"
#include "drawinput.h"

#include "analysis/trendchart.h"

#include <cstdio>
#include <iostream>

namespace ql::cli {
namespace {

namespace analysis = engine::analysis;

// Turns a draw file into the trend chart's paint operations as text lines. runChart parses the
// options, loads the draw table, asks drawTrendChart for the operations and prints each one on its
// own line. hex renders an Rgb as six upper-case hex digits: red 255, green 0 and blue 16 give
// FF0010. The chart type must lie in 0 to kChartTypeCount - 1, and the slider position must lie in
// 0 to H, the number of draws held.
std::string hex(analysis::Rgb c)
{
    // Six hex digits and the terminating zero fit in eight bytes with one byte to spare.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.red, c.green, c.blue);
    return buf;
}

int runChart(const std::vector<std::string> &argv)
{
    Args args(argv, {"draws", "last", "type", "position"});
    if (!args.positionals().empty())
        throw UsageError("chart takes options only; see --help");
    // The type is checked before the draw file is read, so a bad --type fails without loading
    // anything.
    const long long type = args.requiredWhole("type");
    if (type < 0 || type >= analysis::kChartTypeCount)
        throw UsageError("option --type needs a chart type from 0 (个位) to 4 (五星), not " + std::to_string(type));
    const auto table = loadDrawTable(args);
    // H serves twice: it is the default slider position (the newest draws) and the upper bound of
    // --position.
    const auto h = static_cast<long long>(table.drawCount());
    const long long position = args.whole("position", h);
    if (position < 0 || position > h)
        throw UsageError("option --position needs a slider position from 0 to " + std::to_string(h)
            + " (the draws held), not " + std::to_string(position));

    // The int cast stays in range because type was checked against kChartTypeCount above.
    const auto chart = analysis::drawTrendChart(table, analysis::chartTypeAt(static_cast<int>(type)), h, position);
    // All lines are gathered in one string, so nothing reaches stdout until every operation has
    // been formatted.
    std::string out;
    for (const analysis::PaintOp &op : chart.operations) {
        switch (op.kind) {
        case analysis::PaintOp::Kind::Clear:
            out += "clear\n";
            break;
        case analysis::PaintOp::Kind::Line:
            out += "line " + std::to_string(op.x1) + ' ' + std::to_string(op.y1) + ' ' + std::to_string(op.x2) + ' '
                + std::to_string(op.y2) + ' ' + hex(op.colour) + '\n';
            break;
        case analysis::PaintOp::Kind::Text:
            // Text operations reuse x1 and y1 as the top-left corner, and x2 and y2 are not
            // printed for them.
            out += "text " + std::to_string(op.x1) + ' ' + std::to_string(op.y1) + ' ' + hex(op.colour) + ' '
                + toUtf8(op.text) + '\n';
            break;
        }
    }
    std::cout << out;
    std::cout.flush();
    return 0;
}

const Registrar reg {{"chart",
    "usage: qingluan-cli chart --draws FILE [--last N] --type N [--position P]\n"
    "Prints the paint operations of the trend chart, one per line in paint order:\n"
    "  clear | line X1 Y1 X2 Y2 RRGGBB | text X Y RRGGBB TEXT\n"
    "--type is the chart type as listed in 走势类组合框: 0 个位55期, 1 后二110期, 2 后三110期,\n"
    "3 后四110期, 4 五星110期. --position is the slider position P from 0 to the draws held H\n"
    "(default H: the newest draws); smaller positions go back in time. A text's X Y is its top-left\n"
    "corner; empty texts are not painted and get no line.\n",
    runChart}};

} // namespace
} // namespace ql::cli
