/*
 * Places the new-draw popup at the bottom right of a screen area and builds its GBK issue and
 * countdown texts; each PopupCountdown keeps its own counter.
 */
#include "dialogs/drawpopup.h"

#include "text/gbk.h"

namespace ql::engine::dialogs {

Point popupPosition(const ScreenArea &area, int width, int height)
{
    return {area.left + area.width - width - kPopupRightGap, area.top + area.height - height - kPopupBottomGap};
}

std::string popupIssueText(std::string_view issue)
{
    return text::gbk("第") + std::string(issue) + text::gbk("期");
}

PopupCountdown::Tick PopupCountdown::tick()
{
    // The sixth call (counter 5) reads "0秒后自动关闭" and sets close without advancing, so later ticks
    // keep closing until restart().
    Tick t {std::to_string(kLastTick - m_counter) + text::gbk("秒后自动关闭"), m_counter >= kLastTick};
    if (!t.close)
        ++m_counter;
    return t;
}

} // namespace ql::engine::dialogs
