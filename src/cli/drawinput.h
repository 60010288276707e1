#pragma once

#include "command.h"

#include "draws/drawtable.h"

namespace ql::cli {

// Builds the draw table from --draws FILE (and --last N) as the subcommands that replay plans
// need it: lines added in order, so the newest ends up at index 0. The file must be a clean
// history (draws::DrawFileCheck::Strict); anything else is a UsageError naming file and line.
// Subcommands that measure plans against the draws need some: with `Some`, a file (or a
// --last) that leaves none is a UsageError naming the file, not figures from nothing.
enum class DrawsNeeded { Any, Some };
engine::draws::DrawTable loadDrawTable(const Args &args, DrawsNeeded needed = DrawsNeeded::Any);

} // namespace ql::cli
