#pragma once
// Number shrink: every last-three (后三) or last-two (后二) number built from the digits the
// player left at each position, less the numbers the recent draws already gave. Texts are GBK.

#include "draws/drawtable.h"

#include <string>
#include <string_view>

namespace ql::engine::analysis {

enum class ShrinkMode { LastThree, LastTwo };

inline constexpr std::string_view kAllDigits = "1234567890";

// The allowed-digit texts of 百位, 十位 and 个位 (标签A, 标签B, 标签C): a digit is allowed at a
// position when the text holds it anywhere.
struct AllowedDigits {
    std::string hundreds {kAllDigits};
    std::string tens {kAllDigits};
    std::string units {kAllDigits};
};

// A digit check box clicked: ticked strikes every `digit` out of `allowed`, unticked puts it
// back at the end.
void toggleDigit(std::string &allowed, char digit, bool ticked);

struct ShrinkResult {
    std::string text; // what 直选编辑框 shows, CRLF line breaks
    std::string summary; // its last line, "总过滤期数：N，当前过滤后号码数：M"
    long long recent = 0; // N, the draws filtered against (at most the draws held)
    std::size_t numbers = 0; // M
};

// 后二 reads only the 十位 and 个位 texts. The numbers come in ascending order, each followed by
// one space, then an empty line and the summary "总过滤期数：N，当前过滤后号码数：M".
ShrinkResult shrinkNumbers(const draws::DrawTable &table, ShrinkMode mode, const AllowedDigits &allowed, long long n);

} // namespace ql::engine::analysis
