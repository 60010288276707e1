// The default store's bytes, the cursor and the composites that the plan panels and the
// favourites use.

#include "storetestutil.h"

#include "store/settingsstore.h"
#include "store/storeformat.h"
#include "text/gbk.h"
#include "text/texts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

using namespace ql::engine::store;
using ql::engine::text::gbk;
using ql::engine::text::gbkToUtf8;

namespace {

// Store fields hold GBK bytes, and the expectations here are UTF-8 literals, so reads are
// converted before comparing.
std::string u8(const std::string &gbkText)
{
    return gbkToUtf8(gbkText);
}

// Each test gets a fresh default store in its own scratch directory, already opened; a failed
// ASSERT in SetUp keeps the test body from running.
class DefaultStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = scratch / "PLANBASE.ini";
        ASSERT_TRUE(createDefaultStore(path));
        ASSERT_TRUE(store.openStore(path)) << store.lastError();
    }

    ScratchDir scratch;
    std::filesystem::path path;
    SettingsStore store;
};

} // namespace

TEST(DefaultBytes, HeaderAndFieldTable)
{
    const std::string &b = defaultStoreBytes();
    // The size follows from the layout: 548 header bytes, then 23 records of 1254 bytes each, so
    // 548 + 23 × 1254 = 29390.
    ASSERT_EQ(b.size(), 29390u);
    EXPECT_EQ(b.substr(0, 4), "WEDB");
    EXPECT_EQ(b.substr(4, 4), std::string("\0\0\1\0", 4)); // 16-bit 0, then 16-bit 1
    double created = 0;
    std::memcpy(&created, b.data() + 8, 8); // the build machine is little-endian, like the format
    // Comparing bit patterns rather than doubles requires the exact stored bits, not just an equal
    // value.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(created), std::bit_cast<std::uint64_t>(42252.69464120371));
    // These are the record count (23), the next record number (28) and the record width (1254),
    // the same figures recordCount, nextRecordNumber and the record offsets use below.
    EXPECT_EQ(u32At(b, 16), 23u);
    EXPECT_EQ(u32At(b, 20), 28u);
    EXPECT_EQ(u32At(b, 24), 1254u);
    EXPECT_EQ(b.substr(28, 84), std::string(84, '\0'));
    EXPECT_EQ(u32At(b, 112), 6u);

    struct Desc {
        const char *name;
        std::uint32_t offset, width;
    } descs[] = {
        {"识别", 4, 50},
        {"信息", 54, 510},
        {"备注", 564, 510},
        {"备1", 1074, 60},
        {"备2", 1134, 60},
        {"备3", 1194, 60},
    };
    for (std::size_t f = 0; f < 6; ++f) {
        // Descriptors are 72 bytes each, starting at 116: a zero-padded 20-byte GBK name, the
        // value 10, the field's offset and width within a record, then 40 zero bytes. Six of them
        // end at 116 + 6 × 72 = 548, where the records start.
        const std::size_t d = 116 + f * 72;
        std::string name = gbk(descs[f].name);
        name.resize(20, '\0');
        EXPECT_EQ(b.substr(d, 20), name) << f;
        EXPECT_EQ(u32At(b, d + 20), 10u);
        // Offsets begin at 4 because each record opens with its 4-byte number, and the widths tile
        // the record exactly, for example 564 + 510 = 1074 and 1194 + 60 = 1254.
        EXPECT_EQ(u32At(b, d + 24), descs[f].offset);
        EXPECT_EQ(u32At(b, d + 28), descs[f].width);
        EXPECT_EQ(b.substr(d + 32, 40), std::string(40, '\0'));
    }
}

// FNV-1a digest of the default file as built separately, byte by byte from the file layout, not
// with this code.
TEST(DefaultBytes, WholeFileDigest)
{
    std::uint64_t h = 0xcbf29ce484222325u;
    for (unsigned char c : defaultStoreBytes())
        h = (h ^ c) * 0x100000001b3u;
    // A single changed byte anywhere in the file almost surely changes this digest, so it also
    // covers bytes the field checks leave alone.
    EXPECT_EQ(h, 0xb8174299014e8259u);
}

