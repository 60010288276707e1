#pragma once
// The new-draw popup's rules: where it sits on the screen and what its countdown says on each
// tick. Texts are GBK.

#include <string>
#include <string_view>

namespace ql::engine::dialogs {

struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point &) const = default;
};

inline constexpr int kPopupWidth = 184;
inline constexpr int kPopupHeight = 88;
inline constexpr int kPopupRightGap = 10;
inline constexpr int kPopupBottomGap = 35;

// The popup's top left corner: 10 px from the right and 35 px from the bottom of the area
// (the screen without its panels), whatever the area's own offset.
Point popupPosition(const ScreenArea &area, int width = kPopupWidth, int height = kPopupHeight);

// "第" + issue + "期".
std::string popupIssueText(std::string_view issue);

// The countdown: six ticks of one second. The label reads 5 down to 0 and the popup closes on
// the sixth tick; a restart (the popup opened again) begins anew.
class PopupCountdown {
public:
    static constexpr int kLastTick = 5;

    struct Tick {
        std::string label; // "5秒后自动关闭" … "0秒后自动关闭"
        bool close = false;
    };

    void restart() { m_counter = 0; }
    Tick tick();

private:
    int m_counter = 0;
};

} // namespace ql::engine::dialogs
