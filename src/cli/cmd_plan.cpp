// plan: one plan run over a draw file, printing what the result box shows.

#include "command.h"
#include "drawinput.h"
#include "evaluatoroption.h"

#include "files/platformfile.h"
#include "plans/panelrules.h"
#include "plans/planmessages.h"
#include "plans/planwalk.h"
#include "store/settingsstore.h"
#include "store/storeformat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>

namespace ql::cli {
namespace {

namespace plans = engine::plans;
using engine::store::PlanSettings;
using engine::store::SettingsStore;

// The kind's settings as a fresh installation's panel shows them: the embedded default store,
// opened through the store itself from a private temporary copy.
PlanSettings defaultSettings(plans::PlanKind kind)
{
    namespace fs = std::filesystem;
    using engine::files::NewFile;
    // Runs one plan over a draw table and prints the result box text. defaultSettings supplies the
    // starting panel: it writes the embedded store bytes to a new temporary file, opens that file
    // with SettingsStore, reads the kind's record and removes the file again. runPlan then
    // normalises the stored position, lays the typed options over it, resolves the start selector
    // against the table and runs the plan. A refused run prints the program's message on stderr
    // and returns 2. --cells adds the grid rows, and --stats adds the statistics line.
    const std::string &bytes = engine::store::defaultStoreBytes();
    std::random_device random;
    fs::path path;
    bool written = false;
    // Up to 16 random names are tried. A Created outcome stops the loop, a Failed outcome ends it
    // at once, and any other outcome moves on to the next name.
    for (int attempt = 0; attempt < 16 && path.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("qingluan-plan-" + std::to_string(random()));
        NewFile file;
        const auto created = file.create(candidate);
        if (created == NewFile::Outcome::Failed)
            break;
        if (created == NewFile::Outcome::Created) {
            path = candidate;
            // A failed write is only remembered, so the file is still removed below before the
            // missing record is reported.
            written = file.write(bytes);
        }
    }
    if (path.empty())
        throw UsageError("cannot create a temporary file for the default settings");
    SettingsStore store;
    std::optional<PlanSettings> settings;
    if (written && store.openStore(path)) {
        // The record is looked up by the kind's name from kindInfo; a missing or unreadable record
        // leaves settings empty.
        if (auto stored = store.readPlanSettings(plans::kindInfo(kind).name))
            settings = std::move(*stored);
    }
    // Removal errors are ignored, because the settings are already in memory at this point.
    std::error_code ignored;
    fs::remove(path, ignored);
    if (!settings)
        throw UsageError("the default settings store holds no usable record for this kind");
    return *settings;
}

void print(std::string_view utf8)
{
    std::cout.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
}

int runPlan(const std::vector<std::string> &argv)
{
    Args args(argv,
        {"draws", "last", "kind", "start", "periods", "codes", "formula", "position", "mask", "signature", "left",
            "right", "hit", "miss", "running", "note", kEvaluatorOption},
        {"cells", "stats"});
    if (!args.positionals().empty())
        throw UsageError("plan takes options only; see --help");

    const std::string kindName = toGbk(args.required("kind"), "--kind");
    const auto kind = plans::kindByName(kindName);
    if (!kind)
        throw UsageError("unknown plan kind " + quotedValue(args.required("kind")));
    const plans::PlanKindInfo &info = plans::kindInfo(*kind);
    const std::string startSelector = toGbk(args.required("start"), "--start");
    const auto evaluator = evaluatorKind(args);
    // Tab 2 kinds use five position boxes, so --position and --mask are each refused on the wrong
    // tab, before the draw file is loaded.
    if (info.tab == 2 && args.option("position"))
        throw UsageError(
            "--position is for the kinds of tabs 0 and 1; " + quotedValue(args.required("kind")) + " takes --mask");
    if (info.tab != 2 && args.option("mask"))
        throw UsageError(
            "--mask is for the kinds of tab 2; " + quotedValue(args.required("kind")) + " takes --position");

    auto table = loadDrawTable(args);

    // The panel as loading the kind leaves it, then the options typed over it.
    PlanSettings panel = defaultSettings(*kind);
    if (info.tab == 2) {
        // The stored text is rebuilt from the positions that maskToPositions finds in it.
        panel.position = plans::positionsToMask(plans::maskToPositions(panel.position));
    } else {
        // For tabs 0 and 1, the stored position is replaced by the entry of the kind's choice list
        // that selectByPrefix picks.
        const int chosen = plans::selectByPrefix(info.positionChoices, panel.position);
        panel.position = info.positionChoices[static_cast<std::size_t>(chosen)];
    }
    // Each typed option replaces its panel field after GBK conversion; options not given keep the
    // stored value.
    auto take = [&](const char *option, std::string &value) {
        if (auto v = args.option(option))
            value = toGbk(*v, std::string("--") + option);
    };
    take("formula", panel.formula);
    // The check runs right after --formula is taken, so the stored formula is checked too when
    // none is typed.
    requireFormulaLength(panel.formula, "--formula");
    take("periods", panel.periods);
    take("codes", panel.codeCount);
    take("position", panel.position);
    take("signature", panel.signature);
    take("left", panel.leftSymbol);
    take("right", panel.rightSymbol);
    take("hit", panel.hitMark);
    take("miss", panel.missMark);
    take("running", panel.runningMark);
    take("note", panel.note);
    if (auto mask = args.option("mask")) {
        // Exactly five characters, each 0 or 1, in the order 万千百十个; for example, 00111 ticks 百, 十
        // and 个.
        if (mask->size() != 5 || mask->find_first_not_of("01") != std::string::npos)
            throw UsageError("option --mask needs five characters 1 or 0 for 万千百十个, not " + quotedValue(*mask));
        panel.position = *mask;
    }
    // 后三和尾's boxes are fixed to 百, 十, 个 whatever was stored or asked.
    if (*kind == plans::PlanKind::LastThreeSum)
        panel.position = plans::positionsToMask(plans::LastThreeMask);

    const std::string start = table.resolveStartIssue(startSelector);
    const plans::PlanRun run = plans::runPlan(table, *kind, start, panel, evaluator);
    // A refusal is the program's own message box text, alone on its line.
    if (run.status != plans::RunStatus::Done) {
        const std::string &message = run.status == plans::RunStatus::NoStartIssue ? plans::messages::noStartIssue()
                                                                                  : plans::messages::noPositionTicked();
        std::cerr << toUtf8(message) << '\n';
        return 2;
    }

    print(toUtf8(run.text));
    if (args.flag("cells")) {
        // The separator starts on a new line even when the result text lacks a final line break.
        std::string out = run.text.empty() || run.text.back() != '\n' ? "\n--\n" : "--\n";
        static const std::string hit = "\xE2\x88\x9A", miss = "\xC3\x97"; // √ ×
        // Cells are walked in reverse, so the newest grid row comes first; each cell's index gives
        // its issue through issueAt.
        for (auto it = run.cells.rbegin(); it != run.cells.rend(); ++it)
            out += toUtf8(table.issueAt(static_cast<long long>(it->index))) + '\t' + toUtf8(it->planText) + '\t'
                + (it->hit ? hit : miss) + '\n';
        print(out);
    }
    // stdout is flushed before the optional statistics line is written to stderr.
    std::cout.flush();
    if (args.flag("stats"))
        std::cerr << toUtf8(plans::statisticsLine(run.statistics)) << '\n';
    return 0;
}

const Registrar reg {{"plan",
    "usage: qingluan-cli plan --draws FILE [--last N] --kind KIND --start START [--periods N] [--codes N]\n"
    "                         [--formula F] [--position P] [--mask MMMMM] [--signature S] [--left L]\n"
    "                         [--right R] [--hit H] [--miss M] [--running X] [--note T]\n"
    "                         [--evaluator literal|fast] [--cells] [--stats]\n"
    "Runs the plan of KIND (定位计划 … 后三和尾) from START (an issue, or 最近20期 / 最近40期 / 最近100期)\n"
    "to the newest draw and prints the result box text exactly (CRLF line ends). Options not given take\n"
    "the kind's values from the default settings store. --position is the position choice of the kinds\n"
    "of tabs 0 and 1, --mask the five 1/0 boxes 万千百十个 of tab 2 (后三和尾 always runs on 百十个).\n"
    "--cells adds a line \"--\" and one line per grid row written, newest first: ISSUE<TAB>PLAN<TAB>√ or ×.\n"
    "--stats prints the chance baseline and miss streaks on stderr. A refused run prints the program's\n"
    "message on stderr and exits 2.\n",
    runPlan}};

} // namespace
} // namespace ql::cli
