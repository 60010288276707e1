// Changes written through to the file, reopening, and files that are not (whole) stores.

#include "childprocess.h"
#include "storetestutil.h"

#include "store/settingsstore.h"
#include "store/storeformat.h"
#include "text/gbk.h"
#include "text/texts.h"

#include <gtest/gtest.h>

using namespace ql::engine::store;
using ql::engine::text::gbk;

namespace {

// For example, 255 copies of a two-byte GBK character give 510 bytes, the width that the 信息
// refusal below names.
std::string repeat(const std::string &piece, std::size_t times)
{
    std::string s;
    for (std::size_t k = 0; k < times; ++k)
        s += piece;
    return s;
}

// Each test starts from a fresh default store file in its own scratch directory, opened in store;
// reopened() reads the same path into a second SettingsStore to show what reached the disk.
class StoreFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = scratch / "PLANBASE.ini";
        ASSERT_TRUE(createDefaultStore(path));
        ASSERT_TRUE(store.openStore(path)) << store.lastError();
    }

    SettingsStore reopened()
    {
        SettingsStore s;
        EXPECT_TRUE(s.openStore(path)) << s.lastError();
        return s;
    }

    // Reads the 32-bit value at offset 548 and then every 1254 bytes, stopping when less than a
    // full 1254-byte span remains; the tests compare these values with record numbers, and a
    // marked record shows as its negative number.
    std::vector<std::int32_t> numbersOnDisk()
    {
        std::string b = readBytes(path);
        std::vector<std::int32_t> out;
        for (std::size_t at = 548; at + 1254 <= b.size(); at += 1254)
            out.push_back(static_cast<std::int32_t>(u32At(b, at)));
        return out;
    }

    // scratch is declared first, so it is built before store and destroyed after it.
    ScratchDir scratch;
    std::filesystem::path path;
    SettingsStore store;
};

} // namespace

TEST_F(StoreFile, AppendGivesNextNumbersNeverReused)
{
    // The default's highest record number is 27, so the first append gets 28.
    ASSERT_TRUE(store.append(gbk("收三星计划"), "A+B", "5", "3"));
    EXPECT_EQ(store.bookmark(), 28) << "the cursor stands on the new record";
    ASSERT_TRUE(store.append(gbk("收三星计划"), "C-D", "4", "2"));
    EXPECT_EQ(store.bookmark(), 29);
    // Two appends grow the 29390-byte default file by two 1254-byte spans: 29390 + 2508 = 31898.
    EXPECT_EQ(readBytes(path).size(), 29390u + 2 * 1254);

    // Deleting 29 does not free its number, so the next append gets 30.
    ASSERT_TRUE(store.deleteFavourite(29));
    ASSERT_TRUE(store.append(gbk("收三星计划"), "E", "1", "1"));
    EXPECT_EQ(store.bookmark(), 30);

    SettingsStore again = reopened();
    // The favourites appended under 收三星计划 are listed for 三星计划 by their record numbers, and the
    // deleted 29 is absent.
    EXPECT_EQ(again.listFavourites(gbk("三星计划")), (std::vector<FavouriteEntry> {{"A+B", 28}, {"E", 30}}));
    auto f = again.readFavourite(28);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->periods, "5");
    EXPECT_EQ(f->codeCount, "3");
    EXPECT_EQ(again.readField(field::Extra2), "");
    EXPECT_EQ(again.readField(field::Extra3), "");
    // After three appends and one delete, the next number is 31, both in memory and in the header
    // word at offset 20; the word at 16 holds 25, which is 23 default records + 3 − 1.
    EXPECT_EQ(again.nextRecordNumber(), 31u);
    const std::string b = readBytes(path);
    EXPECT_EQ(u32At(b, 16), 25u);
    EXPECT_EQ(u32At(b, 20), 31u);
}

