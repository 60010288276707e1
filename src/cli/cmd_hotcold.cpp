// hotcold: the hot/cold statistics of a draw file over the recent-draw count as typed.

#include "command.h"
#include "drawinput.h"

#include "analysis/hotcold.h"

#include <iostream>

namespace ql::cli {
namespace {

namespace analysis = engine::analysis;

// Prints hot/cold statistics for a draw file. The first line holds the held draw count and the
// recent count N. Then one line per digit gives its tab-separated counts from hotColdCounts over
// the N newest draws. --recent is passed as GBK text to recentDrawCount, which turns it into N
// against the held count.
int runHotCold(const std::vector<std::string> &argv)
{
    Args args(argv, {"draws", "last", "recent"});
    if (!args.positionals().empty())
        throw UsageError("hotcold takes options only; see --help");
    const std::string recent = toGbk(args.required("recent"), "--recent");
    const auto table = loadDrawTable(args);
    const long long n = analysis::recentDrawCount(recent, table.drawCount());
    const analysis::DigitCounts counts = analysis::hotColdCounts(table, n);
    std::string out = std::to_string(table.drawCount()) + '\t' + std::to_string(n) + '\n';
    // Prints one row per entry of counts, with d as the digit; each row's counts follow in the
    // order hotColdCounts holds them.
    for (std::size_t d = 0; d < counts.size(); ++d) {
        out += std::to_string(d);
        for (int c : counts[d])
            out += '\t' + std::to_string(c);
        out += '\n';
    }
    std::cout << out;
    std::cout.flush();
    return 0;
}

const Registrar reg {{"hotcold",
    "usage: qingluan-cli hotcold --draws FILE [--last N] --recent TEXT\n"
    "Prints AVAILABLE<TAB>N (the draws held and the recent-draw count used), then for each digit 0 to 9\n"
    "DIGIT<TAB>万<TAB>千<TAB>百<TAB>十<TAB>个: how often it came out at each position over the N newest\n"
    "draws. --recent is what 过滤数组合框 holds: a number (50, 20期, …), 不过滤 or 所有记录.\n",
    runHotCold}};

} // namespace
} // namespace ql::cli
