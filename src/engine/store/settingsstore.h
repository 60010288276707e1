#pragma once
// The settings store: plan settings and favourite formulas in one small table file
// ("PLANBASE.ini"), worked on through a single record cursor. The program opens one store at
// start and keeps it for the whole run; it is used from the UI thread only.
//
// Every change is written through at once, as a whole new file that replaces the old one
// atomically, so the file on disk is always a complete store. When writing fails, the change
// is dropped in memory too and the call reports failure.
//
// Record texts are GBK, as in the file. A failure's message (UTF-8, Chinese) names what failed;
// lastError() keeps the latest one.

#include "result.h"
#include "store/storeformat.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ql::engine::store {

// The ten values of a plan kind's settings (field 信息, each followed by "⊕") and its note
// (field 备注). Values are kept as typed; nothing here validates them.
struct PlanSettings {
    std::string formula;
    std::string periods;
    std::string codeCount;
    std::string position; // a position choice text, or a "1"/"0" mask over 万千百十个
    std::string signature;
    std::string leftSymbol;
    std::string rightSymbol;
    std::string hitMark;
    std::string missMark;
    std::string runningMark;
    std::string note;

    static constexpr std::size_t ValueCount = 10;
    std::array<std::string, ValueCount> values() const;
    // The first ten of `parts` (there must be at least ten) and the note.
    static PlanSettings fromParts(const std::vector<std::string> &parts, std::string note);

    friend bool operator==(const PlanSettings &, const PlanSettings &) = default;
};

// One entry of a kind's favourites list: the formula and the record number that reaches it.
struct FavouriteEntry {
    std::string formula;
    std::int32_t recordNumber = 0;

    friend bool operator==(const FavouriteEntry &, const FavouriteEntry &) = default;
};

// What a favourite's record holds besides its key.
struct FavouriteDetail {
    std::string formula; // 信息
    std::string periods; // 备注
    std::string codeCount; // 备1
};

// Some fifty thousand records; the whole store is held in memory.
inline constexpr std::uint64_t kMaxStoreBytes = 64u << 20;

class SettingsStore {
public:
    SettingsStore() = default;
    // One object per open file: two copies writing the same file would undo each other's changes.
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
    SettingsStore(SettingsStore &&) = default;
    SettingsStore &operator=(SettingsStore &&) = default;

    // Decides on the current record; reads it through readField().
    using Predicate = std::function<bool(const SettingsStore &)>;

    // Field 识别 equal to `kind`, byte for byte.
    static Predicate kindIs(std::string kind);
    // Field 识别 equal to `kind` and field 信息 equal to `info`, byte for byte.
    static Predicate kindAndInfoAre(std::string kind, std::string info);

    // The key of a kind's favourites: "收" + kind name.
    static std::string favouriteKey(std::string_view kind);

    // Reads and checks the whole file; on success it becomes the current store (the cursor on
    // the first record) and the temporary files that killed writers left beside it are removed
    // (files::removeStaleTemporaryFiles). A file that is not a consistent store is refused and
    // the store previously open, if any, stays.
    // Only a regular file of at most kMaxStoreBytes is read.
    Result<void> openStore(const std::filesystem::path &path);
    // The store in `bytes`, checked as a file is, with no file behind it: for reading (the
    // embedded default store); every change fails, as writing to no file does.
    Result<void> openCopy(std::string bytes);
    bool isOpen() const { return m_open; }
    const std::filesystem::path &path() const { return m_path; }

    // Where changes go. By default each is written to the file before the call returns, and a
    // failed write leaves the store as it was. A window program hands them instead to a writer
    // off its UI thread, which writes whole files in the order given: the store in memory moves
    // on at once, and the writer reports a failed write itself.
    using WriteBehind = std::function<void(const std::filesystem::path &, std::string bytes)>;
    void setWriteBehind(WriteBehind write) { m_writeBehind = std::move(write); }

    // The message of the last failure (UTF-8); empty when nothing has failed yet.
    const std::string &lastError() const { return m_lastError; }