TEST_F(StoreFile, DeleteFavouriteThenGoToNeighbour)
{
    ASSERT_TRUE(store.deleteFavourite(20));
    ASSERT_TRUE(store.goTo(21));
    // The neighbour is still readable after the delete.
    EXPECT_EQ(store.readField(field::Info), "BC-26EE");
    // Neither goTo nor a second delete finds number 20 again.
    EXPECT_FALSE(store.goTo(20));
    EXPECT_FALSE(store.deleteFavourite(20));

    // The default holds 1 to 18, 20, 21 and 25 to 27; with 20 gone, 22 records remain.
    const std::vector<std::int32_t> expected
        = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 25, 26, 27};
    EXPECT_EQ(numbersOnDisk(), expected) << "no deleted record stays in the file";
    SettingsStore again = reopened();
    EXPECT_EQ(again.recordCount(), 22u);
    EXPECT_EQ(again.listFavourites(gbk("定位计划")), (std::vector<FavouriteEntry> {{"BC-26EE", 21}}));
}

TEST_F(StoreFile, MarkDeletedThenPurge)
{
    ASSERT_TRUE(store.goTo(5));
    // markDeleted negates the record number in place, so the bookmark reads −5; a second mark
    // keeps −5 rather than flipping it back to 5.
    ASSERT_TRUE(store.markDeleted());
    EXPECT_EQ(store.bookmark(), -5);
    ASSERT_TRUE(store.markDeleted()) << "marking twice must not bring it back";
    EXPECT_EQ(store.bookmark(), -5);
    EXPECT_EQ(numbersOnDisk()[4], -5) << "written through at once";
    // A marked record still counts until it is purged.
    EXPECT_EQ(store.recordCount(), 23u);

    // A marked record is not found again, not by number and not by a search.
    EXPECT_FALSE(store.goTo(5));
    EXPECT_FALSE(store.findKind(gbk("五星计划")));
    // The mark was written to the file at once, so a fresh open already skips the record while its
    // neighbour 6 is still found.
    SettingsStore again = reopened(); // as after a crash between marking and purging
    EXPECT_FALSE(again.findKind(gbk("五星计划")));
    EXPECT_TRUE(again.goTo(6));

    ASSERT_TRUE(store.goTo(6));
    // Purging removes the marked record from the file: the file is one 1254-byte span shorter and
    // holds 22 records.
    ASSERT_TRUE(store.purgeDeleted());
    EXPECT_EQ(store.bookmark(), 6) << "the cursor keeps its record";
    EXPECT_EQ(store.recordCount(), 22u);
    EXPECT_EQ(readBytes(path).size(), 29390u - 1254);

    // A cursor on the purged record moves to the next one.
    ASSERT_TRUE(store.goTo(27));
    ASSERT_TRUE(store.markDeleted());
    ASSERT_TRUE(store.purgeDeleted());
    EXPECT_TRUE(store.isPastEnd());
    ASSERT_TRUE(store.goTo(10));
    ASSERT_TRUE(store.markDeleted());
    ASSERT_TRUE(store.purgeDeleted());
    EXPECT_EQ(store.bookmark(), 11);
    EXPECT_TRUE(store.purgeDeleted()) << "nothing to purge is no failure";
}

