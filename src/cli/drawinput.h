#pragma once

#include "command.h"

#include "draws/drawtable.h"

namespace ql::cli {

// Builds the draw table from --draws FILE (and --last N) as the subcommands that replay plans
// need it: lines added in order, so the newest ends up at index 0.
engine::draws::DrawTable loadDrawTable(const Args &args);

} // namespace ql::cli