    // ---- the cursor ----
    void goFirst();
    bool isPastEnd() const;
    // Tests records from the current one onwards in file order and stops on the first that is
    // not marked deleted and satisfies `predicate`. When none does, the cursor ends after the
    // last record and the result is false.
    bool findNext(const Predicate &predicate);
    // Field 1..6 of the current record: its bytes up to the first zero byte or the field width.
    // Empty (with lastError set) past the end or for another field number.
    std::string readField(int fieldNumber) const;
    // The current record's number (negative when marked deleted); 0 past the end.
    std::int32_t bookmark() const;
    // To the record with this number (binary search; the numbers ascend in the file). A record
    // marked deleted is not reached. When there is none the cursor stays and the result is false.
    bool goTo(std::int32_t recordNumber);
    void skip();

    // ---- changes, each written through at once ----
    // Rewrites fields 信息 and 备注 of the current record.
    Result<void> modifyInfoAndNote(std::string_view info, std::string_view note);
    // Adds a record with the next record number at the end (备2 and 备3 empty); the cursor moves
    // to it, so bookmark() gives its number.
    Result<void> append(std::string_view kind, std::string_view info, std::string_view note, std::string_view extra1);
    // Marks the current record deleted (its number stored negated); the record stays in place.
    Result<void> markDeleted();
    // Removes every record marked deleted. The cursor stays on its record when that survives,
    // else moves to the next surviving one.
    Result<void> purgeDeleted();

    // ---- composites ----
    // goFirst, then findNext for field 识别 equal to `key`.
    bool findKind(std::string_view key);
    // findKind(kind), failing with a message that names the kind when it has no record.
    Result<void> goToKind(std::string_view kind);
    // findKind(kind), then field 信息 split at "⊕" and field 备注. An error when the kind has no
    // record or its 信息 splits into nine parts or fewer. The cursor stays on the record (where
    // writePlanSettings writes).
    Result<PlanSettings> readPlanSettings(std::string_view kind);
    // How many bytes a formula may have for `settings` to fit this store's 信息 field with the
    // other values as they are (0 when those alone fill it).
    std::size_t formulaRoom(const PlanSettings &settings) const;
    // The ten values joined, each followed by "⊕", and the note, into the current record.
    Result<void> writePlanSettings(const PlanSettings &settings);
    // Every record with 识别 = "收" + kind, in file order. The cursor ends past the end.
    std::vector<FavouriteEntry> listFavourites(std::string_view kind);
    // goTo(recordNumber), then fields 信息, 备注 and 备1. An error when there is no such record.
    Result<FavouriteDetail> readFavourite(std::int32_t recordNumber);
    // goTo(recordNumber); when found, marks it deleted and purges, written as one change.
    // An error when there is no such record or writing failed.
    Result<void> deleteFavourite(std::int32_t recordNumber);

    // Count of records in the file, deleted ones included.
    std::size_t recordCount() const { return m_count; }
    std::uint32_t nextRecordNumber() const;

private:
    struct FieldLayout {
        std::uint32_t offset = 0;
        std::uint32_t width = 0;
        std::string name; // GBK, as in the file; for messages
    };

    // Checks `bytes` as a whole store; on success they become the current store.
    Result<void> take(std::string bytes, const std::string &where);
    std::int32_t numberAt(std::size_t index) const;
    std::string_view fieldView(std::size_t index, int fieldNumber) const;
    std::size_t recordOffset(std::size_t index) const;
    Result<void> requireRecord(std::string_view operation);
    // Checks that `text` fits field `fieldNumber`.
    Result<void> checkFits(int fieldNumber, std::string_view text);
    static void putText(std::string &bytes, std::size_t at, std::uint32_t width, std::string_view text);
    // Writes `bytes` as the whole file; on success they become the store's content.
    Result<void> commit(std::string bytes, std::size_t cursor);
    static void purgeInto(std::string &bytes, std::size_t recordLength, std::size_t &cursor);
    // Keeps the message for lastError() and hands it back as the failure to return.
    Error fail(std::string message) const
    {
        m_lastError = message;
        return Error {std::move(message)};
    }

    bool m_open = false;
    WriteBehind m_writeBehind;
    std::filesystem::path m_path;
    std::string m_bytes; // the whole file, as on disk
    std::size_t m_recordLength = layout::RecordLength;
    std::size_t m_count = 0;
    std::array<FieldLayout, layout::FieldCount> m_fields;
    std::size_t m_cursor = 0; // record index; m_count = past the end
    mutable std::string m_lastError;
};

} // namespace ql::engine::store