TEST_F(StoreFile, PlanSettingsRoundTripAndSeparatorInValue)
{
    // Edits a kind's settings and writes them through, then reads them back after a reopen.
    auto s = store.readPlanSettings(gbk("二星计划"));
    ASSERT_TRUE(s);
    s->formula = "AB+CD";
    s->periods = "6";
    s->note = gbk("新备注");
    ASSERT_TRUE(store.writePlanSettings(*s));

    SettingsStore again = reopened();
    auto back = again.readPlanSettings(gbk("二星计划"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *s);
    EXPECT_EQ(again.readField(field::Kind), gbk("二星计划")) << "识别 is not written";
    const std::string info = again.readField(field::Info);
    // 信息 ends with the two bytes checked here, and splitValues finds exactly ten values in it.
    EXPECT_EQ(info.substr(info.size() - 2), "\xA8\x92");
    EXPECT_EQ(ql::engine::text::splitValues(info).size(), 10u);

    // A value holding the separator shifts the later values by one; loading takes the first ten.
    s->formula = gbk("A⊕B");
    ASSERT_TRUE(store.writePlanSettings(*s));
    back = reopened().readPlanSettings(gbk("二星计划"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->formula, "A");
    EXPECT_EQ(back->periods, "B");
    EXPECT_EQ(back->codeCount, "6");
    EXPECT_EQ(back->runningMark, gbk("错Ｘ"));

    // Nine values are not a usable record; ten are.
    ASSERT_TRUE(store.findKind(gbk("二星计划")));
    // Nine values plus a trailing separator still fail, while a tenth value lands in runningMark.
    ASSERT_TRUE(store.modifyInfoAndNote(gbk("1⊕2⊕3⊕4⊕5⊕6⊕7⊕8⊕9⊕"), ""));
    EXPECT_FALSE(store.readPlanSettings(gbk("二星计划")));
    ASSERT_TRUE(store.modifyInfoAndNote(gbk("1⊕2⊕3⊕4⊕5⊕6⊕7⊕8⊕9⊕10"), ""));
    EXPECT_EQ(store.readPlanSettings(gbk("二星计划"))->runningMark, "10");
}

TEST_F(StoreFile, TextLongerThanItsFieldIsRefused)
{
    ASSERT_TRUE(store.findKind(gbk("定位计划")));
    // 255 double-byte characters fill 信息 exactly; one more is refused whole, never cut.
    const std::string full = repeat(gbk("青"), 255);
    // 255 two-byte characters are 510 bytes.
    ASSERT_TRUE(store.modifyInfoAndNote(full, "note"));
    EXPECT_EQ(store.readField(field::Info), full) << "a full field has no terminator and still reads back";
    EXPECT_EQ(store.readField(field::Note), "note") << "no spill into the next field";
    // Without a single separator the field holds far fewer than ten values, so the kind's settings
    // no longer load.
    EXPECT_FALSE(reopened().readPlanSettings(gbk("定位计划")));

    // This snapshot is what every refused change below must leave on disk.
    const std::string afterFull = readBytes(path);
    // One more character makes 512 bytes, so the message names the field, its 510-byte width and
    // the 2-byte overflow.
    const auto refused = store.modifyInfoAndNote(full + gbk("鸾"), "x");
    ASSERT_FALSE(refused);
    const std::string &e = refused.error();
    EXPECT_EQ(store.lastError(), e);
    EXPECT_NE(e.find("信息"), std::string::npos) << e;
    EXPECT_NE(e.find("510"), std::string::npos) << e;
    EXPECT_NE(e.find("超出2字节"), std::string::npos) << e;
    EXPECT_EQ(readBytes(path), afterFull) << "a refused change leaves the file alone";
    EXPECT_EQ(store.readField(field::Note), "note");

    // The field names come from the file in GBK; messages name them in UTF-8.
    const struct {
        ql::engine::Result<void> result;
        const char *names;
    } refusals[] = {
        {store.modifyInfoAndNote("ok", std::string(511, 'n')), "备注"},
        {store.append(repeat(gbk("收"), 26), "", "", ""), "识别"}, // 52 bytes into 识别's 50
        {store.append(gbk("收定位计划"), "f", "", std::string(61, '9')), "备1"},
        {store.append(gbk("收定位计划"), std::string("a\0b", 3), "", ""), "零字节"},
    };
    for (const auto &r : refusals) {
        ASSERT_FALSE(r.result) << r.names;
        EXPECT_NE(r.result.error().find(r.names), std::string::npos) << r.result.error();
    }
    // None of the refusals added a record or touched the file.
    EXPECT_EQ(store.recordCount(), 23u);
    EXPECT_EQ(readBytes(path), afterFull);
}

TEST_F(StoreFile, ChangesNeedACurrentRecord)
{
    // Skipping to the end leaves no current record, so every change that edits the current record
    // is refused and the file keeps the default bytes.
    store.goFirst();
    while (!store.isPastEnd())
        store.skip();
    const auto refused = store.modifyInfoAndNote("x", "y");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("当前没有记录"), std::string::npos) << refused.error();
    EXPECT_FALSE(store.markDeleted());
    EXPECT_FALSE(store.writePlanSettings(PlanSettings {}));
    EXPECT_EQ(readBytes(path), defaultStoreBytes());

    // A store that was never opened refuses appends with its own message, stands past the end and
    // lists nothing.
    SettingsStore closed;
    const auto appended = closed.append("a", "b", "c", "d");
    ASSERT_FALSE(appended);
    EXPECT_NE(appended.error().find("没有打开"), std::string::npos) << appended.error();
    EXPECT_FALSE(closed.modifyInfoAndNote("a", "b"));
    EXPECT_TRUE(closed.isPastEnd());
    EXPECT_EQ(closed.listFavourites(gbk("定位计划")), std::vector<FavouriteEntry> {});
}

TEST_F(StoreFile, WriteFailureKeepsMemoryAndFileAsTheyWere)
{
    // The directory disappears under the open store: the temporary file cannot be created.
    const auto moved = scratch.dir().string() + "-moved";
    // Renaming the scratch directory takes the store's directory away while the store stays open,
    // so no write can succeed.
    std::filesystem::rename(scratch.dir(), moved);
    ASSERT_TRUE(store.findKind(gbk("定位计划")));
    const auto refused = store.modifyInfoAndNote("changed", "changed");
    ASSERT_FALSE(refused);
    // The message quotes the store's path between “ and ”.
    EXPECT_NE(refused.error().find("“" + path.string() + "”"), std::string::npos) << refused.error();
    // A failed write leaves memory as it was: the note, the record count and both 定位计划 favourites
    // are unchanged.
    EXPECT_EQ(store.readField(field::Note), gbk("青鸾计划通"));
    EXPECT_FALSE(store.append("a", "b", "c", "d"));
    EXPECT_EQ(store.recordCount(), 23u);
    EXPECT_FALSE(store.deleteFavourite(20));
    EXPECT_EQ(store.listFavourites(gbk("定位计划")).size(), 2u);
    std::filesystem::rename(moved, scratch.dir());
    // Once the directory is back, the file still holds the default bytes.
    EXPECT_EQ(readBytes(path), defaultStoreBytes());
    EXPECT_TRUE(store.append("a", "b", "c", "d")) << "works again once the file can be written";
    // The failed append used up no number, so 28 is still the next.
    EXPECT_EQ(store.bookmark(), 28);
}

TEST_F(StoreFile, AWriterBehindGetsEveryChangeAndTheStoreMovesOnAtOnce)
{
    std::vector<std::string> handed;
    // With a writer set, each change hands the callback the target path and the whole new file,
    // instead of the store writing the file itself.
    store.setWriteBehind([&](const std::filesystem::path &to, std::string bytes) {
        EXPECT_EQ(to, path);
        handed.push_back(std::move(bytes));
    });
    ASSERT_TRUE(store.findKind(gbk("定位计划")));
    ASSERT_TRUE(store.modifyInfoAndNote("changed", "note"));
    ASSERT_TRUE(store.append("a", "b", "c", "d"));
    // Memory already holds the appended record although the file is still unchanged.
    EXPECT_EQ(store.readField(field::Kind), "a");
    EXPECT_EQ(readBytes(path), defaultStoreBytes()) << "the file is the writer's to write";
    ASSERT_EQ(handed.size(), 2u);
    // What the writer gets is the whole file as it must then be: a store that opens.
    writeBytes(path, handed.back());
    SettingsStore s = reopened();
    EXPECT_EQ(s.recordCount(), 24u);
    ASSERT_TRUE(s.findKind(gbk("定位计划")));
    EXPECT_EQ(s.readField(field::Note), "note");
}

TEST_F(StoreFile, ReplacementLeavesNoTemporaryFile)
{
    ASSERT_TRUE(store.append("a", "b", "c", "d"));
    // After a replacement the directory holds only the store file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.dir()), {}), 1);
}

TEST_F(StoreFile, HeaderCounterBehindTheRecordsIsNotTrusted)
{
    std::string b = readBytes(path);
    // The next-number word at offset 20 is set to 5, below numbers already in use; append still
    // gives 28, not 5.
    setU32At(b, 20, 5);
    writeBytes(path, b);
    SettingsStore s = reopened();
    ASSERT_TRUE(s.append("a", "b", "c", "d"));
    EXPECT_EQ(s.bookmark(), 28) << "numbers are never given twice";
}

// ---------------------------------------------------------------- files that are not stores

TEST(StoreOpen, RefusesFilesThatAreNotWholeStores)
{
    ScratchDir scratch;
    const std::string good = defaultStoreBytes();
    // with(at, v) copies the default bytes and overwrites one 32-bit word.
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::string b = good;
        setU32At(b, at, v);
        return b;
    };
    // Swapping the first two 1254-byte records puts their numbers out of order.
    std::string swapped = good; // records 1 and 2 exchanged
    std::swap_ranges(swapped.begin() + 548, swapped.begin() + 548 + 1254, swapped.begin() + 548 + 1254);

    // Offsets follow the case names: 16 holds the record count, 24 the record length, 112 the
    // field count, and 116 + 72·k words of field k+1's descriptor, as the expected 字段1 to 字段6 in
    // the messages show.
    struct Case {
        const char *name;
        std::string bytes;
        const char *says; // part of lastError, UTF-8
    } cases[] = {
        {"empty", "", "WEDB"},
        {"other magic", "WEDC" + good.substr(4), "WEDB"},
        {"text file", "[section]\nkey=value\n", "WEDB"},
        {"header cut", good.substr(0, 300), "不完整"},
        {"last record cut", good.substr(0, good.size() - 1), "不完整"},
        {"one record missing", good.substr(0, good.size() - 1254), "不完整"},
        {"trailing byte", good + '\0', "不符"},
        {"count too high", with(16, 24), "不完整"},
        {"count too low", with(16, 22), "不符"},
        {"huge count", with(16, 0xFFFFFFFF), "不完整"},
        {"record length", with(24, 1000), "字段"},
        {"record length zero", with(24, 0), "记录长度"},
        {"record length huge", with(24, 0xFFFFFFFF), "记录长度"},
        {"field count", with(112, 5), "字段数"},
        {"field count huge", with(112, 0xFFFFFFFF), "字段数"},
        {"field type", with(116 + 72 + 20, 11), "不是文本字段"},
        {"field overlaps number", with(116 + 24, 2), "字段1"},
        {"fields overlap", with(116 + 2 * 72 + 24, 500), "字段3"},
        {"field beyond record", with(116 + 5 * 72 + 28, 61), "字段6"},
        {"field width zero", with(116 + 3 * 72 + 28, 0), "字段4"},
        {"numbers out of order", swapped, "递增"},
        {"number zero", with(548 + 1254 * 3, 0), "递增"},
        {"number repeated", with(548 + 1254 * 3, 3), "递增"},
    };
    // One store object is reused, so each refused open must also leave it closed and past the end.
    SettingsStore store;
    for (const Case &c : cases) {
        const auto p = scratch / "PLANBASE.ini";
        writeBytes(p, c.bytes);
        const auto opened = store.openStore(p);
        ASSERT_FALSE(opened) << c.name;
        const std::string &e = opened.error();
        EXPECT_EQ(store.lastError(), e) << "the start message reads lastError";
        EXPECT_NE(e.find("PLANBASE.ini"), std::string::npos) << c.name << ": " << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << c.name << ": " << e;
        EXPECT_FALSE(store.isOpen());
        EXPECT_TRUE(store.isPastEnd());
    }

    // A missing path and a directory are refused with different messages.
    EXPECT_FALSE(store.openStore(scratch / "missing.ini"));
    EXPECT_NE(store.lastError().find("无法打开"), std::string::npos) << store.lastError();
    EXPECT_FALSE(store.openStore(scratch.dir()));
    EXPECT_NE(store.lastError().find("不是普通文件"), std::string::npos) << store.lastError();
}

