#pragma once
// The records a new database starts with: everything the program reads from the gateway, with
// addresses on this server's own site, so that a fresh install works end to end.

#include "database.h"

#include "result.h"
#include "text/datetime.h"

#include "buildinfo.h"

#include <string>
#include <string_view>
#include <vector>

namespace ql::gateway {

// The program's own version: the seeded latest version equals it, so the start goes on.
inline constexpr std::string_view kProgramVersion = build::kVersion;

// A row of 配置 in column order.
struct ConfigRecord {
    int id;
    std::string version, info, content, notice, spare, latest;
};

// A board post with plain UTF-8 title and content (stored as cipher texts).
struct SeedPost {
    std::string title, content, poster;
    int level;
    int views;
    int minutesAgo;
};

// One ad slot: the picture's caption and where a click leads, both on the bundled site. An
// entry's parts are split at "#" and entries at "|", so no address may hold either.
struct SeedSlot {
    std::string caption;
    std::string linkPath;
    bool expired;
};

std::vector<ConfigRecord> seedConfig(std::string_view publicUrl);
std::vector<SeedPost> seedPosts();
// 24 slots: 1 to 18 go to record AD, 19 to 24 to AD2. Slot n shows /ads/slotNN.gif.
const std::vector<SeedSlot> &seedSlots();
// The slot entries "link#picture#expiry" of slots `first` to `last` (from 1), joined by "|".
std::string slotEntries(std::string_view publicUrl, int first, int last);

// Writes the records into a database whose tables are new and empty.
engine::Result<bool> seedDatabase(sql::Connection &db, std::string_view publicUrl, const engine::text::DateTime &now);

} // namespace ql::gateway
