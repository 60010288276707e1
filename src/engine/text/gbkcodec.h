#pragma once
// The platform's GBK converter behind text/gbk.h: iconv where there is one, the system's code
// page 936 on Windows. Both convert every input alike, down to the bytes GBK lacks.

#include <optional>
#include <string>
#include <string_view>

namespace ql::engine::text::codec {

// UTF-8 to GBK. Without a replacement the conversion fails (nullopt) on the first byte that
// starts no valid UTF-8 sequence or a character GBK lacks; with one, such a byte becomes the
// replacement and the conversion goes on at the next byte.
std::optional<std::string> gbkFromUtf8(std::string_view utf8, const char *replacement);

// GBK to UTF-8; whatever is no GBK character becomes U+FFFD (see undecodableLength).
std::string utf8FromGbk(std::string_view gbk);

// How many bytes one U+FFFD stands for when the bytes at `at` are no GBK character: an
// unassigned double-byte code counts as one character, anything else as its first byte.
inline std::size_t undecodableLength(std::string_view gbk, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(gbk[at]);
    if (at + 1 < gbk.size() && lead >= 0x81 && lead <= 0xFE && static_cast<unsigned char>(gbk[at + 1]) >= 0x40)
        return 2;
    return 1;
}

} // namespace ql::engine::text::codec
