/*
 * Tests the rules behind the plan panel: choosing a list item by prefix, converting between
 * five-character masks and Positions, box clicks per kind, and joining and splitting the
 * ⊕-separated settings text. The store tests then load and save kinds in a fresh default store.
 * They show which values a kind displays whatever its record holds, and how a damaged or missing
 * record is reported.
 */
#include "planfixture.h"

#include "plans/panelrules.h"
#include "text/texts.h"

using namespace ql::engine::plans;
using plantest::g;
using plantest::u;
using ql::engine::store::PlanSettings;

TEST(PanelRules, SelectByPrefix)
{
    const std::vector<std::string> choices = kindInfo(PlanKind::Position).positionChoices;
    // The first choice the text is a prefix of is picked, ignoring letter case. No match gives
    // item 0, and an empty list gives -1.
    EXPECT_EQ(selectByPrefix(choices, g("个位")), 0);
    EXPECT_EQ(selectByPrefix(choices, g("百")), 2);
    EXPECT_EQ(selectByPrefix(choices, g("万位")), 4);
    EXPECT_EQ(selectByPrefix(choices, g("后二")), 0); // no match: item 0
    // The text must be a prefix of the choice, not the other way round.
    EXPECT_EQ(selectByPrefix(choices, g("个位数")), 0);
    EXPECT_EQ(selectByPrefix(choices, ""), 0);
    EXPECT_EQ(selectByPrefix({}, "x"), -1);
    EXPECT_EQ(selectByPrefix({"abc", "Bcd"}, "bC"), 1);
    // Letters fold only as characters: 0x81 0x61 is not 0x81 0x41, and half a character is none.
    EXPECT_EQ(selectByPrefix({"x", "\x81\x41", "\x81\x61"}, "\x81\x61"), 2);
    EXPECT_EQ(selectByPrefix({"x", "\x81\x41"}, "\x81"), 0);
}

TEST(PanelRules, MasksAndBoxes)
{
    // A mask is read one character per box: only '1' ticks, anything else or a missing character
    // leaves the box clear.
    EXPECT_EQ(positionsToMask(maskToPositions("00101")), "00101");
    EXPECT_EQ(positionsToMask(maskToPositions("1")), "10000"); // missing characters: not ticked
    EXPECT_EQ(positionsToMask(maskToPositions("1x1 1111")), "10101"); // only the first five count
    EXPECT_EQ(positionsToMask(maskToPositions("")), "00000");
    EXPECT_EQ(positionsToMask(LastThreeMask), "00111");

    const Positions qian = maskToPositions("01000");
    // Odd-even and big-small allow one box, so a tick replaces the current one and clearing leaves
    // none. Any-position adds ticks, and the last-three-sum kind stays at its fixed mask.
    EXPECT_EQ(positionsToMask(clickPositionBox(PlanKind::OddEven, qian, 0, true)), "10000");
    EXPECT_EQ(positionsToMask(clickPositionBox(PlanKind::BigSmall, qian, 1, false)), "00000");
    EXPECT_EQ(positionsToMask(clickPositionBox(PlanKind::AnyPosition, qian, 0, true)), "11000");
    EXPECT_EQ(positionsToMask(clickPositionBox(PlanKind::AnyPosition, qian, 1, false)), "00000");
    EXPECT_EQ(positionsToMask(clickPositionBox(PlanKind::LastThreeSum, qian, 0, true)), "00111");

    EXPECT_FALSE(codeCountEditable(PlanKind::FivePoison));
    EXPECT_TRUE(codeCountEditable(PlanKind::FiveStar));
    EXPECT_TRUE(positionBoxesEnabled(PlanKind::OddEven));
    EXPECT_FALSE(positionBoxesEnabled(PlanKind::LastThreeSum));
}

TEST(PanelRules, JoinAndSplitSettings)
{
    PlanSettings s;
    s.formula = "BC-26EE";
    s.periods = "3";
    s.codeCount = "5";
    s.position = g("个位");
    s.signature = g("青鸾");
    s.note = g("注");
    const std::string info = joinSettings(s);
    // Ten values, each followed by ⊕. The note is not in the joined text, because splitSettings
    // takes it as a separate argument.
    EXPECT_EQ(u(info), "BC-26EE⊕3⊕5⊕个位⊕青鸾⊕⊕⊕⊕⊕⊕");
    EXPECT_EQ(splitSettings(info, g("注")), s);

    // Nine values load nothing; a value holding "⊕" shifts the rest, and the first ten count.
    EXPECT_FALSE(splitSettings(g("a⊕b⊕c⊕d⊕e⊕f⊕g⊕h⊕i⊕"), "").has_value());
    s.signature = g("青⊕鸾");
    auto shifted = splitSettings(joinSettings(s), "");
    ASSERT_TRUE(shifted.has_value());
    EXPECT_EQ(u(shifted->signature), "青");
    EXPECT_EQ(u(shifted->leftSymbol), "鸾");
    // Without the final separator the tenth value is still there.
    EXPECT_TRUE(splitSettings(g("a⊕b⊕c⊕d⊕e⊕f⊕g⊕h⊕i⊕j"), "").has_value());
}

class PanelStore : public plantest::DefaultStore { };

