#pragma once
// The search panel's values from the options `backtest` and `search` share: --kind, --start,
// --periods, --codes and --positions.

#include "command.h"

#include "draws/drawtable.h"
#include "search/backtest.h"

namespace ql::cli {

engine::search::SearchSettings searchPanelSettings(const Args &args, const engine::draws::DrawTable &table);

} // namespace ql::cli
