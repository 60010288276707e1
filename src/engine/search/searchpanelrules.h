#pragma once
// The search panel's rules that need no widget: the entries of its kind list, what choosing
// a kind shows, the position boxes a position choice checks, when a search may start, and
// what the panel hands to a plan panel and receives from one.

#include "draws/drawtable.h"
#include "plans/plankind.h"
#include "plans/planstats.h"
#include "search/backtest.h"
#include "store/settingsstore.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::search {

// One entry of 找公式类组合框: a kind, or the separator "--------" between two tabs' kinds.
struct SearchKindEntry {
    std::string text; // GBK
    std::optional<plans::PlanKind> kind;
};

// The 17 entries, index 0 to 16: the fifteen kinds in radio button order, with separators at
// 6 and 12.
const std::vector<SearchKindEntry> &searchKindEntries();

// The search panel's boxes 万千百十个 a position choice text (GBK) checks. "个位" checks 个,
// "后二" 十 and 个, "中三" 千, 百 and 十 …; any text the table does not name ("五星", "五星毒胆",
// the empty text) checks all five.
plans::Positions searchPositionBoxes(std::string_view gbkChoice);

// The entry of `choices` whose boxes are exactly `boxes`; −1 when none is. The panel shows no
// choice rather than one that disagrees with the boxes it searches.
int choiceShowing(const std::vector<std::string> &choices, const plans::Positions &boxes);

// What choosing a kind of the search panel's kind list (nullopt: a separator) leaves on the
// panel.
struct SearchKindState {
    std::optional<plans::PlanKind> kind; // nullopt for a separator
    std::vector<std::string> positionChoices; // 找位置组合框's list (empty for the tab-2 kinds)
    int positionIndex = -1; // the choice shown; −1 for none
    bool usesBoxes = false; // 找公式位外形框2 (the tab-2 kinds) instead of 找公式位外形框1
    bool boxesEnabled = true; // false for 后三和尾
    plans::Positions boxes {}; // the boxes ticked
    // 找期数编辑框 and 找码数编辑框 from the kind's record; nullopt when the record is missing or
    // holds fewer than ten values (the editors then keep their texts). A separator takes the
    // store's first record.
    std::optional<std::string> periods;
    std::optional<std::string> codeCount;
};

// Reads the kind's settings record; `boxesBefore` are the boxes ticked before the choice (a
// tab-2 kind without a usable record keeps them).
SearchKindState selectSearchKind(
    store::SettingsStore &store, std::optional<plans::PlanKind> kind, const plans::Positions &boxesBefore);

// Why a search with these settings cannot mean anything, as the message to show (GBK); nullopt
// when it may start. An empty history or a start issue the history does not hold give
// "请选择要开始计划的期号！"; a kind that tests the ticked positions with none ticked gives
// "请选择一个号码位置进行投注计划！" (it would list every candidate at 100), and so does a plan
// that holds every digit (searchCannotMiss): "计划包含全部号码，必中，准确率无意义".
std::optional<std::string> searchRefusal(const draws::DrawTable &table, const SearchSettings &settings);

// 进度标签: the row count, "/" and the text of 搜索数编辑框 ("3/100").
std::string progressText(std::uint64_t rows, std::string_view wantedText);

// The line under the list: "已测试 M 个公式，列出 L 个；若全凭运气，预计也会列出约 E 个。", E with
// one decimal.
std::string chanceFiguresText(std::uint64_t tested, std::uint64_t listed, double expected);

// What 使用当前公式 hands to the plan panel of the search's kind, which then runs it. GBK texts.
struct FormulaHandOver {
    plans::PlanKind kind = plans::PlanKind::Position;
    std::string formula;
    std::string startIssue;
    std::string periods;
    std::string codeCount;
    int positionIndex = 0; // tabs 0 and 1: the entry with the same index as the search's choice
    plans::Positions boxes {}; // tab 2: the search's boxes
    // What the search found about the formula, when it was taken from a row of the list.
    std::optional<plans::SearchFinding> finding;
};

// What 搜索新的计划公式 carries from a plan panel to the search panel.
struct SearchSeed {
    plans::PlanKind kind = plans::PlanKind::Position;
    std::string startIssue;
    std::string periods;
    std::string codeCount;
    std::optional<int> positionIndex; // the kill panel's position entry
    std::optional<plans::Positions> boxes; // the tab-2 panel's boxes
};

// The seed of a plan panel showing `kind`: the kill panel hands its position entry over, the
// tab-2 panel its boxes; the first panel no position (the search keeps the one the kind's
// record gives).
SearchSeed searchSeed(plans::PlanKind kind, std::string startIssue, std::string periods, std::string codeCount,
    int positionIndex, const plans::Positions &boxes);

} // namespace ql::engine::search
