/*
 * Checks the rules behind the search panel that need no window. These cover the kind list with its
 * separator entries, which boxes a position choice checks, and which choice a set of boxes shows.
 * They also cover what choosing a kind loads from the default store, which settings refuse a
 * search and with which message, and what a plan panel passes on to seed a search. The store cases
 * use the plantest::DefaultStore fixture, and one of them changes that store before selecting.
 */
#include "planfixture.h"
#include "searchfixture.h"

#include "search/searchpanelrules.h"

#include <gtest/gtest.h>

using namespace ql::engine::search;
using searchtest::g;

TEST(SearchPanelRules, KindEntriesWithSeparators)
{
    const auto &entries = searchKindEntries();
    // The 17 entries are the kinds plus two separator entries, at 6 and 12, which carry no kind.
    ASSERT_EQ(entries.size(), 17u);
    EXPECT_EQ(entries[0].text, g("定位计划"));
    EXPECT_EQ(entries[5].text, g("五星毒胆"));
    EXPECT_EQ(entries[6].text, "--------");
    EXPECT_FALSE(entries[6].kind);
    EXPECT_EQ(entries[7].text, g("定位杀胆"));
    EXPECT_EQ(entries[12].text, "--------");
    EXPECT_EQ(entries[13].text, g("任选计划"));
    EXPECT_EQ(entries[16].text, g("后三和尾"));
    // Every entry that has a kind must show exactly that kind's name from kindInfo.
    for (const auto &entry : entries) {
        if (entry.kind) {
            EXPECT_EQ(ql::engine::plans::kindInfo(*entry.kind).name, entry.text);
        }
    }
}

TEST(SearchPanelRules, PositionChoiceChecksItsBoxes)
{
    // Each mask is in 万千百十个 order; both 五星 and 五星毒胆 check all five boxes, and so does an empty
    // choice.
    const std::pair<const char *, const char *> cases[] = {
        {"个位", "00001"},
        {"万位", "10000"},
        {"后二", "00011"},
        {"百十位", "00110"},
        {"千百位", "01100"},
        {"前二", "11000"},
        {"中三", "01110"},
        {"前三", "11100"},
        {"后四", "01111"},
        {"前四", "11110"},
        {"五星", "11111"},
        {"五星毒胆", "11111"},
        {"", "11111"},
    };
    for (const auto &[choice, mask] : cases)
        EXPECT_EQ(searchPositionBoxes(g(choice)), searchtest::positions(mask)) << choice;
    // progressText joins the count so far and the wanted total with a slash.
    EXPECT_EQ(progressText(3, "100"), "3/100");
}

TEST(SearchPanelRules, ChoiceShownAgreesWithTheBoxes)
{
    // Only a choice whose boxes match exactly is shown: "01110" picks index 1, while no boxes or
    // 个位 alone match none of the three and give -1.
    const std::vector<std::string> three = {g("后三"), g("中三"), g("前三")};
    EXPECT_EQ(choiceShowing(three, searchtest::positions("01110")), 1);
    EXPECT_EQ(choiceShowing(three, searchtest::positions("00000")), -1);
    EXPECT_EQ(choiceShowing(three, searchtest::positions("00001")), -1);
    EXPECT_EQ(choiceShowing({g("五星")}, searchtest::positions("11111")), 0);
}

using SearchKindChoice = plantest::DefaultStore;

// What choosing an entry of the kind list shows, from the default store.
TEST_F(SearchKindChoice, LoadsTheKindsRecord)
{
    // entry indexes searchKindEntries; the remaining fields are the expected number of position
    // choices, the choice shown, the boxes, whether the kind uses and enables the boxes, and the
    // periods and code count loaded from the kind's record.
    struct Case {
        int entry;
        std::size_t choices;
        int shown;
        const char *boxes;
        bool usesBoxes;
        bool enabled;
        const char *periods;
        const char *codes;
    };
    const Case cases[] = {
        {0, 5, 0, "00001", false, true, "3", "5"}, // 定位计划 个位
        {5, 1, 0, "11111", false, true, "3", "1"}, // 五星毒胆
        {6, 0, -1, "11111", false, true, "3", "5"}, // separator: the store's first record
        {9, 3, 1, "01110", false, true, "3", "3"}, // 三星杀胆 中三
        {13, 0, -1, "00101", true, true, "3", "5"}, // 任选计划
        {16, 0, -1, "00111", true, false, "3", "7"}, // 后三和尾
    };
    // Every case starts from the boxes "10000", which none of the expected masks equals, so each
    // case's boxes come from the kind or its record, not from what was checked before.
    for (const Case &c : cases) {
        const SearchKindState st
            = selectSearchKind(store, searchKindEntries()[c.entry].kind, searchtest::positions("10000"));
        EXPECT_EQ(st.positionChoices.size(), c.choices) << c.entry;
        EXPECT_EQ(st.positionIndex, c.shown) << c.entry;
        EXPECT_EQ(st.boxes, searchtest::positions(c.boxes)) << c.entry;
        EXPECT_EQ(st.usesBoxes, c.usesBoxes) << c.entry;
        EXPECT_EQ(st.boxesEnabled, c.enabled) << c.entry;
        EXPECT_EQ(st.periods, std::string(c.periods)) << c.entry;
        EXPECT_EQ(st.codeCount, std::string(c.codes)) << c.entry;
    }
}

