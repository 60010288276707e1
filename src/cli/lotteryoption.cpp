/*
 * Compares --lottery with the short name of Chongqing, then Jiangxi, returning the first match; no
 * match is a UsageError quoting the value.
 */
#include "lotteryoption.h"

namespace ql::cli {

engine::draws::LotteryKind lotteryOption(const Args &args)
{
    using engine::draws::LotteryKind;
    const std::string v = args.required("lottery");
    for (LotteryKind kind : {LotteryKind::Chongqing, LotteryKind::Jiangxi}) {
        if (v == engine::draws::shortName(kind))
            return kind;
    }
    throw UsageError("option --lottery is cq or jx, not " + quotedValue(v));
}

} // namespace ql::cli
