/*
 * Builds the search panel's settings from the options backtest and search share, and formats the
 * --honest columns of a result line. The kind must name a known plan kind after GBK conversion,
 * periods and codes go through the plan option checks, and the positions mask must be five 0/1
 * characters.
 */
#include "searchoptions.h"

#include "planoptions.h"

#include "plans/plankind.h"
#include "plans/planstats.h"

#include <cstdio>

namespace ql::cli {

engine::search::SearchSettings searchPanelSettings(const Args &args, const engine::draws::DrawTable &table)
{
    engine::search::SearchSettings s;
    s.kindName = toGbk(args.required("kind"), "--kind");
    if (!engine::plans::kindByName(s.kindName))
        throw UsageError("unknown plan kind " + quotedValue(args.required("kind")));
    s.startIssue = table.resolveStartIssue(toGbk(args.required("start"), "--start"));
    // These come first so a missing --periods or --codes fails as a required option; the
    // dereferences below rely on both options being present.
    args.required("periods");
    args.required("codes");
    s.periods = *periodsOption(args);
    s.codeCount = *codesOption(args);
    const std::string mask = args.required("positions");
    if (mask.size() != 5 || mask.find_first_not_of("01") != std::string::npos)
        throw UsageError("option --positions needs five characters 1 or 0 for 万千百十个, not " + quotedValue(mask));
    // Example: "10110" sets 万, 百 and 十 and leaves 千 and 个 off.
    for (std::size_t i = 0; i < 5; ++i)
        s.positions[i] = mask[i] == '1';
    return s;
}

std::string honestColumns(const engine::search::HonestFigures &figures)
{
    std::string line;
    // Without an earlier window two empty fields still follow, so the line keeps four columns.
    if (figures.earlier)
        line += '\t' + std::to_string(figures.earlier->hits) + '\t' + std::to_string(figures.earlier->misses);
    else
        line += "\t\t";
    // With no decided plan, CHANCE and P are two empty fields, so the column count stays four.
    if (figures.decided > 0) {
        char p[32];
        std::snprintf(p, sizeof p, "%.6g", figures.tail);
        line += '\t' + engine::plans::percentText(figures.chance * 100.0) + '\t' + p;
    } else {
        line += "\t\t";
    }
    return line;
}

const char *const kHonestHelp
    = "  --honest   four more columns: EARLIER_HITS<TAB>EARLIER_MISSES, the same back-test on as many\n"
      "             draws just before the search window (empty when the history is too short);\n"
      "             CHANCE, the mean chance in percent that the decided plans are verified by luck\n"
      "             alone; P, the chance (%.6g) that plans of those chances verify at least HITS of\n"
      "             them. CHANCE and P are empty when no plan was decided.\n";

} // namespace ql::cli
