#pragma once
// The betting-platform window's rules: the addresses of the platform record, the progress the
// bar shows and where the controls go when the window is resized. Texts are GBK.

#include "gateway/protocol.h"

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::dialogs {

// The 平台 record's field 1 split at "|": home address, registration address, (unused), notice.
struct PlatformPages {
    std::string home;
    std::string registration;
    std::string notice;
};
// nullopt with fewer than four parts: the window then stays empty, without a message.
std::optional<PlatformPages> readPlatformPages(std::string_view field);
// The query of the 平台 record (GBK), and its reading: field 1 of row 1.
std::string platformStatement();
std::optional<PlatformPages> readPlatformRecord(const gateway::QueryAnswer &answer);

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

} // namespace ql::engine::dialogs
