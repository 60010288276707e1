#pragma once

#include "command.h"

#include "feed/lotterykind.h"

namespace ql::cli {

// --lottery cq|jx.
engine::feed::LotteryKind lotteryOption(const Args &args);

}  // namespace ql::cli
