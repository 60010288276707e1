// backtest: the formula search's back-test of each formula on stdin.

#include "command.h"
#include "drawinput.h"
#include "evaluatoroption.h"
#include "searchoptions.h"

#include "plans/plankind.h"
#include "plans/planmessages.h"
#include "plans/planstats.h"
#include "search/backtest.h"
#include "search/honest.h"

#include <optional>
#include <string>

namespace ql::cli {
namespace {

namespace search = engine::search;

int runBacktest(const std::vector<std::string> &argv)
{
    // Value options as listed, plus --honest as a flag; any bare argument is refused just below.
    Args args(argv, {"draws", "last", "kind", "start", "periods", "codes", "positions", kEvaluatorOption}, {"honest"});
    if (!args.positionals().empty())
        throw UsageError("backtest takes options only; see --help");
    const auto evaluator = evaluatorKind(args);
    const auto table = loadDrawTable(args, DrawsNeeded::Some);
    const search::SearchSettings settings = searchPanelSettings(args, table);
    const auto snapshot = search::SearchSnapshot::take(table, settings);
    const bool honest = args.flag("honest");
    // The earlier snapshot, and with it honestFigures' comparison against it, exists only with
    // --honest.
    const auto earlier = honest ? search::SearchSnapshot::takeEarlier(table, settings) : std::nullopt;

    // Settings whose every plan holds every digit score each formula 100: no formula gets a rate.
    const bool cannotMiss = search::searchCannotMiss(settings);
    // One tester on one snapshot serves every input line.
    search::BackTester tester(snapshot);
    forEachInputLine([&](const std::string &formula, std::size_t lineNo) {
        requireFormulaLength(formula, "line " + std::to_string(lineNo));
        const auto coder = engine::formula::PlanCoder::make(formula, evaluator);
        // The result's hits and misses give the rate, its plan text the PLAN column, and its start
        // issue, against the snapshot's newest issue, the OPENED column.
        const search::BackTestResult r = tester.run(coder);
        // Figures that mean nothing get no rate and no chance figures, and say why.
        std::string reason;
        // cannotMiss is tested first, so a line that also never evaluates reports the cannot-miss
        // reason.
        if (cannotMiss)
            reason = engine::plans::messages::cannotMiss();
        else if (!snapshot.formulaEvaluates(formula))
            reason = engine::plans::messages::formulaNeverEvaluates();
        const int decided = r.hits + r.misses;
        // Hits 3 and misses 1 give decided 4 and percentText(75.0); with decided 0 or any reason
        // RATE stays empty and no division by zero happens.
        const std::string rate = decided > 0 && reason.empty()
            ? engine::plans::percentText(static_cast<double>(r.hits) / decided * 100.0)
            : std::string();
        // The six columns in the order the usage text promises; change both together.
        std::string line = formula + '\t' + std::to_string(r.hits) + '\t' + std::to_string(r.misses) + '\t' + rate
            + '\t' + r.planText + '\t' + search::openedText(snapshot.newestIssue(), r.startIssue);
        // With a reason the four honest columns are left empty, so the reason still lands in the
        // last column after them.
        if (honest)
            line += reason.empty()
                ? honestColumns(search::honestFigures(snapshot, r, earlier ? &*earlier : nullptr, coder))
                : std::string("\t\t\t\t");
        if (!reason.empty())
            line += '\t' + reason;
        return line;
    });
    return 0;
}

const Registrar reg {{"backtest",
    "usage: qingluan-cli backtest --draws FILE [--last N] --kind KIND --start START --periods N --codes N\n"
    "                             --positions MMMMM [--evaluator literal|fast] [--honest]\n"
    "Back-tests each formula on stdin as the formula search does and prints\n"
    "FORMULA<TAB>HITS<TAB>MISSES<TAB>RATE<TAB>PLAN<TAB>OPENED (RATE empty when no plan was decided).\n"
    "A line whose figures mean nothing has RATE empty and one more column, the reason, last:\n"
    "计划包含全部号码，必中，准确率无意义 when every plan holds every digit (a kill plan of no codes,\n"
    "another of ten), 公式无法计算，计划不随开奖变化 when the formula evaluates for no draw (its plans\n"
    "are the fill digits whatever is drawn); with --honest their four columns are empty too.\n"
    "KIND is one of the fifteen kind names (it chooses the search's variant); START an issue or\n"
    "最近20期 / 最近40期 / 最近100期; MMMMM the five boxes 万千百十个 as 1 or 0.\n"
    "  --evaluator literal|fast   the step-by-step reference evaluator, or the fast path (default)\n"
        + std::string(kHonestHelp),
    runBacktest}};

} // namespace
} // namespace ql::cli
