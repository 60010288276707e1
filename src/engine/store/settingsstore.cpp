/*
 * Keeps a whole fixed-layout settings file in memory and gives cursor-based access to its records.
 * take checks the header, the field descriptors, the exact file size and the ascending record
 * numbers before any member changes, so a failed open leaves the previous store in place. goFirst
 * or goTo place the cursor, findNext moves it to the next live record matching a predicate, and
 * readField reads the record under it. Every change edits a copy of the bytes and hands it to
 * commit, which writes the copy out before adopting it. Deletion negates a record's number and
 * purging drops such records; plan settings live in the Info field as ten joined values, and
 * favourites are records whose kind carries the 收 prefix.
 */
#include "store/settingsstore.h"

#include "files/atomicfile.h"
#include "files/platformfile.h"
#include "files/wholefile.h"
#include "formula/formulaevaluator.h"
#include "text/gbk.h"
#include "text/texts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace ql::engine::store {
namespace {

using text::gbk;

// Generous against every real store (1254 bytes) yet small enough that one corrupt header
// field cannot make a single append allocate gigabytes.
constexpr std::uint64_t kMaxRecordLength = 1u << 20;

// Little-endian: bytes 1C 00 00 00 at `at` give 28; the caller must keep at+3 inside the bytes.
std::uint32_t getU32(std::string_view b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

void setU32(std::string &b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// Widened before negating, so even the most negative 32-bit number gives its magnitude, and a
// deleted record, whose number was negated, keeps the magnitude of its old number.
std::int64_t magnitude(std::int32_t n)
{
    return n < 0 ? -static_cast<std::int64_t>(n) : n;
}

std::string num(std::uint64_t v)
{
    return std::to_string(v);
}
std::string num(std::int64_t v)
{
    return std::to_string(v);
}

std::string inQuotes(std::string_view utf8)
{
    return "“" + std::string(utf8) + "”";
}

// A GBK text of the store (a field or kind name) inside a message.
std::string inQuotesFromGbk(std::string_view gbkText)
{
    return inQuotes(text::gbkToUtf8(gbkText));
}

std::string untilZero(std::string_view bytes)
{
    return std::string(bytes.substr(0, bytes.find('\0')));
}

} // namespace

// ---------------------------------------------------------------- PlanSettings

std::array<std::string, PlanSettings::ValueCount> PlanSettings::values() const
{
    // The order must match the ten indexes fromParts reads, since writePlanSettings joins these
    // values and readPlanSettings splits them back.
    return {formula, periods, codeCount, position, signature, leftSymbol, rightSymbol, hitMark, missMark, runningMark};
}

// Fewer than ten parts give default settings, with the note dropped too; parts beyond the tenth
// are ignored.
PlanSettings PlanSettings::fromParts(const std::vector<std::string> &p, std::string note)
{
    PlanSettings s;
    if (p.size() < ValueCount)
        return s;
    s.formula = p[0];
    s.periods = p[1];
    s.codeCount = p[2];
    s.position = p[3];
    s.signature = p[4];
    s.leftSymbol = p[5];
    s.rightSymbol = p[6];
    s.hitMark = p[7];
    s.missMark = p[8];
    s.runningMark = p[9];
    s.note = std::move(note);
    return s;
}

// ---------------------------------------------------------------- predicates

SettingsStore::Predicate SettingsStore::kindIs(std::string kind)
{
    // The kind is moved into the closure, so the predicate owns its copy; the match is exact
    // against the Kind field up to its first zero byte.
    return [kind = std::move(kind)](const SettingsStore &s) { return s.readField(field::Kind) == kind; };
}

SettingsStore::Predicate SettingsStore::kindAndInfoAre(std::string kind, std::string info)
{
    return [kind = std::move(kind), info = std::move(info)](
               const SettingsStore &s) { return s.readField(field::Kind) == kind && s.readField(field::Info) == info; };
}

std::string SettingsStore::favouriteKey(std::string_view kind)
{
    // E.g. kind "定位计划" gives "收定位计划", the kind of the default store's favourite records.
    static const std::string prefix = gbk("收");
    return prefix + std::string(kind);
}

// ---------------------------------------------------------------- opening

Result<void> SettingsStore::openStore(const std::filesystem::path &path)
{
    const std::string where = "配置文件" + inQuotes(files::utf8FromPath(path));
    // The read is capped at kMaxStoreBytes; the TooLarge message shifts that cap by 20 to state it
    // in whole megabytes.
    files::WholeFile file = files::readWholeFile(path, kMaxStoreBytes);
    if (!file) {
        switch (*file.fault) {
        case files::ReadFault::CannotOpen:
            return fail(where + "无法打开(" + file.errorText + ")");
        case files::ReadFault::NotRegularFile:
            return fail(where + "不是普通文件");
        case files::ReadFault::TooLarge:
            return fail(where + "大于" + num(std::uint64_t {kMaxStoreBytes >> 20}) + "MB，不是配置库文件");
        case files::ReadFault::CannotRead:
            return fail(where + "无法读取(" + file.errorText + ")");
        }
    }
    // Validation comes before anything else changes, so on failure the previous store and path
    // stay as they were.
    if (auto taken = take(std::move(file.bytes), where); !taken)
        return taken;
    // Writes that a kill interrupted left their temporary files here; the store itself is whole.
    files::removeStaleTemporaryFiles(path);
    // The path is recorded last, so commit only ever writes back to a file that opened
    // successfully.
    m_path = path;
    return {};
}

Result<void> SettingsStore::openCopy(std::string bytes)
{
    // A copy has no path, so commit refuses every change to it, while reads work as usual.
    if (auto taken = take(std::move(bytes), "配置库"); !taken)
        return taken;
    m_path.clear();
    return {};
}

Result<void> SettingsStore::take(std::string bytes, const std::string &where)
{
    auto refuse = [&](const std::string &why) { return fail(where + why); };
    const auto size = static_cast<std::uint64_t>(bytes.size());
    const std::string_view head = std::string_view(bytes).substr(0, layout::HeaderSize);
    // The mark is checked before the length, so a short file of another kind is reported as not a
    // store rather than as incomplete.
    if (head.size() < 4 || head.compare(0, 4, "WEDB") != 0)
        return refuse("不是配置库文件（文件标识不是WEDB）");
    if (head.size() < layout::HeaderSize)
        return refuse(
            "不完整：文件头需要" + num(std::uint64_t {layout::HeaderSize}) + "字节，文件只有" + num(size) + "字节");
    const std::uint64_t fieldCount = getU32(head, layout::FieldCountOffset);
    if (fieldCount != layout::FieldCount)
        return refuse("的字段数为" + num(fieldCount) + "，应为" + num(std::uint64_t {layout::FieldCount}));
    const std::uint64_t recordLength = getU32(head, layout::RecordLengthOffset);
    // The minimum leaves room for the number and one byte per field; the maximum bounds the
    // allocation each append makes.
    if (recordLength < layout::NumberSize + layout::FieldCount || recordLength > kMaxRecordLength)
        return refuse("的记录长度" + num(recordLength) + "不合理");

    std::array<FieldLayout, layout::FieldCount> fields;
    std::uint64_t usedUpTo = layout::NumberSize; // fields follow the record number, in order, without overlap
    for (std::size_t f = 0; f < layout::FieldCount; ++f) {
        const std::size_t d = layout::FieldTableOffset + f * layout::DescriptorSize;
        const std::uint64_t type = getU32(head, d + 20), offset = getU32(head, d + 24), width = getU32(head, d + 28);
        const std::string label = "的字段" + num(std::uint64_t {f + 1});
        if (type != layout::TextFieldType)
            return refuse(label + "不是文本字段（类型" + num(type) + "）");
        // Each field must start at or after the end of the previous one and end inside the record:
        // after a field at 4 of width 50, usedUpTo is 54, and a next offset of 50 is refused.
        // Offset and width come from 32-bit values, so their 64-bit sum cannot overflow.
        if (width == 0 || offset < usedUpTo || offset + width > recordLength)
            return refuse(label + "的位置（偏移" + num(offset) + "，宽度" + num(width) + "）与记录长度"
                + num(recordLength) + "或其它字段不符");
        usedUpTo = offset + width;
        fields[f].offset = static_cast<std::uint32_t>(offset);
        fields[f].width = static_cast<std::uint32_t>(width);
        fields[f].name = untilZero(std::string_view(head).substr(d, layout::DescriptorNameSize));
    }

    const std::uint64_t count = getU32(head, layout::RecordCountOffset);
    const std::uint64_t expected = layout::HeaderSize + count * recordLength; // no overflow: both < 2^32
    // The size must be exact: e.g. 25 records of 1254 bytes need the header plus 31350 bytes, and
    // one byte more or less is refused.
    if (size < expected)
        return refuse("不完整：" + num(count) + "条记录需要" + num(expected) + "字节，文件只有" + num(size) + "字节");
    if (size > expected)
        return refuse("的长度" + num(size) + "字节与记录数" + num(count) + "不符（应为" + num(expected) + "字节）");

    // goTo relies on ascending numbers; a store that breaks this would find the wrong records.
    std::int64_t previous = 0;
    // previous starts at 0, so a record numbered 0 is refused; magnitudes are compared, so deleted
    // records keep their place in the order.
    for (std::uint64_t r = 0; r < count; ++r) {
        const auto n = static_cast<std::int32_t>(getU32(bytes, layout::HeaderSize + r * recordLength));
        if (magnitude(n) <= previous)
            return refuse("的记录编号不是递增的（第" + num(r + 1) + "条记录的编号为" + num(std::int64_t {n}) + "）");
        previous = magnitude(n);
    }

    // Members are assigned only here, after every check, and the cursor goes to the first record.
    m_open = true;
    m_bytes = std::move(bytes);
    m_recordLength = static_cast<std::size_t>(recordLength);
    m_count = static_cast<std::size_t>(count);
    m_fields = std::move(fields);
    m_cursor = 0;
    return {};
}

// ---------------------------------------------------------------- cursor

std::size_t SettingsStore::recordOffset(std::size_t index) const
{
    return layout::HeaderSize + index * m_recordLength;
}

std::int32_t SettingsStore::numberAt(std::size_t index) const
{
    return static_cast<std::int32_t>(getU32(m_bytes, recordOffset(index)));
}

// fieldNumber is 1-based and not range-checked here; the text ends at the first zero byte or at
// the field's width, whichever comes first.
std::string_view SettingsStore::fieldView(std::size_t index, int fieldNumber) const
{
    const FieldLayout &f = m_fields[static_cast<std::size_t>(fieldNumber - 1)];
    std::string_view raw = std::string_view(m_bytes).substr(recordOffset(index) + f.offset, f.width);
    return raw.substr(0, raw.find('\0'));
}

void SettingsStore::goFirst()
{
    m_cursor = 0;
}

bool SettingsStore::isPastEnd() const
{
    return m_cursor >= m_count;
}

void SettingsStore::skip()
{
    if (m_cursor < m_count)
        ++m_cursor;
}

// Searches from the current record inclusive, so a second call without skip() returns the same
// record; with no match the cursor is left past the end.
bool SettingsStore::findNext(const Predicate &predicate)
{
    for (; m_cursor < m_count; ++m_cursor) {
        // A record marked deleted is gone for every reader, even when a crash kept it in the file.
        if (numberAt(m_cursor) > 0 && predicate(*this))
            return true;
    }
    return false;
}

std::string SettingsStore::readField(int fieldNumber) const
{
    // Bad field numbers and a cursor past the end are reported through fail, and the empty text
    // returned reads like an empty field to callers that do not check.
    if (fieldNumber < 1 || fieldNumber > static_cast<int>(layout::FieldCount)) {
        fail("没有第" + std::to_string(fieldNumber) + "个字段（字段号为1到6）");
        return std::string();
    }
    if (isPastEnd()) {
        fail("读取字段失败：当前没有记录（已在最后一条记录之后）");
        return std::string();
    }
    return std::string(fieldView(m_cursor, fieldNumber));
}

std::int32_t SettingsStore::bookmark() const
{
    // Gives 0 past the end, a number goTo refuses because it accepts only positive numbers.
    return isPastEnd() ? 0 : numberAt(m_cursor);
}

bool SettingsStore::goTo(std::int32_t recordNumber)
{
    // Binary search over magnitudes, which take keeps ascending: lo ends at the first record whose
    // magnitude is not below recordNumber.
    std::size_t lo = 0, hi = m_count;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (magnitude(numberAt(mid)) < recordNumber)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Only a live record with exactly that number counts: with numbers 1, 2, −3, 4, goTo(3) stops
    // at index 2, sees −3 and fails, leaving the cursor where it was.
    if (recordNumber > 0 && lo < m_count && numberAt(lo) == recordNumber) {
        m_cursor = lo;
        return true;
    }
    fail("没有编号为" + std::to_string(recordNumber) + "的记录");
    return false;
}

std::uint32_t SettingsStore::nextRecordNumber() const
{
    if (!m_open)
        return 0;
    // E.g. a header counter of 5 with a last record numbered 27 or −27 gives 28.
    std::int64_t next = getU32(m_bytes, layout::NextNumberOffset);
    // A header whose counter fell behind must not hand out a number that is still in use.
    if (m_count > 0)
        next = std::max(next, magnitude(numberAt(m_count - 1)) + 1);
    // The largest possible value, the magnitude of the most negative number plus one, still fits
    // 32 bits; append refuses numbers above the signed 32-bit maximum.
    return static_cast<std::uint32_t>(next);
}

// ---------------------------------------------------------------- changes

Result<void> SettingsStore::requireRecord(std::string_view operation)
{
    if (!m_open)
        return fail(std::string(operation) + "失败：配置文件没有打开");
    if (isPastEnd())
        return fail(std::string(operation) + "失败：当前没有记录（已在最后一条记录之后）");
    return {};
}

// Lengths are in bytes: a 65-byte text for a 60-byte field is refused as 5 bytes over, while
// exactly the width fits, since fieldView stops at the width when no zero byte follows.
Result<void> SettingsStore::checkFits(int fieldNumber, std::string_view text)
{
    const FieldLayout &f = m_fields[static_cast<std::size_t>(fieldNumber - 1)];
    if (text.size() > f.width)
        return fail("字段" + inQuotesFromGbk(f.name) + "的内容太长：最多" + std::to_string(f.width) + "字节，实际"
            + std::to_string(text.size()) + "字节，超出" + std::to_string(text.size() - f.width) + "字节");
    // Reading stops at the first zero byte, so the rest would be lost without a word.
    if (text.find('\0') != std::string_view::npos)
        return fail("字段" + inQuotesFromGbk(f.name) + "的内容含有零字节");
    return {};
}

// Requires text.size() <= width, which checkFits ensures; the zero padding wipes any tail of a
// longer old text.
void SettingsStore::putText(std::string &bytes, std::size_t at, std::uint32_t width, std::string_view text)
{
    std::memcpy(bytes.data() + at, text.data(), text.size());
    std::memset(bytes.data() + at + text.size(), 0, width - text.size());
}

Result<void> SettingsStore::commit(std::string bytes, std::size_t cursor)
{
    // A store opened with openCopy has no path, so its changes are refused before any write.
    if (m_path.empty())
        return fail("配置库只在内存中，修改无法保存");
    // With a write-behind callback set, the bytes go to it and no result is checked; otherwise a
    // failed atomic replacement returns before memory changes.
    if (m_writeBehind)
        m_writeBehind(m_path, bytes);
    else if (auto written = files::replaceFileAtomically(m_path, bytes); !written)
        return fail(written.error());
    // Memory takes the new bytes only after the write, and the count is reread because append and
    // purging change it.
    m_bytes = std::move(bytes);
    m_count = getU32(m_bytes, layout::RecordCountOffset);
    m_cursor = cursor;
    return {};
}

Result<void> SettingsStore::modifyInfoAndNote(std::string_view info, std::string_view note)
{
    // Both fields are checked before either is written, so a note that is too long also leaves the
    // info unchanged.
    if (auto ready = requireRecord("修改记录"); !ready)
        return ready;
    for (auto [f, t] : {std::pair {field::Info, info}, std::pair {field::Note, note}}) {
        if (auto fits = checkFits(f, t); !fits)
            return fits;
    }
    std::string bytes = m_bytes;
    const std::size_t at = recordOffset(m_cursor);
    for (auto [f, t] : {std::pair {field::Info, info}, std::pair {field::Note, note}}) {
        const FieldLayout &fl = m_fields[static_cast<std::size_t>(f - 1)];
        putText(bytes, at + fl.offset, fl.width, t);
    }
    return commit(std::move(bytes), m_cursor);
}

Result<void> SettingsStore::append(
    std::string_view kind, std::string_view info, std::string_view note, std::string_view extra1)
{
    if (!m_open)
        return fail("添加记录失败：配置文件没有打开");
    const std::string_view texts[] = {kind, info, note, extra1};
    // Fields 1 to 4 are kind, info, note and extra1; fields 5 and 6 of a new record stay zero.
    for (int f = 1; f <= 4; ++f) {
        if (auto fits = checkFits(f, texts[f - 1]); !fits)
            return fits;
    }
    // The number comes from nextRecordNumber, so it exceeds the last record's magnitude and keeps
    // the ascending order take requires.
    const std::uint32_t number = nextRecordNumber();
    if (number > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
        || m_count >= std::numeric_limits<std::uint32_t>::max())
        return fail("添加记录失败：记录编号已用完");
    std::string bytes = m_bytes;
    const std::size_t at = bytes.size();
    bytes.resize(at + m_recordLength, '\0');
    setU32(bytes, at, number);
    for (int f = 1; f <= 4; ++f) {
        const FieldLayout &fl = m_fields[static_cast<std::size_t>(f - 1)];
        putText(bytes, at + fl.offset, fl.width, texts[f - 1]);
    }
    setU32(bytes, layout::RecordCountOffset, static_cast<std::uint32_t>(m_count + 1));
    // The header counter moves past the new number, and the cursor goes to the new last record at
    // the old m_count.
    setU32(bytes, layout::NextNumberOffset, number + 1);
    return commit(std::move(bytes), m_count);
}

Result<void> SettingsStore::markDeleted()
{
    if (auto ready = requireRecord("删除记录"); !ready)
        return ready;
    // Deletion negates the number in place; the record stays in the file, hidden from findNext and
    // goTo, until a purge removes it.
    const std::int32_t n = numberAt(m_cursor);
    if (n < 0)
        return {}; // negating again would bring it back
    std::string bytes = m_bytes;
    setU32(bytes, recordOffset(m_cursor), static_cast<std::uint32_t>(-n));
    return commit(std::move(bytes), m_cursor);
}

// Compacts live records to the front in place and maps the cursor. With numbers 1, −2, 3 and the
// cursor on index 1, newCursor becomes 1, which after the move holds record 3. A cursor past the
// end goes to the new end.
void SettingsStore::purgeInto(std::string &bytes, std::size_t recordLength, std::size_t &cursor)
{
    const std::size_t count = getU32(bytes, layout::RecordCountOffset);
    std::size_t kept = 0, newCursor = 0;
    for (std::size_t r = 0; r < count; ++r) {
        if (r == cursor)
            newCursor = kept;
        const std::size_t from = layout::HeaderSize + r * recordLength;
        if (static_cast<std::int32_t>(getU32(bytes, from)) < 0)
            continue;
        if (kept != r)
            std::memmove(bytes.data() + layout::HeaderSize + kept * recordLength, bytes.data() + from, recordLength);
        ++kept;
    }
    cursor = cursor >= count ? kept : newCursor;
    bytes.resize(layout::HeaderSize + kept * recordLength);
    setU32(bytes, layout::RecordCountOffset, static_cast<std::uint32_t>(kept));
}

Result<void> SettingsStore::purgeDeleted()
{
    if (!m_open)
        return fail("清除已删除记录失败：配置文件没有打开");
    std::string bytes = m_bytes;
    std::size_t cursor = m_cursor;
    purgeInto(bytes, m_recordLength, cursor);
    // Equal sizes mean no record was dropped, so nothing is written.
    if (bytes.size() == m_bytes.size())
        return {}; // nothing was marked
    return commit(std::move(bytes), cursor);
}

// ---------------------------------------------------------------- composites

bool SettingsStore::findKind(std::string_view key)
{
    // Always searches from the first record, leaving the cursor on the first live match or past
    // the end.
    goFirst();
    return findNext(kindIs(std::string(key)));
}

Result<void> SettingsStore::goToKind(std::string_view kind)
{
    if (!findKind(kind))
        return fail("没有找到" + inQuotesFromGbk(kind) + "的设置记录");
    return {};
}

// Leaves the cursor on the kind's record, which writePlanSettings then overwrites; a record with
// fewer than ten values or an over-long formula is refused.
Result<PlanSettings> SettingsStore::readPlanSettings(std::string_view kind)
{
    if (auto found = goToKind(kind); !found)
        return Error {found.error()};
    std::vector<std::string> parts = text::splitValues(readField(field::Info));
    if (parts.size() < PlanSettings::ValueCount)
        return fail(inQuotesFromGbk(kind) + "的设置记录只有" + std::to_string(parts.size()) + "项，至少需要10项");
    // A store's header may give its fields any width: a formula longer than the panels take is
    // refused here rather than evaluated for every draw.
    if (parts[0].size() > formula::kMaxFormulaLength)
        return fail(inQuotesFromGbk(kind) + "的设置记录中的公式太长：最多" + std::to_string(formula::kMaxFormulaLength)
            + "字节，实际" + std::to_string(parts[0].size()) + "字节");
    return PlanSettings::fromParts(parts, readField(field::Note));
}

// Bytes of the Info field a formula may use with the other values unchanged: e.g. a 510-byte field
// whose other values join to 60 bytes leaves 450, and no room gives 0.
std::size_t SettingsStore::formulaRoom(const PlanSettings &settings) const
{
    PlanSettings rest = settings;
    rest.formula.clear();
    const auto v = rest.values();
    const std::size_t others = text::joinValues(std::vector<std::string>(v.begin(), v.end())).size();
    const std::size_t width = m_fields[static_cast<std::size_t>(field::Info - 1)].width;
    return width > others ? width - others : 0;
}

// Writes the record under the cursor, so the caller must place it first, e.g. with
// readPlanSettings or goToKind.
Result<void> SettingsStore::writePlanSettings(const PlanSettings &settings)
{
    const auto v = settings.values();
    return modifyInfoAndNote(text::joinValues(std::vector<std::string>(v.begin(), v.end())), settings.note);
}

std::vector<FavouriteEntry> SettingsStore::listFavourites(std::string_view kind)
{
    std::vector<FavouriteEntry> out;
    const Predicate isFavourite = kindIs(favouriteKey(kind));
    // findNext stops on each match and skip() moves past it; when none is left the cursor sits
    // past the end, skip does nothing and the loop ends.
    goFirst();
    while (!isPastEnd()) {
        if (findNext(isFavourite)) {
            // A formula too long to run is not offered (readFavourite refuses it too).
            std::string info = readField(field::Info);
            // Each entry carries the record number from bookmark, which readFavourite and
            // deleteFavourite take.
            if (info.size() <= formula::kMaxFormulaLength)
                out.push_back({std::move(info), bookmark()});
        }
        skip();
    }
    return out;
}

Result<FavouriteDetail> SettingsStore::readFavourite(std::int32_t recordNumber)
{
    // goTo refuses deleted and unknown numbers, and its failure comes back as m_lastError.
    if (!goTo(recordNumber))
        return Error {m_lastError};
    std::string info = readField(field::Info);
    if (info.size() > formula::kMaxFormulaLength)
        return fail("收藏的公式太长：最多" + std::to_string(formula::kMaxFormulaLength) + "字节，实际"
            + std::to_string(info.size()) + "字节");
    return FavouriteDetail {std::move(info), readField(field::Note), readField(field::Extra1)};
}

Result<void> SettingsStore::deleteFavourite(std::int32_t recordNumber)
{
    if (!goTo(recordNumber))
        return Error {m_lastError};
    // Marking and purging go to the disk as one replacement, so no deleted record can be left
    // behind by a crash in between.
    std::string bytes = m_bytes;
    // goTo succeeded, so recordNumber is positive and negating it marks the record; the purge then
    // removes it from the same copy and moves the cursor to the record after it.
    setU32(bytes, recordOffset(m_cursor), static_cast<std::uint32_t>(-recordNumber));
    std::size_t cursor = m_cursor;
    purgeInto(bytes, m_recordLength, cursor);
    return commit(std::move(bytes), cursor);
}

} // namespace ql::engine::store
