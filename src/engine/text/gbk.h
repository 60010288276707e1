#pragma once
// GBK is the engine's text encoding: the settings store, the cipher, byte positions in the
// draw sources and every wire format are defined on GBK bytes. UTF-8 lives only at the edges.

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::text {

// UTF-8 to GBK; nullopt when the input is not valid UTF-8 or holds a character GBK lacks.
std::optional<std::string> utf8ToGbk(std::string_view utf8);

// GBK to UTF-8. Bytes that are not valid GBK become U+FFFD, so showing a text never fails.
std::string gbkToUtf8(std::string_view gbk);

// GBK form of a UTF-8 constant from our own sources. The constant must be representable;
// a character that is not becomes "?" (a programming error caught by the tests).
std::string gbk(std::string_view utf8);

// Byte length of the GBK character that starts with `lead` when followed by another byte:
// 2 for a lead byte of a double-byte character, else 1.
inline int gbkLeadLength(unsigned char lead)
{
    return (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
}

// Half-width forms of GBK's full-width ASCII (Ａ→A, １→1, ＄→$) and of the ideographic space.
// Other characters, "。" included, are kept.
std::string toHalfWidth(std::string_view gbk);

// True when `gbk` consists of whole characters (no double-byte character cut at the end).
bool isWholeGbk(std::string_view gbk);

} // namespace ql::engine::text
