#pragma once
// The fifteen plan kinds as data: which tab shows them, how a draw is verified against a plan,
// which positions a position choice tests, how the report labels the position, and what the
// panels list and store for them. Every text here is GBK, like the store keys it matches.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::plans {

// In the order the plan tabs list them, tab by tab.
enum class PlanKind {
    Position, // 定位计划
    TwoStar, // 二星计划
    ThreeStar, // 三星计划
    FourStar, // 四星计划
    FiveStar, // 五星计划
    FivePoison, // 五星毒胆
    PositionKill, // 定位杀胆
    TwoStarKill, // 二星杀胆
    ThreeStarKill, // 三星杀胆
    FourStarKill, // 四星杀胆
    FiveStarKill, // 五星杀胆
    AnyPosition, // 任选计划
    OddEven, // 单双计划
    BigSmall, // 大小计划
    LastThreeSum, // 后三和尾
};
inline constexpr std::size_t PlanKindCount = 15;

// How a tested draw decides a plan.
enum class WalkRule {
    AllIn, // every tested digit is among the plan digits
    AnyIn, // at least one of the five digits is among them (五星毒胆)
    NoneIn, // no tested digit is among them (the kill kinds)
    OddEven, // 单/双 of the highest ticked position
    BigSmall, // 大/小 of the highest ticked position
    LastThreeSum, // last digit of 百 + 十 + 个
};

// Tested positions in the order 万, 千, 百, 十, 个.
using Positions = std::array<bool, 5>;

// The names of the five positions in that order (GBK): "万" … "个".
const std::array<std::string, 5> &positionNames();

// How a position choice text maps to tested positions.
enum class PositionStem { One, Two, Three, Four, Five, Ticked };

struct PlanKindInfo {
    PlanKind kind;
    int tab; // 0 "定胆计划", 1 "杀胆计划", 2 "其它计划"
    WalkRule rule;
    PositionStem stem;
    std::string name; // "定位计划": radio caption and store key
    std::string favouriteKey; // "收" + name
    // Position choices of the panel's combo box in list order (tabs 0 and 1); empty on tab 2,
    // whose position is a five-character mask of check boxes.
    std::vector<std::string> positionChoices;
    bool codeCountAlwaysOne; // 五星毒胆: the editor is disabled and shows "1"
    // What the default settings store holds for the kind.
    std::string defaultPeriods;
    std::string defaultCodeCount;
    std::string defaultPosition;
};

const PlanKindInfo &kindInfo(PlanKind kind);
const std::array<PlanKind, PlanKindCount> &allKinds();
// The kinds of one tab in radio button order; empty for another tab index.
std::vector<PlanKind> kindsOfTab(int tab);
// By kind name (GBK, exact).
std::optional<PlanKind> kindByName(std::string_view gbkName);

bool isSpecialRule(WalkRule rule);

// Tested positions of a tab-0 or tab-1 kind for a position choice text; any text the table
// does not name falls to its last line (万 / 万千 / 万千百 / 万千百十). The five-star kinds and
// 五星毒胆 test all five whatever the text. Tab-2 kinds answer with no position: theirs are the
// ticked boxes.
Positions testedPositions(PlanKind kind, std::string_view gbkChoice);

// The ticked position names in the order 万千百十个 followed by "位" ("百个位"); nullopt when
// none is ticked.
std::optional<std::string> tickedLabel(const Positions &ticked);

// The label the report writes after the signature, "杀" excluded (the walk adds it for the
// none-in rule): the choice text on tabs 0 and 1, the ticked label for 任选计划, 单双计划 and
// 大小计划, "后三和尾" for 后三和尾 (which still needs a ticked box). nullopt for a tab-2 kind
// with no box ticked.
std::optional<std::string> positionLabel(PlanKind kind, std::string_view gbkChoice, const Positions &ticked);

// The code count a run uses, from the editor's text: 1 for 五星毒胆, otherwise the text's whole
// number with negative values counting as 0. Large counts are capped far above anything a
// plan can hold (its digits are distinct characters of one evaluated text).
int effectiveCodeCount(PlanKind kind, std::string_view gbkCodeCount);

} // namespace ql::engine::plans
