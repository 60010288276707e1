#include "searchfixture.h"

#include "search/searchpanelrules.h"

#include <gtest/gtest.h>

using namespace ql::engine::search;
using searchtest::g;

TEST(SearchPanelRules, KindEntriesWithSeparators)
{
    const auto &entries = searchKindEntries();
    ASSERT_EQ(entries.size(), 17u);
    EXPECT_EQ(entries[0], g("定位计划"));
    EXPECT_EQ(entries[5], g("五星毒胆"));
    EXPECT_EQ(entries[6], "--------");
    EXPECT_EQ(entries[7], g("定位杀胆"));
    EXPECT_EQ(entries[12], "--------");
    EXPECT_EQ(entries[13], g("任选计划"));
    EXPECT_EQ(entries[16], g("后三和尾"));
}

TEST(SearchPanelRules, PositionChoiceChecksItsBoxes)
{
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
    EXPECT_EQ(progressText(3, "100"), "3/100");
}
