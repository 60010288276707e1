#pragma once
// The search panel's rules that need no widget: the entries of its kind list, the position
// boxes a position choice checks, and the progress text.

#include "plans/plankind.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::search {

// The 17 entries of 找公式类组合框 (GBK), index 0 to 16: the fifteen kind names in radio
// button order with the separator "--------" at 6 and 12.
const std::vector<std::string> &searchKindEntries();

// ApplySearchPosition: the boxes 万千百十个 a position choice text (GBK) checks. "个位" checks 个,
// "后二" 十 and 个, "中三" 千, 百 and 十 …; any text the table does not name ("五星", "五星毒胆",
// the empty text) checks all five.
plans::Positions searchPositionBoxes(std::string_view gbkChoice);

// 进度标签: the row count, "/" and the text of 搜索数编辑框 ("3/100").
std::string progressText(std::uint64_t rows, std::string_view wantedText);

} // namespace ql::engine::search
