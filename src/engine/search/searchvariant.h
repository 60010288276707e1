#pragma once
// How the formula search tests a draw against a plan, chosen from the kind name the search
// panel shows. The search has its own rules, which differ from the plan walk's on purpose:
// 单双计划 and 大小计划 test every ticked position (the walk only the highest one), 后三和尾
// ignores the positions altogether, and with no position ticked every draw hits.

#include <string_view>

namespace ql::engine::search {

enum class SearchVariant {
    General, // every value of the draw occurs in the plan text
    Poison, // 五星毒胆: at least one of the five digits occurs in it
    Kill, // the kill kinds: no value occurs in it
};

// What the General variant takes from a draw and what its plan text is.
enum class GeneralValues {
    Digits, // the digit of each ticked position; the plan text is the plan codes
    OddEven, // 单双计划: "单"/"双" of each ticked digit; the plan text "单" when the codes are odd
    BigSmall, // 大小计划: "大"/"小" of each ticked digit; the plan text "大" when the first code is above 4
    LastThreeSum, // 后三和尾: one value, the last digit of 百 + 十 + 个; positions ignored
};

struct SearchRule {
    SearchVariant variant = SearchVariant::General;
    GeneralValues values = GeneralValues::Digits; // General only
};

// The rule for the text of 找公式类组合框 (GBK): "五星毒胆" gives Poison, a text containing "杀"
// gives Kill, anything else (the separator "--------" too) General; among those, 单双计划,
// 大小计划 and 后三和尾 by their exact names.
SearchRule searchRuleFor(std::string_view gbkKindName);

} // namespace ql::engine::search
