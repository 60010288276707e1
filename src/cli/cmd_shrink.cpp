// shrink: the numbers the shrink puts into 直选编辑框 for a draw file and the allowed digits.

#include "command.h"
#include "drawinput.h"

#include "analysis/hotcold.h"
#include "analysis/shrink.h"

#include <iostream>

namespace ql::cli {
namespace {

namespace analysis = engine::analysis;

// Checks the options, turns the recent-draws text into a count of draws with recentDrawCount, and
// prints what shrinkNumbers produces.
int runShrink(const std::vector<std::string> &argv)
{
    Args args(argv, {"draws", "last", "recent", "mode", "hundreds", "tens", "units"});
    if (!args.positionals().empty())
        throw UsageError("shrink takes options only; see --help");
    // The recent text goes to GBK because the engine reads it in GBK; a bad value names
    // "--recent".
    const std::string recent = toGbk(args.required("recent"), "--recent");
    const std::string mode = args.required("mode");
    // The mode is compared as given, without GBK conversion, and only picks the ShrinkMode.
    if (mode != "后三" && mode != "后二")
        throw UsageError("option --mode needs 后三 or 后二, not " + quotedValue(mode));
    analysis::AllowedDigits allowed;
    // An absent option leaves the field as AllowedDigits sets it; a given one replaces it after
    // conversion to GBK.
    auto take = [&](const char *option, std::string &digits) {
        if (auto v = args.option(option))
            digits = toGbk(*v, std::string("--") + option);
    };
    take("hundreds", allowed.hundreds);
    take("tens", allowed.tens);
    take("units", allowed.units);
    const auto table = loadDrawTable(args);

    const long long n = analysis::recentDrawCount(recent, table.drawCount());
    const auto result = analysis::shrinkNumbers(
        table, mode == "后三" ? analysis::ShrinkMode::LastThree : analysis::ShrinkMode::LastTwo, allowed, n);
    // The text is written as the engine built it, with no line end added.
    std::cout << toUtf8(result.text);
    std::cout.flush();
    return 0;
}

const Registrar reg {{"shrink",
    "usage: qingluan-cli shrink --draws FILE [--last N] --recent TEXT --mode 后三|后二\n"
    "                           [--hundreds D] [--tens D] [--units D]\n"
    "Prints the text the shrink puts into 直选编辑框, byte for byte (CRLF line breaks, no line end\n"
    "after the summary): every 后三 (or 后二) number whose digits are allowed at their positions,\n"
    "ascending, each followed by one space, less the numbers the recent draws gave; then an empty\n"
    "line and the summary. --hundreds/--tens/--units are the allowed digits of 百位, 十位 and 个位\n"
    "(default 1234567890; 后二 ignores --hundreds). --recent is what 过滤数组合框 holds.\n",
    runShrink}};

} // namespace
} // namespace ql::cli