TEST_F(PanelStore, LoadingKindsFromTheDefaultStore)
{
    KindPanelState st = loadKindSettings(store, PlanKind::Position);
    ASSERT_TRUE(st.settings.has_value());
    // The default store's position record: its formula and note, the first choice selected, and
    // two favourites starting at record number 20.
    EXPECT_EQ(st.settings->formula, "BC-26EE");
    EXPECT_EQ(u(st.settings->note), "青鸾计划通");
    EXPECT_EQ(st.positionIndex, 0);
    ASSERT_EQ(st.favourites.size(), 2u);
    EXPECT_EQ(st.favourites[0].formula, "699C-265+22*5D");
    EXPECT_EQ(st.favourites[0].recordNumber, 20);
    EXPECT_EQ(st.positionChoices.size(), 5u);
    EXPECT_TRUE(st.codeCountEditable);

    st = loadKindSettings(store, PlanKind::ThreeStarKill);
    EXPECT_EQ(st.positionIndex, 1); // 中三
    EXPECT_TRUE(st.favourites.empty());

    st = loadKindSettings(store, PlanKind::FiveStarKill);
    ASSERT_TRUE(st.settings.has_value());
    // A record with an empty formula still loads settings.
    EXPECT_TRUE(st.settings->formula.empty());

    st = loadKindSettings(store, PlanKind::AnyPosition);
    // The any-position kind loads its stored mask into the boxes and has no choice list.
    EXPECT_EQ(positionsToMask(st.boxes), "00101");
    EXPECT_TRUE(st.boxesEnabled);
    EXPECT_FALSE(st.boxesFixed);
    EXPECT_TRUE(st.positionChoices.empty());
}

TEST_F(PanelStore, SaveThenLoadAndTheFixedRules)
{
    // 五星毒胆 keeps what was typed but always shows "1".
    KindPanelState st = loadKindSettings(store, PlanKind::FivePoison);
    ASSERT_TRUE(st.settings.has_value());
    EXPECT_FALSE(st.codeCountEditable);
    PlanSettings typed = *st.settings;
    typed.codeCount = "2";
    typed.formula = "A+B";
    ASSERT_TRUE(saveKindSettings(store, PlanKind::FivePoison, typed));
    ASSERT_TRUE(store.findKind(g("五星毒胆")));
    const std::string info = store.readField(2);
    // After findKind, field 2 of the record holds the joined settings text as saved, with the
    // typed code count 2.
    EXPECT_EQ(u(info), "A+B⊕3⊕2⊕五星毒胆⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕");
    st = loadKindSettings(store, PlanKind::FivePoison);
    EXPECT_EQ(st.settings->codeCount, "1");
    EXPECT_EQ(st.settings->formula, "A+B");

    // 后三和尾 shows 百十个 whatever the record holds.
    st = loadKindSettings(store, PlanKind::LastThreeSum);
    PlanSettings other = *st.settings;
    other.position = "11000";
    ASSERT_TRUE(saveKindSettings(store, PlanKind::LastThreeSum, other));
    st = loadKindSettings(store, PlanKind::LastThreeSum);
    // Saving another mask does not change what loads: the boxes show 00111, disabled and fixed.
    EXPECT_EQ(positionsToMask(st.boxes), "00111");
    EXPECT_FALSE(st.boxesEnabled);
    EXPECT_TRUE(st.boxesFixed);

    // A stored position that names no choice selects the first one; a prefix selects its item.
    st = loadKindSettings(store, PlanKind::Position);
    PlanSettings pos = *st.settings;
    pos.position = g("百");
    ASSERT_TRUE(saveKindSettings(store, PlanKind::Position, pos));
    EXPECT_EQ(loadKindSettings(store, PlanKind::Position).positionIndex, 2);
    pos.position = g("后三");
    ASSERT_TRUE(saveKindSettings(store, PlanKind::Position, pos));
    EXPECT_EQ(loadKindSettings(store, PlanKind::Position).positionIndex, 0);
}

TEST_F(PanelStore, DamagedRecordLoadsNoValuesButStillItsLists)
{
    ASSERT_TRUE(store.findKind(g("定位计划")));
    // Nine values ending in ⊕ are too few to split, so the settings are absent.
    ASSERT_TRUE(store.modifyInfoAndNote(g("a⊕b⊕c⊕d⊕e⊕f⊕g⊕h⊕i⊕"), ""));
    const KindPanelState st = loadKindSettings(store, PlanKind::Position);
    EXPECT_FALSE(st.settings.has_value());
    // The favourites and the position choices load even so.
    EXPECT_EQ(st.favourites.size(), 2u);
    EXPECT_EQ(st.positionChoices.size(), 5u);
}

TEST_F(PanelStore, SavingAKindWithoutARecordNamesTheKind)
{
    const PlanSettings values = *loadKindSettings(store, PlanKind::Position).settings;
    // Once record 1 is marked deleted, saving the position kind fails with an error that quotes
    // the kind's name.
    ASSERT_TRUE(store.goTo(1));
    ASSERT_TRUE(store.markDeleted());
    const auto saved = saveKindSettings(store, PlanKind::Position, values);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("“定位计划”"), std::string::npos) << saved.error();
}
