#include "lotteryoption.h"

namespace ql::cli {

engine::feed::LotteryKind lotteryOption(const Args &args)
{
    const std::string v = args.required("lottery");
    if (v == "cq")
        return engine::feed::LotteryKind::Chongqing;
    if (v == "jx")
        return engine::feed::LotteryKind::Jiangxi;
    throw UsageError("option --lottery is cq or jx, not \"" + v + "\"");
}

}  // namespace ql::cli
