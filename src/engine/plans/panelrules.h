#pragma once
// The rules of the three plan settings panels that need no widget: how a kind's stored
// settings are split and joined, which position choice a stored value selects, the tab-2
// position masks and check box rules, and what loading a kind puts into its panel.

#include "plans/plankind.h"
#include "result.h"
#include "store/settingsstore.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::plans {

// Field 信息 of a settings record: the ten values, each followed by "⊕".
std::string joinSettings(const store::PlanSettings &settings);
// The first ten values of `info` split at "⊕" (a final separator adds no empty value) with the
// note; nullopt when it splits into nine parts or fewer. A value holding "⊕" thus shifts the
// later ones, as the panel shows them.
std::optional<store::PlanSettings> splitSettings(std::string_view info, std::string note);

// The combo box's select-by-prefix search: the first item, from the top, that begins with
// `prefix`, ASCII letters compared without case (GBK double-byte characters byte for byte);
// item 0 when none does (and -1 only for an empty list).
int selectByPrefix(const std::vector<std::string> &items, std::string_view prefix);

// Tab-2 masks: character i is "1" exactly when box i (万千百十个) is ticked; a missing
// character counts as not "1".
Positions maskToPositions(std::string_view mask);
std::string positionsToMask(const Positions &positions);

// 后三和尾's boxes: 百, 十, 个 ticked and disabled whatever the record says.
inline constexpr Positions LastThreeMask = {false, false, true, true, true};

// A click on tab-2 box `clicked` (0 = 万 … 4 = 个) that left it `nowTicked`: 单双计划 and
// 大小计划 keep one box at most (the others are unticked), 任选计划 changes only that box,
// 后三和尾's disabled boxes stay fixed.
Positions clickPositionBox(PlanKind kind, Positions boxes, std::size_t clicked, bool nowTicked);

// Whether the code count editor of tab 0 takes input (五星毒胆: disabled, shows "1").
bool codeCountEditable(PlanKind kind);
// Whether the five position boxes take clicks (the tab-2 kinds except 后三和尾).
bool positionBoxesEnabled(PlanKind kind);

// What a plan panel shows when a kind is chosen (loadKindSettings in the windows).
struct KindPanelState {
    PlanKind kind = PlanKind::Position;
    std::vector<std::string> positionChoices; // tabs 0 and 1; empty on tab 2
    std::vector<store::FavouriteEntry> favourites; // the formula list, in store order
    // The stored values; nullopt when the record is missing or damaged, in which case the
    // editors keep what they show (the lists above are still replaced).
    std::optional<store::PlanSettings> settings;
    int positionIndex = 0; // tabs 0 and 1: the choice the stored position selects
    Positions boxes {}; // tab 2: the ticked boxes (fixed for 后三和尾 even without a record)
    bool codeCountEditable = true;
    bool boxesEnabled = false;
    // 后三和尾: the boxes show `boxes`, disabled, whatever the record holds or lacks.
    bool boxesFixed = false;
};

// Lists the favourites of the kind and reads its settings record, leaving the store's cursor
// on that record (where saveKindSettings writes). For 五星毒胆 the code count shown is "1".
KindPanelState loadKindSettings(store::SettingsStore &store, PlanKind kind);

// Writes the panel's values into the kind's record (信息 joined, 备注 = note). On tab 2 the
// position is the mask of the boxes. An error when the kind has no record or writing fails.
Result<void> saveKindSettings(store::SettingsStore &store, PlanKind kind, const store::PlanSettings &panel);

} // namespace ql::engine::plans
