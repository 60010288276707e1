#pragma once

#include "command.h"

#include "draws/drawtable.h"

namespace ql::cli {

// Builds the draw table from --draws FILE (and --last N) as the subcommands that replay plans
// need it: lines added in order, so the newest ends up at index 0. The file must be a clean
// history (draws::DrawFileCheck::Strict); anything else is a UsageError naming file and line.
engine::draws::DrawTable loadDrawTable(const Args &args);

} // namespace ql::cli
