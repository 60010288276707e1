/*
 * Converts UTF-16 code units to the ASCII escape form and back, and wraps both for GBK texts by
 * passing through UTF-16. The unescape side collects the bytes between escapes into runs and
 * decodes each run in the chosen raw encoding.
 */
#include "gateway/escaping.h"

#include "text/unicode.h"

#include <optional>

namespace ql::engine::gateway {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool keptAsIs(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '/'
        || u == '-' || u == '_';
}

// Reads exactly `digits` hex digits of either letter case from `at`. It gives nullopt when the
// text is too short or a non-hex character appears, so "%u4e2d" is accepted and "%G1" is not.
std::optional<unsigned> hexValue(std::string_view s, std::size_t at, std::size_t digits)
{
    if (at + digits > s.size())
        return std::nullopt;
    unsigned v = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

std::string escapeUnits(std::u16string_view units)
{
    std::string out;
    // Most characters take three bytes ("%XX"); a unit above 0xFF takes six.
    out.reserve(units.size() * 3);
    for (const char16_t u : units) {
        // A zero unit is left out of the output entirely.
        if (u == 0)
            continue;
        if (keptAsIs(u)) {
            out += static_cast<char>(u);
        } else if (u < 0x100) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out += "%u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(u >> shift) & 0xF];
        }
    }
    return out;
}

std::u16string unescapeUnits(std::string_view s, RawText raw)
{
    std::u16string out;
    out.reserve(s.size());
    // Bytes between escapes are decoded together, so that a character of several bytes stays
    // one character. Neither GBK nor UTF-8 has "%" inside a character, so a run ends only
    // where an escape begins.
    std::size_t runStart = 0;
    auto endRun = [&](std::size_t at) {
        if (at > runStart) {
            const std::string_view run = s.substr(runStart, at - runStart);
            out += raw == RawText::Utf8 ? text::utf8ToUtf16(run) : text::gbkToUtf16(run);
        }
    };
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '%') {
            // When "%u" is not followed by four hex digits, the "%XX" form is not tried. The "%"
            // stays in the current run and scanning resumes at the "u".
            if (i + 1 < s.size() && s[i + 1] == 'u') {
                if (const auto v = hexValue(s, i + 2, 4)) {
                    endRun(i);
                    out += static_cast<char16_t>(*v);
                    i += 6;
                    runStart = i;
                    continue;
                }
            } else if (const auto v = hexValue(s, i + 1, 2)) {
                endRun(i);
                out += static_cast<char16_t>(*v);
                i += 3;
                runStart = i;
                continue;
            }
        }
        ++i;
    }
    // Flushes the run after the last escape, or the whole text when it holds no escape.
    endRun(s.size());
    return out;
}

std::string escapeText(std::string_view gbk)
{
    return escapeUnits(text::gbkToUtf16(gbk));
}

std::string unescapeText(std::string_view escaped)
{
    return text::utf16ToGbk(unescapeUnits(escaped));
}

} // namespace ql::engine::gateway
