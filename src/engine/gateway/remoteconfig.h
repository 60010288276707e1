#pragma once
// What the program reads from the gateway's table 配置 without windows: the page addresses
// and the version of the AD record, the start configuration of record id=1, the server's
// clock, and the advertisement slot entries with their expiry. Texts are GBK.

#include "gateway/protocol.h"
#include "text/datetime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::gateway {

// The records the program reads.
inline constexpr std::string_view kAdRecord = "AD";
inline constexpr std::string_view kAd2Record = "AD2";
inline constexpr std::string_view kStartConfigId = "1";
inline constexpr std::string_view kBlockListId = "3";
inline constexpr std::string_view kPlatformRecord = "平台"; // UTF-8; the statement takes its GBK form

// Slots by record: entries 1 to 18 of AD, 1 to 6 of AD2.
inline constexpr std::size_t kAdSlotCount = 18;
inline constexpr std::size_t kAd2SlotCount = 6;
inline constexpr std::size_t kSlotCount = kAdSlotCount + kAd2SlotCount;

// Field `field` (from 1) of a record that counts as read: an answer of exactly one row.
// nullopt when the record is not read; a missing field is the empty text.
std::optional<std::string> recordField(const QueryAnswer &answer, int field);

// The AD record: four page addresses (field 3 split at "|", a missing item empty), the slot
// entries of field 4, the notice of field 5 and the latest version of field 7.
struct AdRecord {
    std::vector<std::string> pages; // always four
    std::string slotEntries;
    std::string notice;
    std::string latestVersion;
};
std::optional<AdRecord> readAdRecord(const QueryAnswer &answer);

// Record id=1: the check number of field 2, the result box's notice of field 4, the start
// page of field 5 and the 推荐广告 page of field 7 (empty: that page is not offered).
struct StartConfig {
    std::string checkNumberText;
    std::string resultBoxText;
    std::string startPage;
    std::string adPage;
};
std::optional<StartConfig> readStartConfig(const QueryAnswer &answer);

// The check number: the text without its dots, read as a number ("2.2.1" is 221, "0.8" is 8).
// Below kLowestCheckNumber the program ends.
long long checkNumber(std::string_view text);
inline constexpr long long kLowestCheckNumber = 9;

// Any difference of the texts means a newer version exists.
bool isNewerVersion(std::string_view latest, std::string_view running);
// The message box of a newer version, its title, and the start window's status line.
std::string newVersionTitle();
// The maker's customer-service number the new-version message names.
inline constexpr std::string_view kServiceContactNumber = "800012345";
std::string newVersionMessage(std::string_view running, std::string_view latest, std::string_view contactNumber);
std::string outdatedStatus(std::string_view latest);

// The gateway's clock text, or the local date-time in the program's text form when that text
// is no date-time or lies before 2014-01-01 00:00:00.
std::string remoteClockText(std::string_view serverTime, const text::DateTime &localNow);

// A slot entry: link address, picture address, expiry date-time text, joined by "#".
struct SlotEntry {
    std::string link;
    std::string picture;
    std::string expiry;
};
// Exactly three parts, else nullopt (the slot is left as it is).
std::optional<SlotEntry> parseSlotEntry(std::string_view entry);
// The entries of a field split at "|", entry n for slot n, at most `count`.
std::vector<std::optional<SlotEntry>> slotEntries(std::string_view field, std::size_t count);
// Past its expiry by the clock text (an expiry that is no date-time counts as past): the slot
// shows the vacant look.
bool isExpired(const SlotEntry &entry, std::string_view clockText);

} // namespace ql::engine::gateway
