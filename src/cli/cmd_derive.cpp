// derive: the draw table's derived columns of each result text on stdin.

#include "command.h"

#include "draws/drawtable.h"

namespace ql::cli {
namespace {

// For each stdin line, prints the columns that deriveColumns computes: parity text, shape text,
// sum and span, tab-separated in that order. The command takes no arguments.
int runDerive(const std::vector<std::string> &argv)
{
    Args args(argv, {});
    if (!args.positionals().empty())
        throw UsageError("derive takes no arguments");
    forEachInputLine([](const std::string &line, std::size_t) {
        auto d = engine::draws::deriveColumns(line);
        return engine::draws::parityText(d) + "\t" + engine::draws::shapeText(d) + "\t" + std::to_string(d.sum) + "\t"
            + std::to_string(d.span);
    });
    return 0;
}

const Registrar reg {{"derive",
    "usage: qingluan-cli derive < RESULTS\n"
    "For each result text on stdin prints 单双<TAB>后三<TAB>和<TAB>跨, the draw table's derived columns.\n",
    runDerive}};

} // namespace
} // namespace ql::cli
