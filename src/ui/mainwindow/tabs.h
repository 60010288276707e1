#pragma once
// The pages of the main window's three tab controls, by index.

namespace ql::ui {

// 选择夹2. The first three are the plan panels; a plan kind's tab (PlanKindInfo::tab) is its
// page here.
enum UpperTab : int { PositionPlansTab, KillPlansTab, OtherPlansTab, ShrinkTab, ChatTab, SettingsTab, AdsTab };
inline constexpr int kPlanTabCount = 3;
inline bool isPlanTab(int index)
{
    return index >= PositionPlansTab && index < kPlanTabCount;
}

// 选择夹3.
enum LowerTab : int { ResultsTab, SearchTab, DirectTab, HomeTab };

// 高级选择夹1.
enum LeftTab : int { DrawRecordsTab, ChartsTab, BoardTab, RecommendTab };

} // namespace ql::ui
