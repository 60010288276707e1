// load: the program's history load against the draw sources named in a settings file.
#ifdef QL_WITH_NET

#include "command.h"
#include "lotteryoption.h"

#include "config/programconfig.h"
#include "feed/historyload.h"
#include "net/feedfetcher.h"

#include <algorithm>
#include <chrono>
#include <iostream>

namespace ql::cli {
namespace {

// Runs the history load for the lottery that --lottery selects and prints each resulting record as
// ISSUE RESULT, converted from GBK to UTF-8. The sources start from defaultSources and are
// replaced by a settings file's sources only when that file holds at least one setting. The
// fetcher carries the --timeout limit, and loadHistory makes every request through it. The command
// returns 0 whenever loadHistory returns.
int runLoad(const std::vector<std::string> &argv)
{
    Args args(argv, {"lottery", "count", "config", "timeout"});
    if (!args.positionals().empty())
        throw UsageError("load takes no arguments besides its options");
    const auto kind = lotteryOption(args);
    // The count goes into the chart query as typed, like the program's record count box.
    const std::string count = toGbk(args.option("count").value_or("361"), "--count");
    // Whole seconds from 1 to 3600; for example, --timeout 0 or 3601 is refused before any request
    // is made.
    const long long timeout = args.whole("timeout", 20);
    if (timeout < 1 || timeout > 3600)
        throw UsageError("option --timeout needs whole seconds from 1 to 3600");

    engine::feed::Sources sources = engine::config::defaultSources();
    if (auto path = args.option("config")) {
        auto config = engine::config::readConfig(*path);
        // readConfig reports failure through error(), whose text becomes the usage error.
        if (!config)
            throw UsageError(config.error());
        // Garbage, a draw file or a settings store would otherwise load from the defaults
        // without a word.
        if (!config->holdsSettings)
            throw UsageError(*path + ": no line of it is a setting of qingluan.ini");
        sources = config->sources;
    }

    net::FetchLimits limits;
    limits.timeout = std::chrono::seconds(timeout);
    // The connect timeout is capped by the overall one. With --timeout 5, a connect limit above 5
    // s is lowered to 5 s, and a smaller one is kept.
    limits.connectTimeout = std::min(limits.timeout, limits.connectTimeout);
    auto load = engine::feed::loadHistory(kind, count, sources, net::makeFeedFetcher(nullptr, limits));
    // Records are printed in load.records' order, which the help text describes as oldest first.
    for (const auto &[issue, result] : load.records)
        std::cout << toUtf8(issue) << ' ' << toUtf8(result) << '\n';
    std::cout.flush();
    return 0;
}

const Registrar reg {{"load",
    "usage: qingluan-cli load --lottery cq|jx [--count N] [--config FILE] [--timeout SECONDS]\n"
    "Runs the program's history load (chart page, for Chongqing the history file when the chart gives\n"
    "fewer than 10 draws, then the latest-draw file, under the merge rule) and prints the resulting\n"
    "table as a draw file, oldest first: ISSUE RESULT per line.\n"
    "  --count N        the record count, put into the Chongqing chart query as typed (default 361)\n"
    "  --config FILE    qingluan.ini whose [sources] name the hosts; without it the defaults\n"
    "                   (the stand-in qingluan-drawsim on 127.0.0.1:18631); a file without one\n"
    "                   setting of qingluan.ini is refused\n"
    "  --timeout S      time limit of each request (default 20)\n"
    "Sources that fail or answer nonsense yield no draws, as in the program; the exit code stays 0.\n",
    runLoad}};

} // namespace
} // namespace ql::cli

#endif // QL_WITH_NET