// markDeleted drops the 单双计划 record just found, so OddEven has no record to load: periods and
// codeCount come back empty, and the boxes passed in come back unchanged.
TEST_F(SearchKindChoice, AMissingRecordKeepsTheEditorsAndATab2KindItsBoxes)
{
    ASSERT_TRUE(store.findKind(g("单双计划")));
    ASSERT_TRUE(store.markDeleted());
    const SearchKindState st
        = selectSearchKind(store, ql::engine::plans::PlanKind::OddEven, searchtest::positions("10010"));
    EXPECT_FALSE(st.periods);
    EXPECT_FALSE(st.codeCount);
    EXPECT_EQ(st.boxes, searchtest::positions("10010"));
}

TEST(SearchPanelRules, SearchesThatCannotMeanAnythingAreRefused)
{
    // Two draws are enough, because refusal depends only on whether the start issue is held, on
    // the boxes and on the code count.
    const auto table = plantest::makeTable({{"20150101001", "12345"}, {"20150101002", "67890"}});
    const ql::engine::draws::DrawTable empty;
    const std::string noStart = g("请选择要开始计划的期号！");
    const std::string noPosition = g("请选择一个号码位置进行投注计划！");
    struct Case {
        const ql::engine::draws::DrawTable *table;
        const char *start;
        const char *kind;
        const char *mask;
        std::optional<std::string> refusal;
        const char *codes = "4";
    };
    const std::string allDigits = g("计划包含全部号码，必中，准确率无意义");
    // A refusal of nullopt means the search may start; each case runs with periods "4" and its own
    // code count, which defaults to "4".
    const Case cases[] = {
        {&table, "20150101001", "定位计划", "00001", std::nullopt},
        {&empty, "", "定位计划", "00001", noStart},
        {&table, "20150101099", "定位计划", "00001", noStart}, // not held, e.g. the other lottery's
        {&table, "", "定位计划", "00001", noStart},
        {&table, "20150101001", "定位计划", "00000", noPosition},
        {&table, "20150101001", "五星杀胆", "00000", noPosition}, // would list everything at 100
        {&table, "20150101001", "单双计划", "00000", noPosition},
        {&table, "20150101001", "五星毒胆", "00000", std::nullopt}, // tests all five anyway
        {&table, "20150101001", "后三和尾", "00000", std::nullopt}, // ignores the boxes
        // Plans that hold every digit (or kill none) cannot miss: every candidate would list.
        {&table, "20150101001", "定位杀胆", "00001", allDigits, "0"},
        {&table, "20150101001", "二星杀胆", "00011", allDigits, "abc"}, // no number reads as 0
        {&table, "20150101001", "二星杀胆", "00011", std::nullopt, "1"},
        {&table, "20150101001", "定位计划", "00001", allDigits, "10"},
        {&table, "20150101001", "任选计划", "10101", allDigits, "12"},
        {&table, "20150101001", "五星毒胆", "00000", allDigits, "10"},
        {&table, "20150101001", "后三和尾", "00000", allDigits, "10"},
        {&table, "20150101001", "定位计划", "00001", std::nullopt, "9"},
        {&table, "20150101001", "单双计划", "00001", std::nullopt, "10"}, // one label whatever the codes
        {&table, "20150101001", "大小计划", "00001", std::nullopt, "0"},
    };
    // The streamed kind, start and mask name the failing case.
    for (const Case &c : cases) {
        const auto s = searchtest::settings(c.kind, c.start, "4", c.codes, c.mask);
        EXPECT_EQ(searchRefusal(*c.table, s), c.refusal) << c.kind << " " << c.start << " " << c.mask;
    }
}

TEST(SearchPanelRules, APlanPanelSeedsTheSearchWithItsPosition)
{
    using ql::engine::plans::PlanKind;
    const auto boxes = searchtest::positions("01000");
    // A ThreeStar panel passes its periods but neither its position index nor its boxes;
    // ThreeStarKill passes the index 2, and OddEven passes the boxes.
    const SearchSeed first = searchSeed(PlanKind::ThreeStar, "x", "5", "6", 2, boxes);
    EXPECT_FALSE(first.positionIndex);
    EXPECT_FALSE(first.boxes);
    EXPECT_EQ(first.periods, "5");
    EXPECT_EQ(searchSeed(PlanKind::ThreeStarKill, "x", "5", "6", 2, boxes).positionIndex, 2);
    EXPECT_EQ(searchSeed(PlanKind::OddEven, "x", "5", "6", 2, boxes).boxes, boxes);
}