// The embedded default store read in memory: checked as a file is, read like one, and no
// change goes anywhere.
TEST(StoreOpen, ACopyInMemoryIsReadButNeverWritten)
{
    SettingsStore store;
    // openCopy checks the bytes as a file would be checked, but there is no file behind them, so
    // writePlanSettings is refused.
    ASSERT_TRUE(store.openCopy(defaultStoreBytes())) << store.lastError();
    const auto settings = store.readPlanSettings(gbk("定位计划"));
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_FALSE(store.writePlanSettings(*settings));
    // A refused openCopy keeps the copy that is already open.
    EXPECT_FALSE(store.openCopy("WEDB"));
    EXPECT_TRUE(store.isOpen());
    EXPECT_TRUE(store.readPlanSettings(gbk("定位计划")));
}

TEST(StoreOpen, FailedOpenKeepsTheStoreThatIsOpen)
{
    ScratchDir scratch;
    ASSERT_TRUE(createDefaultStore(scratch / "a.ini"));
    writeBytes(scratch / "b.ini", "junk");
    SettingsStore store;
    ASSERT_TRUE(store.openStore(scratch / "a.ini"));
    // A refused open leaves the earlier store open, with the same path and the same records.
    EXPECT_FALSE(store.openStore(scratch / "b.ini"));
    EXPECT_EQ(store.path(), scratch / "a.ini");
    EXPECT_TRUE(store.findKind(gbk("定位计划")));
}

