#pragma once
// Where the platform window's controls go when it is resized, and what its progress bar shows.

namespace ql::ui {

// The bar shows a finished page as empty: 100 reads as 0.
int shownProgress(int percent);

// Where the controls go for a window of `windowWidth` (frame included) and a client area of
// `clientWidth` × `clientHeight`. The notice box's width may come out zero or below for a
// narrow window; the caller decides how to show that.
struct PlatformLayout {
    int browserWidth = 0;
    int browserHeight = 0;
    int buttonTop = 0; // 按钮1, 按钮4, 按钮5 and 编辑框1
    int progressTop = 0; // 进度条1
    int backLeft = 0; // 按钮4
    int noticeWidth = 0; // 编辑框1
    bool operator==(const PlatformLayout &) const = default;
};
PlatformLayout platformLayout(int windowWidth, int clientWidth, int clientHeight);

} // namespace ql::ui