TEST(DefaultBytes, RecordsAreZeroPaddedFields)
{
    const std::string &b = defaultStoreBytes();
    // The numbers skip 19 and 22 to 24, so a record's number is not its position; the records
    // still sit back to back.
    const std::int32_t numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 25, 26, 27};
    const std::size_t offsets[] = {4, 54, 564, 1074, 1134, 1194, 1254};
    for (std::size_t r = 0; r < std::size(numbers); ++r) {
        const std::size_t at = 548 + r * 1254;
        EXPECT_EQ(static_cast<std::int32_t>(u32At(b, at)), numbers[r]);
        for (std::size_t f = 0; f < 6; ++f) {
            // Each field's width is the gap to the next offset, for example 564 − 54 = 510 for the
            // second field.
            std::string cell = b.substr(at + offsets[f], offsets[f + 1] - offsets[f]);
            std::size_t end = cell.find('\0');
            // Every cell needs at least one terminating zero, so its text can be at most one byte
            // shorter than the field width.
            ASSERT_NE(end, std::string::npos) << "record " << numbers[r] << " field " << f + 1;
            EXPECT_EQ(cell.find_first_not_of('\0', end), std::string::npos) << "record " << numbers[r];
        }
    }
    // Record 1 as laid out byte for byte.
    const std::size_t r1 = 548;
    // Four GBK characters take 8 bytes, and the zero after them makes 9.
    EXPECT_EQ(b.substr(r1 + 4, 9), gbk("定位计划") + '\0');
    // Record 1's Info holds ten ⊕-ended values in the order readPlanSettings maps them: formula,
    // periods, code count, position, signature, left and right symbol, hit, miss and running mark.
    EXPECT_EQ(b.substr(r1 + 54, 60).substr(0, b.substr(r1 + 54, 60).find('\0')),
        gbk("BC-26EE⊕3⊕5⊕个位⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕"));
    EXPECT_EQ(b.substr(r1 + 564, 11), gbk("青鸾计划通") + '\0');
}

TEST_F(DefaultStore, RecordsInFileOrder)
{
    struct Row {
        std::int32_t number;
        const char *kind, *note, *extra1;
    } rows[] = {
        {1, "定位计划", "青鸾计划通", ""},
        {2, "二星计划", "青鸾计划通", ""},
        {3, "三星计划", "青鸾计划通3", ""},
        {4, "四星计划", "青鸾计划通4", ""},
        {5, "五星计划", "青鸾计划通5", ""},
        {6, "五星毒胆", "青鸾计划通6", ""},
        {7, "定位杀胆", "青鸾计划通", ""},
        {8, "二星杀胆", "青鸾计划通", ""},
        {9, "三星杀胆", "青鸾计划通", ""},
        {10, "四星杀胆", "青鸾计划通", ""},
        {11, "五星杀胆", "青鸾计划通", ""},
        {12, "备1", "", ""},
        {13, "任选计划", "青鸾计划通", ""},
        {14, "单双计划", "青鸾计划通", ""},
        {15, "大小计划", "青鸾计划通", ""},
        {16, "后三和尾", "青鸾计划通", ""},
        {17, "备2", "", ""},
        {18, "备3", "", ""},
        {20, "收定位计划", "2", "5"},
        {21, "收定位计划", "3", "5"},
        {25, "收五星计划", "3", "7"},
        {26, "收五星计划", "3", "7"},
        {27, "收二星计划", "4", "5"},
    };
    EXPECT_EQ(store.recordCount(), 23u);
    EXPECT_EQ(store.nextRecordNumber(), 28u);
    store.goFirst();
    for (const Row &row : rows) {
        ASSERT_FALSE(store.isPastEnd());
        EXPECT_EQ(store.bookmark(), row.number);
        EXPECT_EQ(u8(store.readField(field::Kind)), row.kind);
        EXPECT_EQ(u8(store.readField(field::Note)), row.note) << row.number;
        EXPECT_EQ(u8(store.readField(field::Extra1)), row.extra1) << row.number;
        EXPECT_EQ(store.readField(field::Extra2), "");
        EXPECT_EQ(store.readField(field::Extra3), "");
        // Reserved rows have an empty Info, favourite rows hold just their formula, and plan rows
        // hold the ten values.
        const bool reserved = row.number == 12 || row.number == 17 || row.number == 18;
        const bool favourite = row.number >= 20;
        const std::size_t parts = ql::engine::text::splitValues(store.readField(field::Info)).size();
        EXPECT_EQ(parts, reserved ? 0u : favourite ? 1u : 10u) << row.number;
        store.skip();
    }
    EXPECT_TRUE(store.isPastEnd());
    // Past the end there is no current record, and bookmark reports 0.
    EXPECT_EQ(store.bookmark(), 0);
    store.skip(); // stays past the end
    EXPECT_TRUE(store.isPastEnd());
}

