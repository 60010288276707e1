/*
 * Derives the platform window's control positions from its sizes by fixed offsets, and maps the
 * progress value so 100 reads as 0.
 */
#include "ui/dialogs/platformlayout.h"

namespace ql::ui {

int shownProgress(int percent)
{
    return percent == 100 ? 0 : percent;
}

PlatformLayout platformLayout(int windowWidth, int clientWidth, int clientHeight)
{
    // For an 863-wide window with an 863 × 547 client area: browser 835 × 495, buttons at 495 + 12
    // = 507, progress at 511, back button at 775, notice 431 wide.
    PlatformLayout l;
    l.browserWidth = windowWidth - 28;
    l.browserHeight = clientHeight - 52;
    l.buttonTop = l.browserHeight + 12;
    l.progressTop = l.buttonTop + 4;
    l.backLeft = clientWidth - 88;
    l.noticeWidth = windowWidth - 432;
    return l;
}

} // namespace ql::ui
