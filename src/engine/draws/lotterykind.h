#pragma once
// The two lotteries the program serves. The lottery combo box lists them in this order.

#include <string_view>

namespace ql::engine::draws {

enum class LotteryKind { Chongqing, Jiangxi };

// Entry 0 of the lottery combo box is Chongqing; every other index means Jiangxi.
inline LotteryKind lotteryKindFromIndex(int comboIndex)
{
    return comboIndex == 0 ? LotteryKind::Chongqing : LotteryKind::Jiangxi;
}

// Short names used on command lines and in the stand-in's options: "cq", "jx".
inline std::string_view shortName(LotteryKind kind)
{
    return kind == LotteryKind::Chongqing ? "cq" : "jx";
}

} // namespace ql::engine::draws
