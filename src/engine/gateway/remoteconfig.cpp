/*
 * Reads the configuration records a gateway query returns and the texts built from them.
 * recordField takes a field of a one-row answer, and readAdRecord and readStartConfig build on it.
 * splitAt then cuts field texts into page addresses or slot entries. Version checks compare texts
 * and build the GBK message texts. The clock falls back to local time when the server's text is
 * unusable, and each slot entry is judged expired against that clock text.
 */
#include "gateway/remoteconfig.h"

#include "text/gbk.h"
#include "text/number.h"

namespace ql::engine::gateway {
namespace {

// Every separator makes a cut, so n separators give n + 1 parts and an empty text gives one empty
// part: "a||b" at "|" gives "a", "", "b".
std::vector<std::string> splitAt(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(separator, start);
        parts.emplace_back(
            text.substr(start, found == std::string_view::npos ? std::string_view::npos : found - start));
        if (found == std::string_view::npos)
            return parts;
        // Resuming after the whole separator keeps a multi-character separator from being found
        // again inside itself.
        start = found + separator.size();
    }
}

} // namespace

std::optional<std::string> recordField(const QueryAnswer &answer, int field)
{
    // A result other than 1, or any row count but one, means the record was not read. Refusing
    // fields below 1 keeps field - 1 below from going negative.
    if (answer.result != 1 || answer.rows.size() != 1 || field < 1)
        return std::nullopt;
    // A field the row does not have is empty, as the program reads a missing one.
    std::vector<std::string> fields = rowFields(answer.rows.front());
    // Field 3 of a row with two fields gives the empty text, not nullopt.
    return static_cast<std::size_t>(field) <= fields.size() ? std::move(fields[static_cast<std::size_t>(field - 1)])
                                                            : std::string();
}

std::optional<AdRecord> readAdRecord(const QueryAnswer &answer)
{
    // Field 1 stands for the whole record. Once it has a value, every later recordField call on
    // the same answer with a field of 1 or more also has one, so the dereferences below never meet
    // nullopt.
    if (!recordField(answer, 1))
        return std::nullopt;
    AdRecord record;
    record.pages = splitAt(*recordField(answer, 3), "|");
    // Pads missing pages with empty texts and drops any beyond four: "a|b" gives "a", "b", "", "".
    record.pages.resize(4);
    record.slotEntries = *recordField(answer, 4);
    record.notice = *recordField(answer, 5);
    record.latestVersion = *recordField(answer, 7);
    return record;
}

std::optional<StartConfig> readStartConfig(const QueryAnswer &answer)
{
    if (!recordField(answer, 1))
        return std::nullopt;
    // Fields 3 and 6 are not read. The values follow StartConfig's member order.
    return StartConfig {
        *recordField(answer, 2), *recordField(answer, 4), *recordField(answer, 5), *recordField(answer, 7)};
}

long long checkNumber(std::string_view text)
{
    std::string digits;
    // Only dots are dropped. Any other character reaches textToWhole as it is, and textToWhole
    // decides what such a text reads as.
    for (char c : text)
        if (c != '.')
            digits += c;
    return text::textToWhole(digits);
}

bool isNewerVersion(std::string_view latest, std::string_view running)
{
    return latest != running;
}

std::string newVersionTitle()
{
    return text::gbk("请手动下载升级程序");
}

std::string newVersionMessage(std::string_view running, std::string_view latest, std::string_view contactNumber)
{
    return text::gbk("程序已有新版本，请到官网直接下载最新版本或者联系客服QQ获取最新版本，客服QQ号码：")
        + std::string(contactNumber) + "\r\n\r\n" + text::gbk("当前版本：") + std::string(running)
        + text::gbk("     最新版本：") + std::string(latest);
}

std::string outdatedStatus(std::string_view latest)
{
    return text::gbk("请更新版本至：") + std::string(latest);
}

std::string remoteClockText(std::string_view serverTime, const text::DateTime &localNow)
{
    // The earliest server time accepted. A parsed time before it is treated as no clock, and local
    // time is used instead.
    static const text::DateTime earliest {2014, 1, 1, 0, 0, 0};
    const auto read = text::parseDateTimeText(serverTime);
    // The server text is returned unchanged, not reformatted.
    if (read && text::toSeconds(*read) >= text::toSeconds(earliest))
        return std::string(serverTime);
    return text::formatDateTimeText(localNow);
}

std::optional<SlotEntry> parseSlotEntry(std::string_view entry)
{
    std::vector<std::string> parts = splitAt(entry, "#");
    // Anything but exactly two "#" separators gives nullopt, so a link or picture address
    // containing "#" makes its entry unreadable.
    if (parts.size() != 3)
        return std::nullopt;
    return SlotEntry {std::move(parts[0]), std::move(parts[1]), std::move(parts[2])};
}

std::vector<std::optional<SlotEntry>> slotEntries(std::string_view field, std::size_t count)
{
    std::vector<std::optional<SlotEntry>> out;
    for (const std::string &entry : splitAt(field, "|")) {
        // Checked before the push, so at most count entries are kept. A count of 0 gives an empty
        // vector, and slots beyond the field's entries are simply absent.
        if (out.size() == count)
            break;
        // A malformed entry still takes its place as nullopt, so entry n stays at index n − 1.
        out.push_back(parseSlotEntry(entry));
    }
    return out;
}

bool isExpired(const SlotEntry &entry, std::string_view clockText)
{
    const auto expiry = text::parseDateTimeText(entry.expiry);
    const auto clock = text::parseDateTimeText(clockText);
    // An unreadable expiry counts as past, but an unreadable clock counts as not past. An equal
    // time is not yet past.
    if (!expiry)
        return true;
    return clock && text::toSeconds(*clock) > text::toSeconds(*expiry);
}

} // namespace ql::engine::gateway