// A writer killed mid-change leaves its temporary file; the next start removes it, but never the
// file of a writer still at work, and not beside a file it refused as no store.
TEST(StoreOpen, RemovesWhatKilledWritersLeft)
{
    ScratchDir scratch;
    ASSERT_TRUE(createDefaultStore(scratch / "PLANBASE.ini"));
    const auto gone = goneProcessId();
    // Leftover names take the form of the store name, ".tmp.", a process id and a suffix; this one
    // uses the id of a process that no longer runs.
    const auto leftover = scratch / ("PLANBASE.ini.tmp." + std::to_string(gone) + ".0.123456");
    // This one carries the current process id, so it counts as a writer still at work and must
    // survive.
    const auto live
        = scratch / ("PLANBASE.ini.tmp." + std::to_string(ql::engine::files::currentProcessId()) + ".0.654321");
    writeBytes(leftover, defaultStoreBytes().substr(0, 700));
    writeBytes(live, "x");
    writeBytes(scratch / "junk.ini", "junk");
    const auto besideJunk = scratch / ("junk.ini.tmp." + std::to_string(gone) + ".0.1");
    writeBytes(besideJunk, "x");

    SettingsStore store;
    // junk.ini is refused as no store, so no cleanup runs beside it.
    EXPECT_FALSE(store.openStore(scratch / "junk.ini"));
    EXPECT_TRUE(std::filesystem::exists(besideJunk));
    ASSERT_TRUE(store.openStore(scratch / "PLANBASE.ini")) << store.lastError();
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(besideJunk));
}

