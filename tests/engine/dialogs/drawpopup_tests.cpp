/*
 * Checks the draw popup's placement, countdown and issue label: popupPosition puts the popup at
 * the bottom-right corner of the given screen area, PopupCountdown gives one label per tick and
 * asks to close on the sixth, and popupIssueText wraps an issue number in fixed text.
 */
#include "dialogs/drawpopup.h"

#include "text/gbk.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ql::engine::dialogs;
using ql::engine::text::gbk;

TEST(PopupPosition, BottomRightCornerOfTheAvailableArea)
{
    struct Case {
        ScreenArea area;
        Point expected;
    };
    // For a 1280 by 1024 area at the origin the popup lands at 1280 - 184 - 10 = 1086 and 1024 -
    // 88 - 35 = 901; in the other cases the same offsets count from the area's left and top.
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {1280 - 184 - 10, 1024 - 88 - 35}},
        // A panel on the left and at the top moves the area; the corner follows it.
        {{64, 30, 1216, 994}, {64 + 1216 - 184 - 10, 30 + 994 - 88 - 35}},
        // A second screen to the right of the first.
        {{1920, 0, 1024, 768}, {1920 + 1024 - 194, 768 - 123}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(popupPosition(c.area), c.expected) << c.area.left << "," << c.area.top;
}

TEST(PopupCountdown, ReadsFiveDownToZeroAndClosesOnTheSixthTick)
{
    PopupCountdown countdown;
    std::vector<std::string> labels;
    for (int i = 0; i < 5; ++i) {
        const auto t = countdown.tick();
        EXPECT_FALSE(t.close) << "tick " << i + 1;
        labels.push_back(t.label);
    }
    // The sixth tick asks to close and still carries a label, the one reading zero seconds.
    const auto sixth = countdown.tick();
    EXPECT_TRUE(sixth.close);
    labels.push_back(sixth.label);
    const std::vector<std::string> expected {gbk("5秒后自动关闭"), gbk("4秒后自动关闭"), gbk("3秒后自动关闭"),
        gbk("2秒后自动关闭"), gbk("1秒后自动关闭"), gbk("0秒后自动关闭")};
    EXPECT_EQ(labels, expected);
}

TEST(PopupCountdown, RestartBeginsAnew)
{
    PopupCountdown countdown;
    countdown.tick();
    countdown.tick();
    countdown.tick();
    // restart sets the count back to full, so after three ticks five more still pass before a
    // close is asked.
    countdown.restart();
    EXPECT_EQ(countdown.tick().label, gbk("5秒后自动关闭"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(countdown.tick().close);
    EXPECT_TRUE(countdown.tick().close);
}

TEST(PopupIssueText, WrapsTheIssue)
{
    EXPECT_EQ(popupIssueText("20261212025"), gbk("第20261212025期"));
}