TEST_F(DefaultStore, PlanSettingsOfTheDefault)
{
    auto s = store.readPlanSettings(gbk("三星计划"));
    ASSERT_TRUE(s);
    // The formula, periods and code count come from the first three Info values and the note from
    // the Note field; only the GBK texts need u8 for the comparison.
    EXPECT_EQ(s->formula, "E7*B8E74D68/D88CC/827B219A4C/C7EC6100A9/C9DD2");
    EXPECT_EQ(s->periods, "3");
    EXPECT_EQ(s->codeCount, "10");
    EXPECT_EQ(u8(s->position), "后三");
    EXPECT_EQ(u8(s->signature), "青鸾");
    EXPECT_EQ(u8(s->leftSymbol + s->rightSymbol + s->hitMark + s->missMark + s->runningMark), "【】对√错Ｘ未开");
    EXPECT_EQ(u8(s->note), "青鸾计划通3");
    EXPECT_EQ(store.bookmark(), 3); // the cursor stays where a save writes

    s = store.readPlanSettings(gbk("五星杀胆"));
    ASSERT_TRUE(s);
    EXPECT_EQ(store.bookmark(), 11);
    EXPECT_EQ(s->formula, "");
    EXPECT_EQ(s->periods, "3");

    // The position value is plain ASCII, so it compares equal without conversion.
    EXPECT_EQ(store.readPlanSettings(gbk("任选计划"))->position, "00101");
    // Reserved rows and unknown kinds are not usable; a key must match whole, byte for byte.
    EXPECT_FALSE(store.readPlanSettings(gbk("备1")));
    EXPECT_FALSE(store.readPlanSettings(gbk("定位")));
    EXPECT_FALSE(store.findKind(gbk("定位计划 ")));
    EXPECT_TRUE(store.isPastEnd());
}

TEST_F(DefaultStore, FavouritesInFileOrder)
{
    using V = std::vector<FavouriteEntry>;
    // The favourites of 定位计划 are the 收定位计划 rows, each paired as its formula and record number in
    // file order; the scan leaves the cursor past the end.
    EXPECT_EQ(store.listFavourites(gbk("定位计划")), (V {{"699C-265+22*5D", 20}, {"BC-26EE", 21}}));
    EXPECT_TRUE(store.isPastEnd());
    EXPECT_EQ(store.listFavourites(gbk("五星计划")), (V {{"73531E89D8+41-43-97/7-80", 25}, {"31E89D8+41-43", 26}}));
    EXPECT_EQ(store.listFavourites(gbk("三星计划")), V {});

    auto f = store.readFavourite(20);
    ASSERT_TRUE(f);
    // A favourite's periods come from its Note field and its code count from Extra1, as record 20
    // holds "2" and "5".
    EXPECT_EQ(f->formula, "699C-265+22*5D");
    EXPECT_EQ(f->periods, "2");
    EXPECT_EQ(f->codeCount, "5");
    // 19 falls in a numbering gap, 28 is the next unused number, and 0 and −1 are never record
    // numbers, so none of these is found.
    EXPECT_FALSE(store.readFavourite(19));
    EXPECT_FALSE(store.readFavourite(28));
    EXPECT_FALSE(store.readFavourite(0));
    EXPECT_FALSE(store.readFavourite(-1));
}

