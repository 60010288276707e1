#include "text/gbk.h"

#include "text/gbkcodec.h"

namespace ql::engine::text {
namespace {

// Bytes below 0x80 are the same characters in GBK and UTF-8, and most texts (formulas,
// digits, issues) are nothing else: those skip the converter, whose setup costs more than the
// conversion.
bool isAscii(std::string_view s)
{
    unsigned char any = 0;
    for (char c : s)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

} // namespace

std::optional<std::string> utf8ToGbk(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    return codec::gbkFromUtf8(utf8, nullptr);
}

std::string gbkToUtf8(std::string_view gbk)
{
    if (isAscii(gbk))
        return std::string(gbk);
    return codec::utf8FromGbk(gbk);
}

std::string gbk(std::string_view utf8)
{
    if (auto r = utf8ToGbk(utf8))
        return *r;
    return codec::gbkFromUtf8(utf8, "?").value_or(std::string());
}

std::string toHalfWidth(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        auto b = static_cast<unsigned char>(in[i]);
        if (gbkLeadLength(b) == 2 && i + 1 < in.size()) {
            auto t = static_cast<unsigned char>(in[i + 1]);
            if (b == 0xA3 && t >= 0xA1 && t <= 0xFE && t != 0xA4) {
                out += static_cast<char>(t - 0x80); // full-width ASCII block
            } else if (b == 0xA1 && t == 0xA1) {
                out += ' '; // ideographic space
            } else if (b == 0xA1 && t == 0xE7) {
                out += '$'; // full-width dollar lives outside the block in GBK
            } else {
                out += static_cast<char>(b);
                out += static_cast<char>(t);
            }
            i += 2;
        } else {
            out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}

bool isWholeGbk(std::string_view s)
{
    size_t i = 0;
    while (i < s.size())
        i += gbkLeadLength(static_cast<unsigned char>(s[i]));
    return i == s.size();
}

} // namespace ql::engine::text
