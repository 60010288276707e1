#pragma once
// The two lotteries the program serves.

#include <string_view>

namespace ql::engine::draws {

enum class LotteryKind { Chongqing, Jiangxi };

// Short names used on command lines and in the stand-in's options: "cq", "jx".
inline std::string_view shortName(LotteryKind kind)
{
    return kind == LotteryKind::Chongqing ? "cq" : "jx";
}

} // namespace ql::engine::draws
