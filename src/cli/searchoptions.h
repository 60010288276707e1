#pragma once
// The search panel's values from the options `backtest` and `search` share: --kind, --start,
// --periods, --codes and --positions.

#include "command.h"

#include "draws/drawtable.h"
#include "search/backtest.h"

namespace ql::cli {

engine::search::SearchSettings searchPanelSettings(const Args &args, const engine::draws::DrawTable &table);

// The four columns --honest adds to a back-test or search line, each led by a TAB:
// EARLIER_HITS, EARLIER_MISSES (empty without an earlier window), CHANCE (the decided plans'
// mean chance in percent, written as RATE is) and P (%.6g); CHANCE and P empty when no plan
// was decided.
std::string honestColumns(const engine::search::HonestFigures &figures);

// The --help lines that describe --honest.
extern const char *const kHonestHelp;

} // namespace ql::cli
