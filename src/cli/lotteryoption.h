#pragma once

#include "command.h"

#include "draws/lotterykind.h"

namespace ql::cli {

// --lottery cq|jx.
engine::draws::LotteryKind lotteryOption(const Args &args);

} // namespace ql::cli
