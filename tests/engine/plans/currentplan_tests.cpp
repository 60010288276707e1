/*
 * Tests running the plan the panel currently shows. runCurrentPlan walks a fixed seven-draw table
 * for a kind and a start issue, fills plan cells in the table, reports the positions to search and
 * stores the panel values. Each test starts from a fresh copy of the default store, whose stored
 * periods let a test see whether a run wrote its "4". The last test splits the same work into
 * runPlan on a copy and completePlanRun, controlled by a stop flag.
 */
#include "planfixture.h"

#include "plans/currentplan.h"
#include "plans/panelrules.h"

using namespace ql::engine::plans;
using plantest::g;

namespace {

// Fixture table, oldest draw first, each draw an issue and a five-digit result.
class CurrentPlan : public plantest::DefaultStore {
protected:
    ql::engine::draws::DrawTable table
        = plantest::makeTable({{"20150101039", "99999"}, {"20150101040", "11119"}, {"20150101041", "56781"},
            {"20150101042", "11115"}, {"20150101043", "11116"}, {"20150101044", "20386"}, {"20150101045", "11117"}});

    // Reads the kind's stored settings, then sets the position and a periods value of "4", which
    // differs from the stored "3" of the position kind, so a store write can be detected.
    ql::engine::store::PlanSettings panel(PlanKind kind, const std::string &position)
    {
        auto s = store.readPlanSettings(kindInfo(kind).name);
        EXPECT_TRUE(s);
        s->position = position;
        s->periods = "4";
        return *s;
    }
};

} // namespace

TEST_F(CurrentPlan, APositionalRunShowsItsPositionsFillsTheGridAndStores)
{
    const CurrentPlanRun out
        = runCurrentPlan(table, store, PlanKind::ThreeStar, "20150101041", panel(PlanKind::ThreeStar, g("中三")));
    ASSERT_EQ(out.run.status, RunStatus::Done);
    // A three-star run at 中三 ticks the middle three search boxes.
    EXPECT_EQ(positionsToMask(out.searchBoxes), "01110");
    // The table entry at index 4 gains a plan cell from the run.
    EXPECT_FALSE(table.at(4).planCell.empty());
    ASSERT_TRUE(out.stored);
    EXPECT_TRUE(out.stored->ok());
    EXPECT_EQ(store.readPlanSettings(g("三星计划"))->periods, "4");
}

TEST_F(CurrentPlan, OtherRunsLeaveNoSearchPosition)
{
    // These kinds run to completion but report no ticked search box, including the one given a
    // mask as its position.
    for (const auto &[kind, position] : {std::pair {PlanKind::FivePoison, g("五星毒胆")},
             {PlanKind::ThreeStarKill, g("后三")}, {PlanKind::OddEven, std::string("01000")}}) {
        const CurrentPlanRun out = runCurrentPlan(table, store, kind, "20150101041", panel(kind, position));
        EXPECT_EQ(out.run.status, RunStatus::Done) << kindInfo(kind).tab;
        EXPECT_EQ(positionsToMask(out.searchBoxes), "00000");
    }
}

TEST_F(CurrentPlan, RefusalsAndWhatIsStoredWithThem)
{
    // No start issue: nothing runs and nothing is stored.
    CurrentPlanRun out = runCurrentPlan(table, store, PlanKind::Position, "", panel(PlanKind::Position, g("个位")));
    EXPECT_EQ(out.run.status, RunStatus::NoStartIssue);
    EXPECT_FALSE(out.stored);
    // The stored periods are still the default store's "3".
    EXPECT_EQ(store.readPlanSettings(g("定位计划"))->periods, "3");

    // No position ticked: refused, but the values are stored.
    out = runCurrentPlan(table, store, PlanKind::AnyPosition, "20150101041", panel(PlanKind::AnyPosition, "00000"));
    EXPECT_EQ(out.run.status, RunStatus::NoPositionTicked);
    ASSERT_TRUE(out.stored);
    EXPECT_TRUE(out.stored->ok());
    // The all-clear mask is what the store now holds.
    EXPECT_EQ(store.readPlanSettings(g("任选计划"))->position, "00000");
}

TEST_F(CurrentPlan, AFormulaTooLongToStoreRunsAndSaysWhyItWasNotStored)
{
    auto values = panel(PlanKind::Position, g("个位"));
    // A 602-character formula, longer than the store can hold beside the other values.
    values.formula = "A+" + std::string(600, '1');
    const CurrentPlanRun out = runCurrentPlan(table, store, PlanKind::Position, "20150101041", values);
    EXPECT_EQ(out.run.status, RunStatus::Done);
    ASSERT_TRUE(out.stored);
    EXPECT_FALSE(out.stored->ok());
    EXPECT_EQ(out.unstoredFormula, values.formula);
    // In the user's terms: the room the formula has beside the other values as they are.
    const std::size_t room = store.formulaRoom(values);
    // Only a range is checked, because the room depends on the lengths of the other values.
    EXPECT_GT(room, 400u);
    EXPECT_LT(room, 510u);
    EXPECT_EQ(out.stored->error(),
        "公式太长，无法保存到设置（最多 " + std::to_string(room) + " 个字符）；本次计划照常运行。");
    // When the write fails, the store keeps its earlier formula.
    EXPECT_EQ(store.readPlanSettings(g("定位计划"))->formula, g("BC-26EE"));

    // A formula just fitting is stored; a note too long is no formula fault.
    values.formula = std::string(room, '1');
    EXPECT_TRUE(runCurrentPlan(table, store, PlanKind::Position, "20150101041", values).stored->ok());
    values.note = std::string(5000, 'n');
    const CurrentPlanRun noted = runCurrentPlan(table, store, PlanKind::Position, "20150101041", values);
    EXPECT_FALSE(noted.stored->ok());
    // unstoredFormula is filled only when the formula caused the refusal.
    EXPECT_TRUE(noted.unstoredFormula.empty());
}

// A run walked elsewhere and given up on (a newer one took its place) leaves table and store
// as they were; one that finished is applied like a run in place.
TEST_F(CurrentPlan, AStoppedWalkChangesNothingAndAFinishedOneIsApplied)
{
    const auto values = panel(PlanKind::Position, g("个位"));
    const ql::engine::draws::DrawTable copy = table;
    // A stop flag that is already set makes the walk end as Stopped.
    std::atomic<bool> stop {true};
    PlanRun walked
        = runPlan(copy, PlanKind::Position, "20150101041", values, ql::engine::formula::EvaluatorKind::Fast, &stop);
    EXPECT_EQ(walked.status, RunStatus::Stopped);
    // A stopped run is not applied: nothing is stored and no plan cell appears.
    CurrentPlanRun out = completePlanRun(table, store, PlanKind::Position, values, walked);
    EXPECT_FALSE(out.stored);
    EXPECT_TRUE(table.at(4).planCell.empty());
    EXPECT_EQ(store.readPlanSettings(g("定位计划"))->periods, "3");

    stop = false;
    // The same walk on the copy, now not stopped, is applied to the original table and gives the
    // same text as a run in place.
    walked = runPlan(copy, PlanKind::Position, "20150101041", values, ql::engine::formula::EvaluatorKind::Fast, &stop);
    out = completePlanRun(table, store, PlanKind::Position, values, walked);
    ASSERT_EQ(out.run.status, RunStatus::Done);
    EXPECT_EQ(out.run.text, runCurrentPlan(table, store, PlanKind::Position, "20150101041", values).run.text);
    EXPECT_FALSE(table.at(4).planCell.empty());
    EXPECT_EQ(store.readPlanSettings(g("定位计划"))->periods, "4");
}