TEST(StoreOpen, AnEmptyStoreAndAFullRecordReadBack)
{
    ScratchDir scratch;
    // Keeping the first 548 bytes and setting the count at 16 to 0 gives a store with no records.
    std::string b = defaultStoreBytes().substr(0, 548);
    setU32At(b, 16, 0);
    writeBytes(scratch / "empty.ini", b);
    SettingsStore store;
    ASSERT_TRUE(store.openStore(scratch / "empty.ini")) << store.lastError();
    store.goFirst();
    EXPECT_TRUE(store.isPastEnd());
    EXPECT_FALSE(store.findKind("x"));
    ASSERT_TRUE(store.append(gbk("收定位计划"), "F", "1", "2"));
    // With no records to go by, the number 28 can only come from the header copied from the
    // default.
    EXPECT_EQ(store.bookmark(), 28);

    // A field filled to its width by another writer ends at the width, not in the next field.
    b = defaultStoreBytes();
    // Bytes 4 to 53 of the first record are filled with 'k', and the read stops after those 50
    // bytes.
    std::fill(b.begin() + 548 + 4, b.begin() + 548 + 54, 'k');
    writeBytes(scratch / "full.ini", b);
    ASSERT_TRUE(store.openStore(scratch / "full.ini"));
    store.goFirst();
    EXPECT_EQ(store.readField(field::Kind), std::string(50, 'k'));
}