TEST_F(DefaultStore, FindNextWithTwoFieldPredicate)
{
    store.goFirst();
    // Both Kind and Info must match whole, and the search starts at the current record, which is
    // why a repeat without skip finds the same row again.
    EXPECT_TRUE(store.findNext(SettingsStore::kindAndInfoAre(gbk("收定位计划"), "BC-26EE")));
    EXPECT_EQ(store.bookmark(), 21);
    // From the current record onwards: the same search finds it again, the next one does not.
    EXPECT_TRUE(store.findNext(SettingsStore::kindAndInfoAre(gbk("收定位计划"), "BC-26EE")));
    store.skip();
    EXPECT_FALSE(store.findNext(SettingsStore::kindAndInfoAre(gbk("收定位计划"), "BC-26EE")));
    EXPECT_TRUE(store.isPastEnd());
    store.goFirst();
    // The match compares bytes, so the lowercase formula is not found.
    EXPECT_FALSE(store.findNext(SettingsStore::kindAndInfoAre(gbk("收定位计划"), "bc-26ee")));
}

TEST_F(DefaultStore, GoToByNumber)
{
    for (std::int32_t n : {1, 11, 18, 20, 27}) {
        ASSERT_TRUE(store.goTo(n)) << n;
        EXPECT_EQ(store.bookmark(), n);
    }
    ASSERT_TRUE(store.goTo(21));
    // Numbers in the gaps, 28, zero, negatives and a very large value all fail without moving the
    // cursor.
    for (std::int32_t n : {19, 22, 24, 28, 0, -21, 1 << 30}) {
        EXPECT_FALSE(store.goTo(n)) << n;
        EXPECT_EQ(store.bookmark(), 21) << "a failed goTo leaves the cursor";
    }
    EXPECT_NE(store.lastError().find("没有编号为"), std::string::npos);
}

TEST_F(DefaultStore, ReadFieldOutsideRange)
{
    store.goFirst();
    // 0 and 7 fall outside the six fields, so the read returns empty and sets lastError rather
    // than reading past the record.
    EXPECT_EQ(store.readField(0), "");
    EXPECT_NE(store.lastError().find("字段"), std::string::npos);
    EXPECT_EQ(store.readField(7), "");
    while (!store.isPastEnd())
        store.skip();
    EXPECT_EQ(store.readField(field::Kind), "");
    EXPECT_NE(store.lastError().find("当前没有记录"), std::string::npos);
}

TEST(DefaultWriteOnlyWhenMissing, NeverOverwrites)
{
    ScratchDir scratch;
    const auto path = scratch / "PLANBASE.ini";
    writeBytes(path, "mine");
    // An existing file is reported as AlreadyExists and left byte for byte as it was.
    const auto kept = writeDefaultStoreIfMissing(path);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(*kept, ql::engine::files::CreateOutcome::AlreadyExists);
    EXPECT_EQ(readBytes(path), "mine");

    std::filesystem::remove(path);
    ASSERT_TRUE(createDefaultStore(path));
    EXPECT_EQ(readBytes(path), defaultStoreBytes());
    // The scratch directory holds only the store itself, so the write left no temporary file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.dir()), {}), 1) << "no temporary file left";

    // When the parent directory is missing the write fails, and the error text names the path.
    const auto failed = writeDefaultStoreIfMissing(scratch / "no-such-dir/PLANBASE.ini");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("no-such-dir"), std::string::npos) << failed.error();
}
