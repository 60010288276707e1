#pragma once
// The betting-platform window's record: the addresses and the notice it holds. Texts are GBK.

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

} // namespace ql::engine::dialogs