TEST(StoreOpen, FormulasLongerThanAnyPanelTakesAreNotReadBack)
{
    // A store whose header makes 信息 wide enough for any formula: a kind's settings or a
    // favourite with a formula over the limit is refused, one at the limit reads back.
    ScratchDir dir;
    const auto path = dir / "PLANBASE.ini";
    ASSERT_TRUE(createDefaultStore(path));
    const std::string old = readBytes(path);
    // The wide store is the default with 20000 bytes added to 信息: the record length and 信息's width
    // grow by 20000, and every later field starts 20000 bytes further on.
    const std::size_t oldLength = u32At(old, layout::RecordLengthOffset);
    const std::size_t count = u32At(old, layout::RecordCountOffset);
    const std::size_t extra = 20000;
    const std::size_t info = layout::FieldTableOffset + 1 * layout::DescriptorSize;
    const std::size_t infoEnd = u32At(old, info + 24) + u32At(old, info + 28);
    std::string wide = old.substr(0, layout::HeaderSize);
    setU32At(wide, layout::RecordLengthOffset, static_cast<std::uint32_t>(oldLength + extra));
    setU32At(wide, info + 28, u32At(old, info + 28) + static_cast<std::uint32_t>(extra));
    for (std::size_t f = 2; f < layout::FieldCount; ++f) {
        const std::size_t d = layout::FieldTableOffset + f * layout::DescriptorSize;
        setU32At(wide, d + 24, u32At(old, d + 24) + static_cast<std::uint32_t>(extra));
    }
    for (std::size_t r = 0; r < count; ++r) {
        const std::string record = old.substr(layout::HeaderSize + r * oldLength, oldLength);
        // Each record gets 20000 zero bytes inserted at the end of 信息, which keeps the later
        // fields' bytes at their new starts.
        wide += record.substr(0, infoEnd) + std::string(extra, '\0') + record.substr(infoEnd);
    }
    writeBytes(path, wide);

    SettingsStore s;
    ASSERT_TRUE(s.openStore(path).ok()) << s.lastError();
    const std::string kind = gbk("定位计划");
    auto settings = s.readPlanSettings(kind);
    ASSERT_TRUE(settings.ok()) << settings.error();
    // 16384 characters read back, while 16385 are refused in both the settings and the favourite,
    // and such a favourite is left out of the list.
    for (std::size_t length : {std::size_t {16384}, std::size_t {16385}}) {
        PlanSettings p = *settings;
        p.formula = std::string(length, '(');
        // Before the second round, the settings still hold the 16384-character formula from the
        // first, which must still read.
        ASSERT_TRUE(s.readPlanSettings(kind).ok());
        ASSERT_TRUE(s.writePlanSettings(p).ok()) << s.lastError();
        ASSERT_TRUE(s.append(SettingsStore::favouriteKey(kind), p.formula, "3", "5").ok()) << s.lastError();
        const std::int32_t favourite = s.bookmark();
        const bool allowed = length == 16384;
        auto read = s.readPlanSettings(kind);
        EXPECT_EQ(read.ok(), allowed) << length;
        if (!allowed) {
            EXPECT_NE(read.error().find("16384"), std::string::npos) << read.error();
        }
        EXPECT_EQ(s.readFavourite(favourite).ok(), allowed) << length;
        const auto favourites = s.listFavourites(kind);
        EXPECT_EQ(std::count_if(favourites.begin(), favourites.end(),
                      [&](const FavouriteEntry &e) { return e.recordNumber == favourite; }),
            allowed ? 1 : 0)
            << length;
    }
}
