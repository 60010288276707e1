#pragma once
// The table file behind the settings store ("WEDB"): a fixed header, a table of field
// descriptors, then fixed-length records. Little-endian throughout. Files written by other
// installations use exactly this layout, so it is kept byte for byte.

#include "files/atomicfile.h"
#include "result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ql::engine::store {

namespace layout {
constexpr std::size_t MagicOffset = 0; // "WEDB"
constexpr std::size_t Version0Offset = 4; // 16-bit 0
constexpr std::size_t Version1Offset = 6; // 16-bit 1
constexpr std::size_t CreatedOffset = 8; // 64-bit float, days since 1899-12-30
constexpr std::size_t RecordCountOffset = 16; // deleted records included
constexpr std::size_t NextNumberOffset = 20;
constexpr std::size_t RecordLengthOffset = 24;
constexpr std::size_t FieldCountOffset = 112;
constexpr std::size_t FieldTableOffset = 116;
constexpr std::size_t DescriptorSize = 72; // name[20], type, offset, width, 40 zero bytes
constexpr std::size_t DescriptorNameSize = 20;
constexpr std::uint32_t TextFieldType = 10;
constexpr std::size_t FieldCount = 6;
constexpr std::size_t HeaderSize = FieldTableOffset + FieldCount * DescriptorSize; // 548
constexpr std::size_t RecordLength = 1254;
constexpr std::size_t NumberSize = 4; // each record starts with its signed 32-bit number
} // namespace layout

// Field numbers as the cursor's readField takes them.
namespace field {
constexpr int Kind = 1; // 识别, 50 bytes
constexpr int Info = 2; // 信息, 510 bytes
constexpr int Note = 3; // 备注, 510 bytes
constexpr int Extra1 = 4; // 备1, 60 bytes
constexpr int Extra2 = 5; // 备2, 60 bytes
constexpr int Extra3 = 6; // 备3, 60 bytes
} // namespace field

// The creation date-time of the shipped default (2015-09-05 16:40:17).
constexpr double DefaultCreated = 42252.69464120371;

// The embedded default store, 29390 bytes: 23 records numbered 1-18, 20, 21, 25-27; the next
// number is 28.
const std::string &defaultStoreBytes();

// Writes the default store to `path` when nothing exists there; an existing file is never
// touched.
Result<files::CreateOutcome> writeDefaultStoreIfMissing(const std::filesystem::path &path);

} // namespace ql::engine::store
