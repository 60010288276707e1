/*
 * Checks the fixed table of plan kinds: each kind's GBK name, tab, favourite key, walk rule,
 * defaults and position choices. It also covers lookups by name and tab, the positions a choice
 * text tests, position labels and code counts read from text. The expected arrays follow
 * allKinds() order, so adding or moving a kind means updating names and tabs together.
 */
#include "planfixture.h"

#include "plans/plankind.h"

using namespace ql::engine::plans;
using plantest::g;
using plantest::u;

TEST(PlanKinds, NamesTabsRulesAndKeys)
{
    // Names and tabs are listed in allKinds() order, so index i of each array belongs to the same
    // kind.
    const char *names[] = {"定位计划", "二星计划", "三星计划", "四星计划", "五星计划", "五星毒胆", "定位杀胆",
        "二星杀胆", "三星杀胆", "四星杀胆", "五星杀胆", "任选计划", "单双计划", "大小计划", "后三和尾"};
    const int tabs[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    for (std::size_t i = 0; i < PlanKindCount; ++i) {
        const PlanKind kind = allKinds()[i];
        const PlanKindInfo &info = kindInfo(kind);
        EXPECT_EQ(u(info.name), names[i]);
        EXPECT_EQ(info.tab, tabs[i]);
        // The favourite key is the kind's name with 收 in front.
        EXPECT_EQ(u(info.favouriteKey), std::string("收") + names[i]);
        EXPECT_EQ(kindByName(g(names[i])), kind);
    }
    // A prefix of a name is not a name.
    EXPECT_FALSE(kindByName(g("定位")).has_value());
    // Tab 0 holds six kinds; tab 3 gives none.
    EXPECT_EQ(kindsOfTab(0).size(), 6u);
    EXPECT_EQ(kindsOfTab(1).front(), PlanKind::PositionKill);
    EXPECT_EQ(kindsOfTab(2).back(), PlanKind::LastThreeSum);
    EXPECT_TRUE(kindsOfTab(3).empty());
    EXPECT_EQ(kindInfo(PlanKind::FivePoison).rule, WalkRule::AnyIn);
    EXPECT_EQ(kindInfo(PlanKind::ThreeStarKill).rule, WalkRule::NoneIn);
    EXPECT_EQ(kindInfo(PlanKind::AnyPosition).rule, WalkRule::AllIn);
    EXPECT_EQ(u(kindInfo(PlanKind::ThreeStarKill).defaultPosition), "中三");
    EXPECT_EQ(kindInfo(PlanKind::ThreeStar).defaultCodeCount, "10");
    EXPECT_EQ(kindInfo(PlanKind::BigSmall).defaultPeriods, "4");
    ASSERT_EQ(kindInfo(PlanKind::TwoStarKill).positionChoices.size(), 4u);
    EXPECT_EQ(u(kindInfo(PlanKind::TwoStarKill).positionChoices[3]), "前二");
    EXPECT_TRUE(kindInfo(PlanKind::OddEven).positionChoices.empty());
}

TEST(PlanKinds, TestedPositionsPerChoiceText)
{
    // Masks list five positions with 万位 first and 个位 last.
    struct Case {
        PlanKind kind;
        const char *choice;
        const char *mask;
    } cases[] = {
        {PlanKind::Position, "个位", "00001"},
        {PlanKind::Position, "十位", "00010"},
        {PlanKind::Position, "百位", "00100"},
        {PlanKind::Position, "千位", "01000"},
        {PlanKind::Position, "万位", "10000"},
        {PlanKind::PositionKill, "随便", "10000"},
        {PlanKind::TwoStar, "后二", "00011"},
        {PlanKind::TwoStar, "百十位", "00110"},
        {PlanKind::TwoStarKill, "千百位", "01100"},
        {PlanKind::TwoStar, "前二", "11000"},
        {PlanKind::ThreeStar, "后三", "00111"},
        {PlanKind::ThreeStarKill, "中三", "01110"},
        {PlanKind::ThreeStar, "", "11100"},
        {PlanKind::FourStar, "后四", "01111"},
        {PlanKind::FourStarKill, "前四", "11110"},
        {PlanKind::FiveStar, "个位", "11111"},
        {PlanKind::FivePoison, "五星毒胆", "11111"},
        {PlanKind::FiveStarKill, "五星", "11111"},
        {PlanKind::AnyPosition, "个位", "00000"},
    };
    for (const auto &c : cases) {
        // Five-star kinds ignore the choice text and test all five positions. The any-position
        // kind tests none here. An unknown or empty choice falls to the kind's first choice, as 随便
        // and the empty three-star text show.
        const Positions p = testedPositions(c.kind, g(c.choice));
        std::string mask;
        for (bool b : p)
            mask += b ? '1' : '0';
        EXPECT_EQ(mask, c.mask) << u(kindInfo(c.kind).name) << " " << c.choice;
    }
}

TEST(PlanKinds, LabelsAndCodeCounts)
{
    EXPECT_EQ(u(*positionLabel(PlanKind::TwoStarKill, g("后二"), {})), "后二"); // "杀" is the walk's
    // Ticked boxes give a label joining the position names in order, here the third and fifth
    // boxes.
    EXPECT_EQ(u(*positionLabel(PlanKind::AnyPosition, "", {false, false, true, false, true})), "百个位");
    EXPECT_EQ(u(*positionLabel(PlanKind::OddEven, "", {true, false, false, false, false})), "万位");
    EXPECT_EQ(u(*positionLabel(PlanKind::LastThreeSum, "", {false, false, true, true, true})), "后三和尾");
    // With no boxes ticked, these two kinds have no label.
    EXPECT_FALSE(positionLabel(PlanKind::LastThreeSum, "", {}).has_value());
    EXPECT_FALSE(positionLabel(PlanKind::BigSmall, "", {}).has_value());

    // The five-star poison kind counts one code whatever its text says.
    EXPECT_EQ(effectiveCodeCount(PlanKind::FivePoison, "2"), 1);
    EXPECT_EQ(effectiveCodeCount(PlanKind::FivePoison, ""), 1);
    EXPECT_EQ(effectiveCodeCount(PlanKind::Position, "7"), 7);
    // A full-width digit followed by text still reads as 5. Non-numbers and negatives give 0, and
    // a very large number is capped at 1000.
    EXPECT_EQ(effectiveCodeCount(PlanKind::Position, g("５码")), 5);
    EXPECT_EQ(effectiveCodeCount(PlanKind::Position, "abc"), 0);
    EXPECT_EQ(effectiveCodeCount(PlanKind::Position, "-4"), 0);
    EXPECT_EQ(effectiveCodeCount(PlanKind::Position, "99999999999999"), 1000);
}
