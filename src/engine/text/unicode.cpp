#include "text/unicode.h"

#include "text/gbk.h"

namespace ql::engine::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// The UTF-8 sequence at `i`: its length in bytes, 0 when its lead byte or a continuation byte
// is wrong or it is cut off; `valid` false for a well-formed sequence of no code point (an
// overlong form, a surrogate, beyond U+10FFFF). The code point goes to `c`.
struct Utf8Sequence {
    std::size_t length = 0;
    bool valid = false;
};
Utf8Sequence readUtf8(std::string_view s, std::size_t i, char32_t &c)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length;
    char32_t least;
    if (lead < 0x80) {
        c = lead;
        return {1, true};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (i + length > s.size())
        return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (b & 0x3F);
    }
    return {length, c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)};
}

// The code point at `i` (advanced past it); U+FFFD for a byte that starts no sequence (one byte
// taken) or for a whole sequence of no code point.
char32_t nextUtf8(std::string_view s, std::size_t &i)
{
    char32_t c = 0;
    const Utf8Sequence sequence = readUtf8(s, i, c);
    i += sequence.length ? sequence.length : 1;
    return sequence.valid ? c : kReplacement;
}

// The code point at `i` of UTF-16 units (advanced past it).
char32_t nextUtf16(std::u16string_view s, std::size_t &i)
{
    const char16_t u = s[i++];
    if (u >= 0xD800 && u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i++] - 0xDC00);
    if (u >= 0xD800 && u <= 0xDFFF)
        return kReplacement;
    return u;
}

} // namespace

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t validUtf8SequenceAt(std::string_view s, std::size_t i, char32_t &c)
{
    const Utf8Sequence sequence = readUtf8(s, i, c);
    return sequence.valid ? sequence.length : 0;
}

std::u16string utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();)
        appendUtf16(out, nextUtf8(utf8, i));
    return out;
}

std::string utf16ToUtf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size() * 3);
    for (std::size_t i = 0; i < units.size();)
        appendUtf8(out, nextUtf16(units, i));
    return out;
}

std::u16string gbkToUtf16(std::string_view gbkText)
{
    return utf8ToUtf16(gbkToUtf8(gbkText));
}

std::string utf16ToGbk(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size() * 2);
    std::string one;
    for (std::size_t i = 0; i < units.size();) {
        const char32_t c = nextUtf16(units, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        one.clear();
        appendUtf8(one, c);
        const auto converted = utf8ToGbk(one);
        out += converted ? *converted : std::string("?");
    }
    return out;
}

std::string printableText(std::string_view bytes, std::size_t maxBytes)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size() && i < maxBytes) {
        char32_t c = 0;
        std::size_t len = validUtf8SequenceAt(bytes, i, c);
        // A terminal acts on C0 and C1 controls and DEL; a line break would split the message.
        const bool control = len > 0 && (c < 0x20 || (c >= 0x7F && c <= 0x9F));
        if (len > 0 && !control) {
            if (i + len > maxBytes)
                break;
            out.append(bytes.substr(i, len));
        } else {
            len = len > 0 ? len : 1;
            for (std::size_t k = 0; k < len; ++k) {
                const auto b = static_cast<unsigned char>(bytes[i + k]);
                out += "\\x";
                out += hex[b >> 4];
                out += hex[b & 0xF];
            }
        }
        i += len;
    }
    if (i < bytes.size())
        out += "…(" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

} // namespace ql::engine::text
