// search: the formula search on worker threads, printing rows as they are found.

#include "command.h"
#include "drawinput.h"
#include "evaluatoroption.h"
#include "searchoptions.h"

#include "plans/plankind.h"
#include "plans/planmessages.h"
#include "search/searchloop.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <mutex>

namespace ql::cli {
namespace {

namespace search = engine::search;

// Parses a whole option text as a double: "+5", " 5", "1e400" (out of range) and trailing text
// such as "5s" are refused, and "inf" or "nan" parse but fail the isfinite check.
double decimal(const std::string &name, const std::string &text)
{
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
        throw UsageError("option --" + name + " needs a number, not " + quotedValue(text));
    return v;
}

// Validates every option before the draw table is loaded and the workers start. Rows go to stdout
// from worker threads as they are found, and the statistics line goes to stderr once the loop has
// stopped.
int runSearch(const std::vector<std::string> &argv)
{
    Args args(argv,
        {"draws", "last", "kind", "start", "periods", "codes", "positions", "limit", "want", "threads", "seed",
            "seconds", kEvaluatorOption},
        {"honest"});
    if (!args.positionals().empty())
        throw UsageError("search takes options only; see --help");

    search::SearchOptions options;
    options.evaluator = evaluatorKind(args);
    options.honest = args.flag("honest");
    // The fallback 0 is what options.threads gets when --threads is absent; a given value must lie
    // from 1 to 1024.
    const long long threads = args.whole("threads", 0);
    if (args.option("threads") && (threads < 1 || threads > 1024))
        throw UsageError("option --threads needs a count from 1 to 1024");
    options.threads = static_cast<unsigned>(threads);
    if (auto seed = args.option("seed")) {
        std::uint64_t v = 0;
        // Unsigned from_chars refuses a leading '-' and anything above 2^64-1, so the whole 64-bit
        // range and nothing else is accepted.
        auto [p, ec] = std::from_chars(seed->data(), seed->data() + seed->size(), v);
        if (ec != std::errc() || p != seed->data() + seed->size())
            throw UsageError(
                "option --seed needs a whole number from 0 to 18446744073709551615, not \"" + *seed + "\"");
        options.seed = v;
    }
    std::optional<double> seconds;
    if (auto s = args.option("seconds")) {
        seconds = decimal("seconds", *s);
        if (*seconds <= 0 || *seconds > 1e7)
            throw UsageError("option --seconds needs a duration above 0");
    }
    // The limit reaches the search as the text given; it is parsed here only to check its range.
    const std::string limit = args.required("limit");
    // The panel's box takes a percentage: beyond 0 to 100 it would list everything or nothing.
    if (const double percent = decimal("limit", limit); percent < 0 || percent > 100)
        throw UsageError("option --limit needs a percentage from 0 to 100, not " + quotedValue(limit));
    if (args.requiredWhole("want") < 1)
        throw UsageError("option --want needs a count of 1 or more");

    const auto table = loadDrawTable(args, DrawsNeeded::Some);
    search::SearchSettings settings = searchPanelSettings(args, table);
    settings.limit = limit;
    settings.wanted = args.required("want");
    // Every candidate would be listed at 100, as the search panel refuses to.
    if (search::searchCannotMiss(settings)) {
        std::cerr << toUtf8(engine::plans::messages::cannotMiss()) << '\n';
        return 2;
    }
    // The search lists nothing from a start issue outside the history and would run forever.
    if (table.indexOfIssue(settings.startIssue) < 0 && !seconds)
        throw UsageError("the start issue " + quotedValue(toUtf8(settings.startIssue))
            + " is not in the draw history, so no formula can be listed; give --seconds to run anyway");

    // Rows reach the reader within a tenth of a second of being found. Flushing each one would
    // cost a fast search more than its candidates do, so the waiting thread flushes instead.
    std::mutex output;
    // Each row is built and converted outside the lock, so workers hold the mutex only for the
    // write itself; the second argument is ignored.
    options.onRow = [&output](const search::SearchRow &row, std::uint64_t) {
        std::string fields = row.formula + '\t' + row.rateText + '\t' + row.planText + '\t' + row.openedText;
        if (row.honest)
            fields += honestColumns(*row.honest);
        const std::string line = toUtf8(fields) + '\n';
        std::lock_guard lock(output);
        std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
    };

    search::SearchLoop loop;
    const auto began = std::chrono::steady_clock::now();
    if (!loop.start(table, settings, std::move(options)))
        throw UsageError("cannot start the search's worker threads");
    // With no --seconds the deadline equals the start time, but it is only read when `seconds` is
    // set.
    const auto deadline = began
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds.value_or(0)));
    constexpr std::chrono::milliseconds kFlushEvery(100);
    for (;;) {
        std::chrono::milliseconds step = kFlushEvery;
        if (seconds) {
            // ceil rounds the time left up, so 0.3 ms left waits 1 ms rather than 0; clamping
            // keeps each wait between 0 and 100 ms, e.g. 37.2 ms left gives a 38 ms wait.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            step = std::clamp(left, std::chrono::milliseconds(0), step);
        }
        const bool ended = loop.waitFor(step);
        {
            // Takes the row mutex so the flush cannot run in the middle of a worker's write.
            std::lock_guard lock(output);
            std::cout.flush();
        }
        if (ended)
            break;
        // The deadline is checked after the flush, so rows found in the last step are still shown
        // before the stop is requested.
        if (seconds && std::chrono::steady_clock::now() >= deadline) {
            loop.requestStop();
            break;
        }
    }
    // Waits for the loop to finish after a stop request or a normal end, so the counts read below
    // are final.
    loop.wait();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const std::uint64_t candidates = loop.candidatesTested();
    // snprintf cuts the text to 159 bytes plus the terminator if the numbers ever run longer.
    char stats[160];
    std::snprintf(stats, sizeof stats, "candidates %llu  seconds %.3f  per-second %.0f  threads %u",
        static_cast<unsigned long long>(candidates), elapsed, elapsed > 0 ? candidates / elapsed : 0.0,
        loop.threadCount());
    std::string line = stats;
    if (const auto expected = loop.expectedByChance()) {
        char e[64];
        std::snprintf(e, sizeof e, "  expected-by-chance %.6g", *expected);
        line += e;
    }
    // stdout is flushed before stderr is written, so every row comes before the statistics when
    // both streams reach one terminal.
    std::cout.flush();
    std::cerr << line << '\n';
    return 0;
}

const Registrar reg {{"search",
    "usage: qingluan-cli search --draws FILE [--last N] --kind KIND --start START --periods N --codes N\n"
    "                           --positions MMMMM --limit PERCENT --want N [--threads N] [--seed N]\n"
    "                           [--seconds S] [--evaluator literal|fast] [--honest]\n"
    "Runs the formula search: random formulas back-tested on worker threads (one per hardware thread\n"
    "unless --threads). Each formula whose rate reaches PERCENT is printed at once as\n"
    "FORMULA<TAB>RATE<TAB>PLAN<TAB>OPENED; the search stops after N rows or S seconds, then prints\n"
    "\"candidates N  seconds S  per-second R  threads T\" on stderr. With --seed, worker i seeds its\n"
    "generator with N + i, so a single-thread run is reproducible. KIND, START and MMMMM as for backtest.\n"
    "  --evaluator literal|fast   the step-by-step reference evaluator, or the fast path (default)\n"
        + std::string(kHonestHelp)
        + "             The statistics line then ends in \"  expected-by-chance E\": the rows pure chance\n"
          "             would have listed for the candidates tested (%.6g).\n",
    runSearch}};

} // namespace
} // namespace ql::cli
