/*
 * Builds, once, the byte image of a fresh settings store, and writes it to disk only when no file
 * is there yet. buildDefault fills a zeroed buffer in three parts. First comes the header with the
 * "WEDB" mark, the version words, the creation stamp, the record count, the next number, the
 * record length and the field count. Then comes a descriptor per field, and finally one
 * fixed-length record per entry of kRecords. SettingsStore::take checks this same layout, so field
 * positions, ascending numbers and the exact size must keep agreeing with it.
 */
#include "store/storeformat.h"

#include "text/gbk.h"

#include <array>
#include <bit>
#include <cstring>

namespace ql::engine::store {
namespace {

struct DefaultField {
    const char *name; // UTF-8
    std::uint32_t offset;
    std::uint32_t width;
};

// Fields lie end to end after the 4-byte record number: 4+50=54, 54+510=564, 564+510=1074, then 60
// each, ending at byte 1254; take refuses fields that overlap or pass the record length.
constexpr std::array<DefaultField, layout::FieldCount> kFields {{
    {"识别", 4, 50},
    {"信息", 54, 510},
    {"备注", 564, 510},
    {"备1", 1074, 60},
    {"备2", 1134, 60},
    {"备3", 1194, 60},
}};

struct DefaultRecord {
    std::int32_t number;
    const char *kind, *info, *note, *extra1; // UTF-8
};

// The gaps in the numbering (19, 22-24) belong to the shipped content: numbers are never reused.
constexpr DefaultRecord kRecords[] = {
    {1, "定位计划", "BC-26EE⊕3⊕5⊕个位⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {2, "二星计划", "4713*AE90A4B1-72E4C9-731413-7994A2-717⊕4⊕5⊕后二⊕青鸾2⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {3, "三星计划", "E7*B8E74D68/D88CC/827B219A4C/C7EC6100A9/C9DD2⊕3⊕10⊕后三⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通3",
        ""},
    {4, "四星计划", "73531E89D8+41-43-97/7-80⊕3⊕7⊕后四⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通4", ""},
    {5, "五星计划", "73531E89D8+41-43-97/7-80⊕3⊕7⊕五星⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通5", ""},
    {6, "五星毒胆", "98B4B/07DA3C+E33D+248A+2D⊕3⊕1⊕五星毒胆⊕青鸾⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通6", ""},
    {7, "定位杀胆", "60A4A/196C06A05E/115D4678BA/124E4686CE/173C9⊕3⊕5⊕个位⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕",
        "青鸾计划通", ""},
    {8, "二星杀胆", "8D-A391D4-191839C-1E7⊕3⊕5⊕后二⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {9, "三星杀胆", "1119*C0E9169A*CE41⊕3⊕3⊕中三⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {10, "四星杀胆", "2E1-D1E269-5ED⊕3⊕3⊕后四⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {11, "五星杀胆", "⊕3⊕3⊕五星⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {12, "备1", "", "", ""},
    {13, "任选计划", "D6E-8EBD8D-86AD4C-880D5B-8D8⊕3⊕5⊕00101⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {14, "单双计划", "956BC-6C4⊕3⊕5⊕01000⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {15, "大小计划", "DA4A*A0938⊕4⊕5⊕00010⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕", "青鸾计划通", ""},
    {16, "后三和尾", "9713-1BB12D03C5*4C4E476/4AA72A3C0C/4B09EA0BE8/48852⊕3⊕7⊕00111⊕青鸾时时彩⊕【⊕】⊕对√⊕错Ｘ⊕未开⊕",
        "青鸾计划通", ""},
    {17, "备2", "", "", ""},
    {18, "备3", "", "", ""},
    {20, "收定位计划", "699C-265+22*5D", "2", "5"},
    {21, "收定位计划", "BC-26EE", "3", "5"},
    {25, "收五星计划", "73531E89D8+41-43-97/7-80", "3", "7"},
    {26, "收五星计划", "31E89D8+41-43", "3", "7"},
    {27, "收二星计划", "4713*AE90A4B1-72E4C9-731413-7994A2-717", "4", "5"},
};

// One past the highest number in kRecords (27); SettingsStore::nextRecordNumber raises a smaller
// header counter to that anyway.
constexpr std::uint32_t kDefaultNextNumber = 28;

void putU16(std::string &b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void putU32(std::string &b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

void putText(std::string &b, std::size_t at, std::string_view gbkText)
{
    // Copies without a width check and adds no terminator: the buffer is already zero-filled, and
    // each text must fit the width of its field.
    std::memcpy(b.data() + at, gbkText.data(), gbkText.size());
}

std::string buildDefault()
{
    constexpr std::size_t count = std::size(kRecords);
    // Zero-filled, so every byte a text does not cover ends that text for readers that stop at the
    // first zero, and the fifth and sixth fields of each record stay empty.
    std::string b(layout::HeaderSize + count * layout::RecordLength, '\0');
    putText(b, layout::MagicOffset, "WEDB");
    putU16(b, layout::Version0Offset, 0);
    putU16(b, layout::Version1Offset, 1);
    // The stamp is stored as the raw 64 bits of DefaultCreated, low 32 bits first.
    const auto created = std::bit_cast<std::uint64_t>(DefaultCreated);
    putU32(b, layout::CreatedOffset, static_cast<std::uint32_t>(created));
    putU32(b, layout::CreatedOffset + 4, static_cast<std::uint32_t>(created >> 32));
    putU32(b, layout::RecordCountOffset, count);
    putU32(b, layout::NextNumberOffset, kDefaultNextNumber);
    putU32(b, layout::RecordLengthOffset, layout::RecordLength);
    putU32(b, layout::FieldCountOffset, layout::FieldCount);
    for (std::size_t f = 0; f < kFields.size(); ++f) {
        const std::size_t d = layout::FieldTableOffset + f * layout::DescriptorSize;
        // Names are written in GBK at the start of the descriptor; type, offset and width sit at
        // 20, 24 and 28, where take reads them.
        putText(b, d, text::gbk(kFields[f].name));
        putU32(b, d + 20, layout::TextFieldType);
        putU32(b, d + 24, kFields[f].offset);
        putU32(b, d + 28, kFields[f].width);
    }
    for (std::size_t r = 0; r < count; ++r) {
        const std::size_t at = layout::HeaderSize + r * layout::RecordLength;
        const DefaultRecord &rec = kRecords[r];
        putU32(b, at, static_cast<std::uint32_t>(rec.number));
        const char *texts[] = {rec.kind, rec.info, rec.note, rec.extra1};
        // Only the first four fields get text, taken in order from kind, info, note and extra1.
        for (std::size_t f = 0; f < std::size(texts); ++f)
            putText(b, at + kFields[f].offset, text::gbk(texts[f]));
    }
    return b;
}

} // namespace

const std::string &defaultStoreBytes()
{
    static const std::string bytes = buildDefault();
    return bytes;
}

Result<files::CreateOutcome> writeDefaultStoreIfMissing(const std::filesystem::path &path)
{
    // Hands the image to createFileExclusively and returns its outcome, which tells the caller
    // whether the file was created.
    return files::createFileExclusively(path, defaultStoreBytes());
}

} // namespace ql::engine::store
