#include "text/gbkcodec.h"

#include "text/unicode.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

namespace ql::engine::text::codec {
namespace {

const char kUtf8Replacement[] = "\xEF\xBF\xBD";

// Code page 936 in both directions, read once from the system. Code page 936 also gives GBK's
// user-defined areas (and one code more) characters of the Private Use Area; GBK proper, and
// so iconv, has none of them, and neither has this table.
class Cp936 {
public:
    Cp936()
    {
        m_fromGbk.fill(0);
        m_toGbk.assign(0x10000, 0);
        add(0x80, std::string(1, '\x80'));
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
                add((lead << 8) | trail, {static_cast<char>(lead), static_cast<char>(trail)});
    }

    // The character of a GBK code (one byte, or lead << 8 | trail), 0 when there is none.
    char16_t character(unsigned code) const { return code < m_fromGbk.size() ? m_fromGbk[code] : 0; }
    // The GBK code of a character, 0 when GBK lacks it.
    std::uint16_t code(char32_t c) const { return c < m_toGbk.size() ? m_toGbk[c] : 0; }

private:
    void add(unsigned code, const std::string &bytes)
    {
        wchar_t unit = 0;
        const int n
            = ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), &unit, 1);
        if (n != 1 || unit < 0x80 || (unit >= 0xE000 && unit <= 0xF8FF))
            return;
        m_fromGbk[code] = static_cast<char16_t>(unit);
        m_toGbk[unit] = static_cast<std::uint16_t>(code);
    }

    std::array<char16_t, 0x10000> m_fromGbk;
    std::vector<std::uint16_t> m_toGbk;
};

const Cp936 &cp936()
{
    static const Cp936 table;
    return table;
}

} // namespace

std::optional<std::string> gbkFromUtf8(std::string_view utf8, const char *replacement)
{
    const Cp936 &table = cp936();
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t len = validUtf8SequenceAt(utf8, i, c);
        const std::uint16_t code = c < 0x80 ? static_cast<std::uint16_t>(c) : table.code(c);
        if (len == 0 || (code == 0 && c != 0)) {
            if (!replacement)
                return std::nullopt;
            out += replacement;
            ++i;
            continue;
        }
        if (code > 0xFF)
            out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        i += len;
    }
    return out;
}

std::string utf8FromGbk(std::string_view gbk)
{
    const Cp936 &table = cp936();
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    for (std::size_t i = 0; i < gbk.size();) {
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const bool pair = lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size();
        const unsigned code = pair ? (lead << 8) | static_cast<unsigned char>(gbk[i + 1]) : lead;
        if (const char16_t c = table.character(code)) {
            appendUtf8(out, c);
            i += pair ? 2 : 1;
        } else {
            out += kUtf8Replacement;
            i += undecodableLength(gbk, i);
        }
    }
    return out;
}

} // namespace ql::engine::text::codec
